// "Enviar" of a Ravex 2.0 console: the ticked pending orders are staged and handed to the
// trip-monitoring form in batch mode (shown, send, shown modally, released), then the console
// searches again; "zenta-routing export" drives the same through the headless form.

#include "export/core/dispatch.h"
#include "export/core/send_orders.h"
#include "host/core/helpers.h"
#include "host/core/scripted_ui.h"
#include "tests/export/export_fixture.h"
#include "tests/ravex/ravex_fixture.h"
#include "tests/returns/visilog_stand_in.h"
#include "tests/support/routing_cli.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_messages.h"

#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zenta::monitoring::ravex::test {
namespace {

using ::testing::ElementsAre;

class RecordingBatch : public MonitoringBatch {
public:
    explicit RecordingBatch(std::vector<std::string>& events, Database& db)
        : m_events(events), m_db(db) {}
    ~RecordingBatch() override { m_events.push_back("released"); }
    void setPedido(int empresa, double pedido) override {
        m_events.push_back("form " + std::to_string(empresa) + " " + formatNumber(pedido));
    }
    void show() override { m_events.push_back("show"); }
    bool enviaPedidos() override {
        const Result staged = m_db.query("SELECT string_agg(numero::text, ',' ORDER BY numero) s"
                                         "  FROM zenta.clausula_in WHERE chave = 1");
        m_events.push_back("envia " + staged.text(0, "s"));
        return true;
    }
    void showModal() override { m_events.push_back("modal"); }

private:
    std::vector<std::string>& m_events;
    Database& m_db;
};

class EnviarDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        zenta::test::loadExportFixture(database, dir.path() / "remessa", 4);
        console = std::make_unique<zenta::test::FakeConsole>(database.db(), ui, 4,
                                                             (dir.path() / "remessa").string());
        for (double order : {7003.0, 7001.0, 7002.0, 7004.0})
            zenta::test::FakeConsole::addOrderRow(console->pendentes(),
                                                  {{"SEQUENCIAL_PEDIDO", Value(order)}});
        console->onLocalizar = [this] { events.push_back("localizar"); };
        ui.onMessage = [this](const ScriptedUi::Message& m) {
            events.push_back(zenta::test::messageLine(m));
        };
    }

    void gerar() {
        GerarContext context;
        context.legendaGerar = kEnviarCaption;
        context.pagina = OrderPage::Enviados; // any page: the pending list's ticks are sent
        context.enviarPedidos = [this] {
            enviarPedidosMonitoramento(*console, [this] {
                return std::make_unique<RecordingBatch>(events, database.db());
            });
        };
        generateOrSend(*console, context);
    }

    zenta::test::TempDir dir;
    zenta::test::HostDatabase database;
    ScriptedUi ui;
    std::unique_ptr<zenta::test::FakeConsole> console;
    std::vector<std::string> events;
};

TEST_F(EnviarDispatch, NoTickedOrderWarnsAndNeverCreatesTheForm) {
    for (int r = 0; r < console->pendentes().rowCount(); ++r)
        console->pendentes().setTicked(r, false);
    gerar();
    EXPECT_THAT(events, ElementsAre(std::string("warning: ") + kSelecionePedido));
}

TEST_F(EnviarDispatch, TickedOrdersAreStagedAndSentThroughTheForm) {
    console->pendentes().setTicked(3, false);
    gerar();
    // The form starts on the list's last row; it reads the orders from the staging.
    EXPECT_THAT(events, ElementsAre("form 7 7004", "show", "envia 7001,7002,7003", "modal",
                                    "released", "localizar"));
}

// The customers' types, the customers with their state and city, and the products are at Ravex.
const char* const kKnownAtRavex =
    "UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR';"
    "UPDATE zenta_fin.cliente SET id_integracao_ravex = 'PR-' || codigo_cliente,"
    " id_uf_ravex = 'UF', id_cidade_ravex = 'CID';"
    "UPDATE zenta_ven.produto SET id_integracao_ravex = 'PROD-' || sequencial_produto;";

class ExportCommand : public RavexFixture {};

TEST_F(ExportCommand, SendsTheTickedOrdersThroughTheMonitoringForm) {
    database.run(std::string(kKnownAtRavex) +
                 "UPDATE zenta_ven.pedido SET data_emissao = '2026-03-02 10:30:00',"
                 " data_entrega = '2026-03-03', valor = 88.5, observacao = NULL"
                 " WHERE sequencial_pedido = 4003");
    script({ok("POST", "/pedidos", "PED-4003"), ok("POST", "/pedidos/PED-4003/itens", "IT-1")});
    const auto run = zenta::test::runRouting(database, "--company 4 export --orders 4003");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string item = text("SELECT sequencial_item_pedido FROM zenta_ven.item_pedido"
                                  " WHERE sequencial_pedido = 4003");
    EXPECT_EQ(run.out, "log black: Integrando Pedido 4003...\n"
                       "log black: Cidade e Estado já parametrizados...\n"
                       "log black: Enviando Pedido\n"
                       "log black: Enviando Item: " +
                           item +
                           "\n"
                           "log green: Itens do Pedido: " +
                           item +
                           " enviado com sucesso...\n"
                           "log green: Pedido 4003 integrado com sucesso...\n"
                           "log black: " +
                           std::string(36, '.') +
                           "\n"
                           "summary: 1 pedido(s) enviado(s) à Ravex: 4003\n");
    // Customer 103 sends 30 bales of 10 kg of beans.
    EXPECT_THAT(requests(),
                ElementsAre(R"(POST /ravex/pedidos {"numero":"4003",)"
                            R"("estimativaEntrega":"2026-03-03T00:00:00.000Z",)"
                            R"("dataPedido":"2026-03-02T10:30:00.000Z","pesoBruto":"300.00",)"
                            R"("pesoLiquido":"300.00","valorPedido":"88.5","observacoes":"",)"
                            R"("unidadeId":"7","pontoReferenciaId":"PR-103"})",
                            R"(POST /ravex/pedidos/PED-4003/itens {"quantidade":"30",)"
                            R"("valorUnitario":"78","produtoId":"PROD-4"})"));
    EXPECT_EQ(text("SELECT situacao_integracao || nome_arquivo FROM zenta_ven.pedido_integracao"
                   " WHERE sequencial_pedido = 4003"),
              "EAPI");
}

TEST_F(ExportCommand, FailedSendEndsWithTheStopStatus) {
    database.run("UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR'");
    script({answer("POST", "/pontos-referencia", "not json", 200)});
    const auto run = zenta::test::runRouting(database, "--company 4 export --orders 4003");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr(
                             "log red: Atenção! Falha no Envio do Ponto de Referência - not json, "
                             "verifique no console de integração\nlog black: Operation aborted\n"));
}

// Ravex takes the first order and refuses the second: the first stays sent, and the run ends as
// done in part, naming the order a rerun would send.
TEST_F(ExportCommand, OrderRefusedAfterAnotherWasTakenEndsAsDoneInPart) {
    database.run(kKnownAtRavex);
    script({ok("POST", "/pedidos", "PED-4003"), answer("POST", "/pedidos", "recusado", 422),
            ok("POST", "/pedidos/PED-4003/itens", "IT-1")});
    const auto run = zenta::test::runRouting(database, "--company 4 export --orders 4003,4004");
    EXPECT_EQ(run.status, 4) << run.err << run.out;
    EXPECT_THAT(run.out, ::testing::EndsWith(
                             "summary: 1 pedido(s) enviado(s) à Ravex: 4003; feito em parte: "
                             "pedido(s) não enviado(s): 4004 (veja o log acima; uma nova "
                             "execução envia só estes)\n"));
    EXPECT_EQ(text("SELECT string_agg(sequencial_pedido || '=' || coalesce(id_integracao_ravex, "
                   "'-'), ',' ORDER BY sequencial_pedido) FROM zenta_ven.pedido"
                   " WHERE sequencial_pedido IN (4003, 4004)"),
              "4003=PED-4003,4004=-");
}

// The order's state goes with its last item's id; when the database refuses the state, the id
// Ravex gave the item and its log row stay (a rerun must not send the item again) and the run
// stops on the refusal without calling the order integrated.
TEST_F(ExportCommand, RefusedOrderStateKeepsTheLastItemsId) {
    database.run(std::string(kKnownAtRavex) +
                 "CREATE FUNCTION zenta_ven.recusa_estado() RETURNS trigger LANGUAGE plpgsql AS"
                 " $$BEGIN RAISE EXCEPTION 'estado recusado'; END$$;"
                 "CREATE TRIGGER recusa_estado BEFORE INSERT ON zenta_ven.pedido_integracao"
                 " FOR EACH ROW EXECUTE FUNCTION zenta_ven.recusa_estado()");
    script({ok("POST", "/pedidos", "PED-4003"), ok("POST", "/pedidos/PED-4003/itens", "IT-1")});
    const auto run = zenta::test::runRouting(database, "--company 4 export --orders 4003");
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_THAT(run.out, ::testing::HasSubstr("estado recusado"));
    EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("integrado com sucesso")));
    EXPECT_EQ(text("SELECT p.id_integracao_ravex || '/' || i.id_integracao_ravex"
                   "  FROM zenta_ven.pedido p JOIN zenta_ven.item_pedido i"
                   "    ON i.sequencial_pedido = p.sequencial_pedido"
                   " WHERE p.sequencial_pedido = 4003"),
              "PED-4003/IT-1");
    EXPECT_EQ(text("SELECT count(*) FROM zenta_ven.pedido_integracao"
                   " WHERE sequencial_pedido = 4003"),
              "0");
    EXPECT_THAT(logRows(), ::testing::Contains(::testing::StartsWith(
                               "enviarItensPedido|Confirmação de Envio de Itens do Pedido "
                               "Concluído")));
}

// The headless host as a child whose standard output and error are read line by line, as they
// come: `onLine` sees each line and may signal the child. Returns the exit status and both
// outputs, interleaved as written.
std::pair<int, std::string>
runWatched(const std::string& conninfo, const std::vector<std::string>& arguments,
           const std::function<void(const std::string&, pid_t)>& onLine) {
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<std::string> words{ZENTA_BINARY_DIR "/tools/zenta-routing", "--db", conninfo};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string output;
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1) {
        output += c;
        if (c != '\n') {
            line += c;
            continue;
        }
        onLine(line, child);
        line.clear();
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// SIGINT while the third of five orders is on its way: the command stops before the next
// request, says so, exits 3, and a second run sends only the orders that are missing.
TEST_F(ExportCommand, InterruptedSendStopsAtTheNextRequestAndARerunCompletesIt) {
    database.run(kKnownAtRavex);
    nlohmann::json slowOrder = ok("POST", "/pedidos", "PED-X");
    slowOrder["delay_ms"] = 300;
    script({slowOrder, ok("POST", "/pedidos/PED-X/itens", "IT-X")});
    const std::vector<std::string> arguments{"--company", "4", "export", "--orders",
                                             "4001,4002,4003,4004,4005"};
    const auto [status, out] =
        runWatched(database.conninfo(), arguments, [](const std::string& line, pid_t child) {
            if (line == "log black: Integrando Pedido 4003...")
                kill(child, SIGINT);
        });
    EXPECT_EQ(status, 3) << out;
    EXPECT_THAT(out, ::testing::HasSubstr("log red: Operação cancelada pelo usuário após o "
                                          "pedido"));
    // The signal came while 4003 was sent or before: at most one request more went out.
    const std::vector<std::string> first = orderPosts();
    ASSERT_GE(first.size(), 2u);
    ASSERT_LE(first.size(), 3u);

    const auto again = zenta::test::runRouting(database, "--company 4 export --orders "
                                                         "4001,4002,4003,4004,4005");
    EXPECT_EQ(again.status, 0) << again.err << again.out;
    // Nothing went twice, and everything went.
    EXPECT_THAT(orderPosts(), ElementsAre("4001", "4002", "4003", "4004", "4005"));
    EXPECT_EQ(text("SELECT count(*) FROM zenta_ven.pedido_integracao WHERE sequencial_pedido"
                   " BETWEEN 4001 AND 4005 AND situacao_integracao = 'E'"),
              "5");
}

// SIGINT in the middle of the other long commands: the command stops at its next safe point,
// says where, exits 3, and what it finished before stays stored.
class InterruptedCommand;

struct InterruptCase {
    const char* name;
    // Makes the platform slow and returns the command's arguments after --db.
    std::vector<std::string> (*prepare)(InterruptedCommand&);
    const char* signalAfter; // the output line upon which SIGINT goes
    const char* stopLine;    // the line that says where it stopped
    const char* storedSql;   // what the run stored, read afterwards
    const char* stored;
};

class InterruptedCommand : public ExportCommand, public testing::WithParamInterface<InterruptCase> {
public:
    // The demo's fiscal-document manager answering every registration query slowly.
    static std::vector<std::string> slowTaxCheck(InterruptedCommand& fixture) {
        std::ifstream demo(ZENTA_SOURCE_DIR "/tools/fake-platforms/demo/script.json");
        nlohmann::json script = nlohmann::json::parse(demo);
        for (auto& answer : script["edocmanager"]["answers"])
            answer["delay_ms"] = 600;
        fixture.platforms.loadScript(script);
        fixture.database.run(
            "UPDATE zenta_nfe.parametros SET edoc_host = '127.0.0.1', edoc_porta = " +
            std::to_string(fixture.platforms.port()));
        return {"--company", "1", "tax-check", "--orders", "1001,1002,1003,1004,1005,1006"};
    }

    // The Visilog route service answering with a route of the period, slowly.
    static std::vector<std::string> slowVisilog(InterruptedCommand& fixture) {
        const nlohmann::json routes = nlohmann::json::array(
            {{{"ROT_PLACA", "ABC-1234"},
              {"ROT_CODROTA", 901},
              {"ROT_LISTPED", nlohmann::json::array({{{"PED_DOC", 2001}, {"PED_ROTA_SEQ", 1}}})}}});
        zenta::test::scriptVisilog(fixture.platforms, {{"routes", routes}, {"delay_ms", 5000}});
        const std::string settings = (fixture.dir.path() / "routing.ini").string();
        std::ofstream(settings) << zenta::test::visilogSettings(fixture.platforms);
        return {"--settings", settings, "--company",  "2",     "--from",
                "01/03/2024", "--to",   "31/03/2024", "--yes", "import-return"};
    }

protected:
    zenta::test::TempDir dir;
};

TEST_P(InterruptedCommand, StopsAtItsNextSafePointAndKeepsWhatItFinished) {
    const InterruptCase& p = GetParam();
    const std::vector<std::string> arguments = p.prepare(*this);
    bool signalled = false;
    const auto [status, out] =
        runWatched(database.conninfo(), arguments, [&](const std::string& line, pid_t child) {
            if (!signalled && line == p.signalAfter) {
                signalled = true;
                kill(child, SIGINT);
            }
        });
    EXPECT_TRUE(signalled) << out;
    EXPECT_EQ(status, 3) << out;
    EXPECT_THAT(out, ::testing::HasSubstr(p.stopLine));
    EXPECT_EQ(text(p.storedSql), p.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, InterruptedCommand,
    testing::Values(
        InterruptCase{"TaxCheck", &InterruptedCommand::slowTaxCheck, "Consultando o Pedido... 1004",
                      "Consulta cancelada pelo usuário após o pedido 1004: os pedidos seguintes "
                      "não foram consultados.",
                      "SELECT string_agg(sequencial_pedido || coalesce(situacao_sintegra, '-'),"
                      " ',' ORDER BY sequencial_pedido) FROM zenta_ven.pedido"
                      " WHERE sequencial_pedido BETWEEN 1001 AND 1006",
                      // 1001 and 1004 answered (1002 and 1005 were 'H' already; 1003's category
                      // asks for no check); 1006, which the manager blocks, never asked.
                      "1001H,1002H,1003-,1004H,1005H,1006-"},
        InterruptCase{"VisilogRouteFetch", &InterruptedCommand::slowVisilog, "answer: Yes",
                      "information: Operação cancelada pelo usuário antes da importação: nenhuma "
                      "rota foi importada; execute novamente para buscar as rotas.",
                      "SELECT (SELECT count(*) FROM zenta_ven.retorno_roteirizador"
                      "         WHERE codigo_empresa = 2) || '/' ||"
                      "       (SELECT coalesce(sequencial_romaneio::text, '-')"
                      "          FROM zenta_ven.pedido WHERE sequencial_pedido = 2001)",
                      // The demo's two returns of the company, and 2001 on no manifest.
                      "2/-"}),
    [](const auto& row) { return std::string(row.param.name); });
} // namespace
} // namespace zenta::monitoring::ravex::test
