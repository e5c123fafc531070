// "zenta-routing health", "integrations" and "resolve-log" on the fixture log, with a success
// and a refusal of the last hours: health's lines and its exit status (3 while something awaits
// attention, 0 once dealt with), in text and JSON; the exchanges awaiting attention; rows marked
// as resolved; and no planted password or token in anything printed.

#include "tests/monitoring/integration_log_fixture.h"
#include "tests/support/routing_cli.h"
#include "tests/support/table_cases.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zenta::monitoring::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the command line against a seeded log database and compares exit status, standard output
// and standard error as whole texts. SetUp adds a success and a refusal dated from the current
// clock to the rows of the base fixture, and keeps their moments and ids so that expected lines
// can be built from them. The tests pass their arguments through routing(), which adds the
// company. ResolveLog reuses the same set-up for a table of rows to resolve. Commands within one
// test share the database, so an earlier resolve-log changes what a later health reports.
class IntegrationCommands : public IntegrationLogFixture {
protected:
    void SetUp() override {
        // The two rows below are added to the base fixture's log, so its set-up must come first.
        IntegrationLogFixture::SetUp();
        // The command reads the workstation's clock: moments half a minute short of whole
        // hours keep the "how long ago" text steady for the run.
        const DateTime wall = DateTime::localNow();
        // 7200 - 30 seconds back is an age of 1 h 59 min 30 s, which leaves 30 seconds before the
        // expected "há 1 h 59 min" would go stale.
        successAt = wall.addSeconds(-2 * 3600 + 30);
        // An age of 59 min 30 s makes the refusal newer than the success and keeps it inside the
        // window whose failures health counts.
        refusalAt = wall.addSeconds(-3600 + 30);
        // row() is given the moment day first, while the commands print it year first; iso()
        // builds that second form for the expected text.
        recentSuccess = row(417, successAt.format("dd/mm/yyyy hh:nn:ss"),
                            "Confirmação de Envio do Pedido Concluído INCLUSÃO", "PED-4005",
                            "Integração Concluida", 0);
        // The request text carries the planted password so that the listings have something to
        // mask. The 1 before it marks the row as awaiting attention, where the success above has
        // 0.
        recentRefusal =
            row(417, refusalAt.format("dd/mm/yyyy hh:nn:ss"), "Envio de Pedido Pendente INCLUSÃO",
                "4006", "Integração Pendente (Cliente)", 1,
                std::string(R"({"numero":"4006","senha":")") + kPlantedPassword + "\"}",
                R"({"success":false,"message":"Unidade inválida"})");
    }
    zenta::test::RoutingRun routing(const std::string& arguments) {
        return zenta::test::runRouting(database, "--company 4 " + arguments);
    }
    std::string iso(const DateTime& moment) const { return moment.format("yyyy-mm-dd hh:nn:ss"); }
    // Only the colour and the last count vary. The count before it stays at 1 because the
    // fixture's older refusal, of 2026-03-10, awaits attention but lies outside the failure
    // window; with both unresolved the line ends in 1 and 2.
    std::string healthLine(const std::string& colour, long awaiting) const {
        return "41\tRAVEX 2.0\tRavex\thttp://127.0.0.1:18090/ravex\t" + colour + "\t" +
               iso(successAt) + "\thá 1 h 59 min\t" + iso(refusalAt) +
               "\tenviarPedido\tIntegração Pendente (Cliente)\tEnvio de Pedido Pendente "
               "INCLUSÃO\t1\t" +
               std::to_string(awaiting) + "\n";
    }
    // Row ids are held as doubles, and std::to_string on a double would add six decimals (417
    // becomes "417.000000"), so the value is cut to a whole number first.
    std::string id(double value) const { return std::to_string(static_cast<long long>(value)); }

    // The thirteen columns must stay in the order in which healthLine() writes its cells, since
    // the two are joined and compared as one text.
    const char* const kHealthHeader =
        "API\tINTEGRACAO\tPLATAFORMA\tENDERECO\tSAUDE\tULTIMO_SUCESSO\tSUCESSO_HA\t"
        "ULTIMA_FALHA\tRECURSO_FALHA\tSITUACAO_FALHA\tDESCRICAO_FALHA\tFALHAS_JANELA\t"
        "AGUARDANDO_ATENCAO\n";
    DateTime successAt;
    DateTime refusalAt;
    double recentSuccess = 0;
    double recentRefusal = 0;
};

// The three runs depend on their order: the first sees two open refusals, the second resolves
// them, and the third reads what the second wrote.
TEST_F(IntegrationCommands, HealthSaysWhatAwaitsAttentionAndExitsThreeUntilItIsDealtWith) {
    const auto alert = routing("health");
    EXPECT_EQ(alert.status, 3);
    EXPECT_EQ(alert.out, kHealthHeader + healthLine("vermelho", 2));
    // The warning goes to standard error, so the table on standard output can be read by another
    // program without it.
    EXPECT_EQ(alert.err, "zenta-routing: 2 registro(s) de integração aguardando atenção: 2 "
                         "RAVEX 2.0 (41)\n");

    // These are the two rows counted above: the fixture's own refusal and the one added in SetUp,
    // passed as one comma-separated argument.
    const auto resolved = routing("resolve-log " + id(refused) + "," + id(recentRefusal));
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    EXPECT_EQ(resolved.out, "summary: 2 registro(s) de integração marcado(s) como resolvido(s)\n");

    const auto calm = routing("health");
    EXPECT_EQ(calm.status, 0) << calm.err;
    // Resolving changes the colour and the awaiting count, but the last failure and the one
    // failure in the window stay on the line: they tell what happened, not what is still open.
    EXPECT_EQ(calm.out, kHealthHeader + healthLine("verde", 0));
    EXPECT_EQ(calm.err, "");
}

TEST_F(IntegrationCommands, HealthInJsonIsOneObjectPerLine) {
    // The wider window of 48 hours still counts one failure, and the exit status 3 does not depend
    // on the output format.
    const auto run = routing("--json health --hours 48");
    EXPECT_EQ(run.status, 3);
    std::istringstream lines(run.out);
    std::string line;
    std::vector<nlohmann::json> objects;
    while (std::getline(lines, line))
        objects.push_back(nlohmann::json::parse(line));
    // An ASSERT stops the test here, because front() on an empty vector is undefined.
    ASSERT_EQ(objects.size(), 1u);
    // In JSON the ids and counts are numbers, and moments have a "T" between date and time where
    // the text output has a space. Key order is not compared, as nlohmann's default object sorts
    // its keys.
    const nlohmann::json expected = {{"API", 41},
                                     {"INTEGRACAO", "RAVEX 2.0"},
                                     {"PLATAFORMA", "Ravex"},
                                     {"ENDERECO", "http://127.0.0.1:18090/ravex"},
                                     {"SAUDE", "vermelho"},
                                     {"ULTIMO_SUCESSO", successAt.format("yyyy-mm-ddThh:nn:ss")},
                                     {"SUCESSO_HA", "há 1 h 59 min"},
                                     {"ULTIMA_FALHA", refusalAt.format("yyyy-mm-ddThh:nn:ss")},
                                     {"RECURSO_FALHA", "enviarPedido"},
                                     {"SITUACAO_FALHA", "Integração Pendente (Cliente)"},
                                     {"DESCRICAO_FALHA", "Envio de Pedido Pendente INCLUSÃO"},
                                     {"FALHAS_JANELA", 1},
                                     {"AGUARDANDO_ATENCAO", 2}};
    EXPECT_EQ(objects.front(), expected);
}

TEST_F(IntegrationCommands, AttentionListsOnlyTheRowsAwaitingItNewestFirst) {
    const auto run = routing("integrations --attention");
    // Listing open rows is a plain success, unlike health, which exits with 3 for the same rows.
    EXPECT_EQ(run.status, 0) << run.err;
    // The two empty cells after the 1 are the resolver and the moment of resolving, still blank on
    // open rows. The planted password shows as asterisks, with the rest of the request unchanged.
    const std::string exchanges =
        "ID\tMOMENTO\tINTEGRACAO\tPLATAFORMA\tRECURSO\tIDENTIFICADOR\tCHAVE\tSITUACAO\t"
        "AGUARDANDO_ATENCAO\tRESOLVIDO_POR\tRESOLVIDO_EM\tENVIO\tRETORNO\n" +
        id(recentRefusal) + "\t" + iso(refusalAt) +
        "\tRAVEX 2.0\tRavex\tenviarPedido\tEnvio de Pedido Pendente INCLUSÃO\t4006\t"
        "Integração Pendente (Cliente)\t1\t\t\t{\"numero\":\"4006\",\"senha\":\"********\"}\t"
        "{\"success\":false,\"message\":\"Unidade inválida\"}\n" +
        id(refused) +
        "\t2026-03-10 09:15:00\tRAVEX 2.0\tRavex\tenviarPontoReferencia\tEnvio de Ponto de "
        "Referência Pendente INCLUSÃO\t4002\tIntegração Pendente (Cliente)\t1\t\t\t"
        "{\"codigo\":\"102\",\"nome\":\"X\"}\t{\"success\":false,\"message\":\"CNPJ "
        "inválido\"}\n";
    EXPECT_EQ(run.out, kHealthHeader + healthLine("vermelho", 2) + exchanges);
}

TEST_F(IntegrationCommands, NothingPrintedHoldsAPlantedPasswordOrToken) {
    for (const char* arguments :
         {"integrations", "--json integrations", "integrations --since 01/03/2026", "health"}) {
        const auto run = routing(arguments);
        // Without this check an empty output would pass the two absence checks below.
        EXPECT_THAT(run.out, HasSubstr("RAVEX 2.0")) << arguments;
        for (const auto& text : {run.out, run.err}) {
            EXPECT_THAT(text, Not(HasSubstr(kPlantedPassword))) << arguments;
            EXPECT_THAT(text, Not(HasSubstr(kPlantedToken))) << arguments;
        }
    }
}

// One run of resolve-log and what it must give: status 0 when the rows are resolved, 4 when some
// of them are, 3 when none is.
struct ResolveCase {
    const char* name;
    std::vector<const char*> rows; // fixture rows by name, or a number
    int status;
    // Both expected texts may hold {settled} or {trafegus}, because the real ids exist only after
    // SetUp, long after this table is built.
    const char* out;
    const char* err;
};

class ResolveLog : public IntegrationCommands, public ::testing::WithParamInterface<ResolveCase> {
protected:
    // Turns the row names of a case into the comma-separated ids of the command. A name it does
    // not know is passed on as written, which is how "987654" reaches the command as an unknown
    // id.
    std::string argument(const std::vector<const char*>& rows) {
        std::string text;
        // Each name is copied into a std::string so that the comparisons below look at the text
        // and not at pointers.
        for (const std::string name : rows)
            text += (text.empty() ? "" : ",") + (name == "refused"    ? id(refused)
                                                 : name == "recent"   ? id(recentRefusal)
                                                 : name == "settled"  ? id(settled)
                                                 : name == "trafegus" ? id(trafegus)
                                                                      : name);
        return text;
    }
};

TEST_P(ResolveLog, MarksTheCompanysRowsAndSaysWhatItCouldNot) {
    const ResolveCase& c = GetParam();
    std::string expectedOut = c.out;
    std::string expectedErr = c.err;
    for (auto* text : {&expectedOut, &expectedErr}) {
        for (const auto& [name, value] :
             {std::pair{"{settled}", id(settled)}, std::pair{"{trafegus}", id(trafegus)}}) {
            // Only the first occurrence in each text is replaced, so a case may use a placeholder
            // once per text.
            const auto at = text->find(name);
            if (at != std::string::npos)
                text->replace(at, std::string(name).size(), value);
        }
    }
    const auto run = routing("resolve-log " + argument(c.rows));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_EQ(run.err, expectedErr);
    // A part done still keeps what it could do: with status 0 or 4 the "refused" row must be
    // marked, so a new case with these statuses has to list that row. With other statuses no
    // resolution may have been recorded.
    if (c.status == 0 || c.status == 4)
        EXPECT_EQ(text("SELECT COUNT(*) FROM zenta_mat.integracao_log WHERE id_integracao_log = " +
                       id(refused) + " AND resolve_integracao = 0"),
                  "1");
    else
        EXPECT_EQ(database.count("zenta_mat.integracao_log_resolucao"), 0);
}

// A row of another company gets the same words as an id that does not exist, so the answer does
// not tell the two apart.
INSTANTIATE_TEST_SUITE_P(
    Rows, ResolveLog,
    ::testing::Values(
        ResolveCase{"AllAwaiting",
                    {"refused", "recent"},
                    0,
                    "summary: 2 registro(s) de integração marcado(s) como resolvido(s)\n",
                    ""},
        ResolveCase{"OneOfAnotherCompany",
                    {"refused", "trafegus"},
                    4,
                    "summary: 1 registro(s) de integração marcado(s) como resolvido(s); feito "
                    "em parte: registro(s) {trafegus} não encontrado(s) no log de integração da "
                    "empresa 4\n",
                    "zenta-routing: registro(s) {trafegus} não encontrado(s) no log de "
                    "integração da empresa 4\n"},
        ResolveCase{"AlreadyResolved",
                    {"settled"},
                    3,
                    "summary: nada foi feito: registro(s) {settled} já resolvido(s)\n",
                    "zenta-routing: registro(s) {settled} já resolvido(s)\n"},
        ResolveCase{"Unknown",
                    {"987654"},
                    3,
                    "summary: nada foi feito: registro(s) 987654 não encontrado(s) no log de "
                    "integração da empresa 4\n",
                    "zenta-routing: registro(s) 987654 não encontrado(s) no log de integração "
                    "da empresa 4\n"}),
    zenta::test::RowName());

TEST_F(IntegrationCommands, WrongArgumentsAreUsageErrors) {
    // In order: no ids, an id that is not a number, a window of no hours, an unknown platform, and
    // a date written year first where 01/03/2026 is accepted.
    for (const char* arguments : {"resolve-log", "resolve-log 1,x", "health --hours 0",
                                  "integrations --platform Z", "integrations --since 2026-03-01"}) {
        const auto run = routing(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        // A usage error prints no summary, unlike a refusal with status 3, which explains itself
        // on standard output.
        EXPECT_EQ(run.out, "") << arguments;
    }
}

} // namespace
} // namespace zenta::monitoring::test
