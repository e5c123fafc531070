// "zenta-routing trip" drives a PathFind manifest's whole release workflow against the fake
// platforms: 0 -> 1 -> 2 (Envia), a pending poll, 3 (Resolve), 0 (Cancela), comparing the log
// lines, the requests as sent and the integration log rows.

#include "tests/monitoring/monitoring_fixture.h"
#include "tests/support/routing_cli.h"

#include <gmock/gmock.h>

namespace zenta::monitoring::test {
namespace {

using ::testing::ElementsAre;

// Drives one manifest through its release states by running the trip command again and again, with
// a scripted server playing the platform. Each test loads the answers it needs, calls trip(), and
// then compares the printed lines, the stored status, the requests the server received and the log
// rows. The state between runs lives in the database, so within a test each command starts from
// where the one before it stopped. Reordering the runs would change both the status they meet and
// the scripted answer they receive.
class TripCommand : public MonitoringFixture {
protected:
    // Options such as --yes or --json must lead the argument text, as they stand before the
    // command: "--company 3 --no trip 9301 cancela".
    zenta::test::RoutingRun trip(const std::string& arguments) {
        return zenta::test::runRouting(database, "--company 3 " + arguments);
    }
    // Log rows hold the full URL, whose base comes from the running fake server, so it cannot be
    // written as a constant. The server's own record of requests has just the path.
    std::string address(const std::string& path) {
        return platforms.baseUrl() + "/pathfind" + path;
    }
};

// Expected twice below, as the body sent and as the body logged, which shows that the log keeps it
// unchanged.
const char* const kConfirmBody = R"([{"idRoute":"RT-DEMO-0001","pois":["POI-101","POI-102"]}])";

TEST_F(TripCommand, ReleaseWorkflowFromNotSentToReleasedAndBack) {
    // The release address is listed twice for GET, and the answers are used in order: the first
    // poll gets PROCESSING and the second DONE. A further poll in between would take the answer
    // meant for the later step.
    platforms.loadScript({{"pathfind", pathfindScript({{{"method", "POST"},
                                                        {"path", "/rotas/confirmar-carregamento"},
                                                        {"body", {{"success", true}}}},
                                                       {{"method", "POST"},
                                                        {"path", "/rotas/RT-DEMO-0001/liberar"},
                                                        {"http_status", 202},
                                                        {"body", {{"status", "PROCESSING"}}}},
                                                       {{"method", "GET"},
                                                        {"path", "/rotas/RT-DEMO-0001/liberacao"},
                                                        {"body", {{"status", "PROCESSING"}}}},
                                                       {{"method", "GET"},
                                                        {"path", "/rotas/RT-DEMO-0001/liberacao"},
                                                        {"body", {{"status", "DONE"}}}},
                                                       {{"method", "POST"},
                                                        {"path", "/rotas/RT-DEMO-0001/reverter"},
                                                        {"body", {{"status", "REVERTED"}}}}})}});

    // At status 0 there is no release to ask about, so resolve refuses, exits with 3 and repeats
    // its reason in the summary.
    const auto refused = trip("trip 9301 resolve");
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out, "log red: Atenção, viagem não enviada, utilize o botão Envia\n"
                           "summary: nada foi feito: Atenção, viagem não enviada, utilize o botão "
                           "Envia\n");

    // One envia does two steps, the load confirmation and the release request. The release is
    // answered 202 with PROCESSING, so the manifest stops at 2 and waits for a poll to reach 3.
    const auto sent = trip("trip 9301 envia");
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(sent.out, "log black: Integração Monitoramento de Viagens..\n"
                        "log black: Enviando Carregamento dos Pedidos\n"
                        "log green: Carregamento de Pedidos confirmado\n"
                        "log black: Enviando Liberação de Viagem\n"
                        "log highlight: Liberação de Viagem enviada, utilize o botão Resolve para "
                        "verificar se a Viagem foi Liberada pelo sistema de monitoramento\n"
                        "summary: romaneio 9301: envia, status de monitoramento 0 -> 2\n");
    // Checked apart from the summary, which could announce a change that was not stored.
    EXPECT_EQ(manifestStatus(), 2);

    // A release still in progress is a normal result: the exit status is 0 and the manifest stays
    // at 2, ready for another poll.
    const auto pending = trip("trip 9301 resolve");
    EXPECT_EQ(pending.status, 0);
    EXPECT_EQ(pending.out, "log black: Consultando Liberação de Viagem\n"
                           "log highlight: Processo de Liberação Viagem pendente no Pathfind\n"
                           "summary: romaneio 9301: resolve, status de monitoramento 2 -> 2\n");
    EXPECT_EQ(manifestStatus(), 2);

    // The same command now meets the DONE answer, and this alone moves the manifest from 2 to 3.
    const auto released = trip("trip 9301 resolve");
    EXPECT_EQ(released.out, "log black: Consultando Liberação de Viagem\n"
                            "log green: Processo de Liberação de Viagem Concluído\n"
                            "summary: romaneio 9301: resolve, status de monitoramento 2 -> 3\n");
    EXPECT_EQ(manifestStatus(), 3);

    // The two threes are different things: the first is the exit status of a declined question,
    // the next the monitoring status, which must be unchanged.
    EXPECT_EQ(trip("--no trip 9301 cancela").status, 3);
    EXPECT_EQ(manifestStatus(), 3);
    // With --yes the question is still printed along with its answer, so the output shows what was
    // agreed to.
    const auto reverted = trip("--yes trip 9301 cancela");
    EXPECT_EQ(reverted.status, 0);
    EXPECT_EQ(reverted.out, "confirmation: Atenção! Confirma o cancelamento?!\n"
                            "answer: Yes\n"
                            "log black: Cancelando Liberação de Viagem\n"
                            "log green: Liberação de Viagem Cancelada\n"
                            "summary: romaneio 9301: cancela, status de monitoramento 3 -> 0\n");
    EXPECT_EQ(manifestStatus(), 0);

    // One login: the token is reused by the later commands.
    std::vector<std::string> sentRequests;
    // Each request becomes one line of method, target, authorization, content type and body. Empty
    // parts keep their separators: the login, sent without a token, has two spaces in a row, and a
    // poll without a body ends in a space.
    for (const auto& request : platforms.requests())
        sentRequests.push_back(request.method + " " + request.target + " " +
                               request.header("Authorization") + " " +
                               request.header("Content-Type") + " " + request.body);
    // ElementsAre fixes both number and order, so the six lines also prove that the declined
    // cancellation sent no revert request and that the refused resolve did not poll.
    EXPECT_THAT(
        sentRequests,
        ElementsAre(
            "POST /pathfind/login  application/json "
            R"({"operationCode":"ZENTA","userCode":"zenta.demo","uuid":"demo-pathfind"})",
            std::string("POST /pathfind/rotas/confirmar-carregamento Bearer tok-new "
                        "application/json ") +
                kConfirmBody,
            "POST /pathfind/rotas/RT-DEMO-0001/liberar Bearer tok-new application/json {}",
            "GET /pathfind/rotas/RT-DEMO-0001/liberacao Bearer tok-new "
            "applicationx/www-form-urlencoded ",
            "GET /pathfind/rotas/RT-DEMO-0001/liberacao Bearer tok-new "
            "applicationx/www-form-urlencoded ",
            "POST /pathfind/rotas/RT-DEMO-0001/reverter Bearer tok-new application/json {}"));

    // Six requests leave five rows, because the pending poll is not logged. Requests without a
    // useful body are recorded by their URL, the password and the token are masked in the login
    // row, and the final 0 says that nothing awaits attention.
    EXPECT_THAT(
        logRows(),
        ElementsAre(
            "Atualização Token INCLUSÃO|9301|Integração Concluida|"
            R"({"operationCode":"ZENTA","userCode":"zenta.demo","uuid":"********"}|)"
            R"({"token":"********"}|0)",
            std::string("Confirmação de Careregamento Concluído INCLUSÃO|9301|Integração "
                        "Concluida|") +
                kConfirmBody + R"(|{"success":true}|0)",
            "Liberação de Viagem Concluído INCLUSÃO|9301|Integração Concluida|" +
                address("/rotas/RT-DEMO-0001/liberar") + R"(|{"status":"PROCESSING"}|0)",
            "Processo de Liberação de Viagem Concluído INCLUSÃO|9301|Integração Concluida|" +
                address("/rotas/RT-DEMO-0001/liberacao") + R"(|{"status":"DONE"}|0)",
            "Processo de Cancelamento da Liberação de Viagem Concluído INCLUSÃO|9301|Integração "
            "Concluida|" +
                address("/rotas/RT-DEMO-0001/reverter") + R"(|{"status":"REVERTED"}|0)"));
}

TEST_F(TripCommand, FailedReleaseRequestLeavesStatusOne) {
    // Starting at 1 stands for a manifest whose load was confirmed but whose release was not yet
    // requested, so no confirmation has to be scripted.
    setStatus(1);
    platforms.loadScript({{"pathfind", pathfindScript({{{"method", "POST"},
                                                        {"path", "/rotas/RT-DEMO-0001/liberar"},
                                                        {"http_status", 503},
                                                        {"body", "indisponivel"}}})}});
    // The action depends on the stored status: resolve polls at 2, as in the test above, but at 1
    // it sends the release request that is still owed.
    const auto run = trip("trip 9301 resolve");
    EXPECT_EQ(run.status, 3);
    // The plain text body of the 503 answer is quoted in the red line and again in the summary.
    EXPECT_EQ(run.out, "log black: Enviando Liberação de Viagem\n"
                       "log red: Atenção! Falha na Liberação da Viagem - indisponivel\n"
                       "log black: Operation aborted\n"
                       "summary: nada foi feito: Atenção! Falha na Liberação da Viagem - "
                       "indisponivel\n");
    // The status stays at 1, so another resolve would send the release request again. The log row
    // below takes its "Servidor" outcome from the 503 and is flagged 1 for attention.
    EXPECT_EQ(manifestStatus(), 1);
    // Resolve reports the abort on the last resource resolved.
    EXPECT_THAT(logRows(314),
                ElementsAre("Liberação de Viagem Pendente INCLUSÃO|9301|Integração "
                            "Pendente (Servidor)|Apenas url: " +
                            address("/rotas/RT-DEMO-0001/liberar") + "|Operation aborted|1"));
}

TEST_F(TripCommand, WrongArgumentsAreAUsageError) {
    // An unknown action and a missing one both end as usage errors with status 2, before the
    // manifest matters.
    EXPECT_EQ(trip("trip 9301 voa").status, 2);
    EXPECT_EQ(trip("trip 9301").status, 2);
    // A manifest the company does not have is said so before the form opens.
    const auto unknown = trip("trip 99999 envia");
    // The arguments are well formed here, so this is a refusal with status 3 and not a usage
    // error.
    EXPECT_EQ(unknown.status, 3);
    EXPECT_EQ(unknown.err, "zenta-routing: romaneio 99999 não encontrado na empresa 3\n");
    EXPECT_EQ(unknown.out, "summary: nada foi feito: romaneio 99999 não encontrado na empresa 3\n");
}

// With --json the log lines, the question and its answer, and the summary are objects.
TEST_F(TripCommand, JsonLinesOfTheForm) {
    // No status is set first, so the manifest is still at its initial 0; the question is asked all
    // the same, and --no ends the run with 3.
    const auto run = trip("--json --no trip 9301 cancela");
    EXPECT_EQ(run.status, 3);
    const auto lines = run.out;
    // Cuts out the first line without its newline, so the question must be the very first thing
    // printed.
    EXPECT_EQ(lines.substr(0, lines.find('\n')),
              R"({"message":"confirmation","text":"Atenção! Confirma o cancelamento?!"})")
        << lines;
    // The newline on both sides makes the match a whole line, not a fragment of another object.
    EXPECT_NE(lines.find("\n{\"answer\":\"no\"}\n"), std::string::npos) << lines;
    // Only the start of the summary object is matched, so its later fields can change without
    // breaking this test.
    EXPECT_NE(lines.find("\n{\"summary\":{\"command\":\"trip\",\"status\":3,"), std::string::npos)
        << lines;
}

} // namespace
} // namespace zenta::monitoring::test
