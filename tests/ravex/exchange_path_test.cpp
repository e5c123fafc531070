// What every Ravex exchange gets from the one path it takes, seen from a hostile or unreliable
// platform: a refusal in a 200 needs attention, a revoked token is renewed once, an answer in
// Latin-1 is kept, a deep answer ends in a red line and a row, a failed route retrieval says so,
// and no password or token reaches a line or a row.

#include "host/core/text.h"
#include "monitoring/core/ravex_sync.h"
#include "tests/ravex/ravex_fixture.h"

#include <gmock/gmock.h>

namespace zenta::monitoring::ravex::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Presses the form's send and retrieval operations against scripted platform answers and reads the
// effects in three places: the recorded log lines, the integration log rows and the ids stored in
// the database. A test loads a script into the fake platforms, presses one operation and then
// compares. Two parameterised suites follow the same sequence, one for login answers that carry a
// password or a token, one for very long or deeply nested answers on three platforms. The script
// has to be loaded before the press, because the press is what sends the requests.
class RavexExchangePath : public RavexFixture {
protected:
    // The qualified name is needed: inside the class an unqualified call would find this member,
    // which takes no argument.
    void onlyTheOrderMissing() { zenta::test::ravex::onlyTheOrderMissing(database); }
    // Staging empties the order list before adding 4001, so the press works on that one order.
    // Each call opens a new form.
    PressOutcome sendOrder() {
        stage({4001});
        return open().press(Operation::EnviaPedido);
    }
    // COALESCE turns a missing id into the text "null", so an order without a platform id can be
    // compared as a string.
    std::string orderId() {
        return text("SELECT COALESCE(id_integracao_ravex, 'null') FROM zenta_ven.pedido"
                    " WHERE sequencial_pedido = 4001");
    }
    // The log rows of a resource as "identificador|chave|situacao|resolve".
    std::vector<std::string> rowsOf(const std::string& resource) {
        // Joining NULL with || makes the whole text NULL, hence the COALESCE around the key. The
        // alias LINHA is required because lines() reads the column of that name.
        return lines("SELECT L.IDENTIFICADOR || '|' || COALESCE(L.CHAVE, '') || '|' ||\n"
                     "       L.SITUACAO || '|' || L.RESOLVE_INTEGRACAO LINHA\n"
                     "  FROM ZENTA_MAT.INTEGRACAO_LOG L\n"
                     "  JOIN ZENTA_MAT.INTEGRACAO_RECURSO R\n"
                     "    ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO\n"
                     " WHERE R.NOME_RECURSO = '" +
                     resource + "' ORDER BY L.ID_INTEGRACAO_LOG");
    }
    // Reads the fake's own record, since requests() of the fixture leaves the token path out.
    int logins() {
        int count = 0;
        for (const auto& r : platforms.requests())
            count += r.path == "/ravex/token" ? 1 : 0;
        return count;
    }
    // A token stored by another workstation's login a minute ago.
    void storedToken(const std::string& token) {
        // Token and pointer are set together: 09:59:00 is one minute before the fixture clock of
        // 10:00:00, so the stored token has the age of a login just made.
        database.run("UPDATE zenta_mat.integracao_api SET token = '" + token +
                     "' WHERE id_integracao_api = 41;\n"
                     "UPDATE zenta_mat.integracao_recurso SET ponteiro_integracao ="
                     " '10/03/2026 09:59:00' WHERE id_integracao_api = 41"
                     " AND upper(nome_recurso) = 'AUTHENTICATE'");
    }
};

// The HTTP status alone does not decide: "success":false in the body turns a 200 into a stopped
// press.
TEST_F(RavexExchangePath, ARefusalInA200IsLoggedAsNeedingAttention) {
    onlyTheOrderMissing();
    script({answer("POST", "/pedidos", R"({"success":false,"message":"Unidade inválida"})")});
    EXPECT_EQ(sendOrder(), PressOutcome::Stopped);
    EXPECT_THAT(log.lines, Contains("red: Atenção! Falha no Envio do Pedido - "
                                    R"({"success":false,"message":"Unidade inválida"})"
                                    ", verique no console de integração"));
    // Without an id from the platform the key is the order number, and the final 1 is the flag
    // that the row still needs attention.
    EXPECT_THAT(rowsOf("enviarPedido"), ElementsAre("Envio de Pedido Pendente INCLUSÃO|4001|"
                                                    "Integração Pendente (Cliente)|1"));
    EXPECT_EQ(orderId(), "null");
}

// The order is first posted with the stored token, which the fake refuses; one login follows and
// the same post goes out again.
TEST_F(RavexExchangePath, ARevokedStoredTokenLeadsToOneNewLoginAndTheRequestAgain) {
    onlyTheOrderMissing();
    storedToken("tok-revogado");
    script({ok("POST", "/pedidos", "PED-4001")});
    EXPECT_EQ(sendOrder(), PressOutcome::Done);
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(orderId(), "PED-4001");
    // The token from the new login replaces the refused one in the database, so a later exchange
    // can start from it.
    EXPECT_EQ(text("SELECT token FROM zenta_mat.integracao_api WHERE id_integracao_api = 41"),
              "tok-ravex");
    int posts = 0;
    for (const auto& r : platforms.requests())
        posts += r.path == "/ravex/pedidos" ? 1 : 0;
    // One post refused with the old token plus one accepted with the new one.
    EXPECT_EQ(posts, 2);
}

// The renewal happens once per request. A second refusal must end the press, otherwise a platform
// that refuses each new token would cause login after login.
TEST_F(RavexExchangePath, ASecond401AfterTheNewLoginIsAFailure) {
    onlyTheOrderMissing();
    storedToken("tok-revogado");
    // The new login hands out a token the platform refuses as well.
    platforms.loadScript({{"ravex",
                           {{"user", "zenta.demo"},
                            {"password", "demo-ravex"},
                            {"token", "tok-ravex"},
                            {"login", {{"body", {{"access_token", "tok-outro"}}}}},
                            {"answers", {ok("POST", "/pedidos", "PED-4001")}}}}});
    EXPECT_EQ(sendOrder(), PressOutcome::Stopped);
    EXPECT_EQ(logins(), 1);
    // The script holds a success answer for the order, so an id here would mean that one of the
    // two refused tokens had been accepted.
    EXPECT_EQ(orderId(), "null");
    EXPECT_THAT(rowsOf("enviarPedido"), ElementsAre("Envio de Pedido Pendente INCLUSÃO|4001|"
                                                    "Integração Pendente (Cliente)|1"));
}

TEST_F(RavexExchangePath, ALatin1AnswerToATakenRequestIsStoredAndReportedAsTaken) {
    onlyTheOrderMissing();
    // ok() builds the usual success answer; its body is then replaced by a text with an accented
    // letter, and "encoding" has the fake send that text as Latin-1.
    nlohmann::json taken = ok("POST", "/pedidos", "PED-4001");
    taken["body"] = R"({"success":true,"data":"PED-4001","message":"Pedido incluído"})";
    taken["encoding"] = "latin1";
    taken["content_type"] = "application/json; charset=ISO-8859-1";
    script({taken});
    // The platform has taken the order by the time the answer is read. Treating the encoding as a
    // failure would leave the order without its id and invite a second send.
    EXPECT_EQ(sendOrder(), PressOutcome::Done);
    EXPECT_EQ(orderId(), "PED-4001");
    // On success the key is the platform's id instead of the order number, and the flag is 0.
    EXPECT_THAT(rowsOf("enviarPedido"),
                ElementsAre("Confirmação de Envio do Pedido Concluído INCLUSÃO|PED-4001|"
                            "Integração Concluida|0"));
    // The newest row must hold the answer with its "í" intact, which shows that the Latin-1 bytes
    // were converted and not dropped.
    EXPECT_EQ(text("SELECT json_retorno FROM zenta_mat.integracao_log"
                   " ORDER BY id_integracao_log DESC LIMIT 1"),
              R"({"success":true,"data":"PED-4001","message":"Pedido incluído"})");
}

TEST_F(RavexExchangePath, ADeepAnswerEndsInARedLineAndARow) {
    onlyTheOrderMissing();
    nlohmann::json deep = answer("POST", "/pedidos", "");
    // The stream replaces a body: one "[" repeated 200,000 times gives 200,000 bytes and as many
    // unclosed levels.
    deep["stream"] = {{"repeat", "["}, {"count", 200000}};
    script({deep});
    EXPECT_EQ(sendOrder(), PressOutcome::Stopped);
    bool red = false;
    // rfind with position 0 is a starts-with test. The whole line is not compared because its tail
    // is cut.
    for (const auto& line : log.lines)
        red = red || line.rfind("red: Atenção! Falha no Envio do Pedido - [[[[", 0) == 0;
    EXPECT_TRUE(red);
    EXPECT_THAT(rowsOf("enviarPedido"), ElementsAre("Envio de Pedido Pendente INCLUSÃO|4001|"
                                                    "Integração Pendente (Cliente)|1"));
    // The pane and the row keep only the head of it.
    for (const auto& line : log.lines)
        EXPECT_LT(line.size(), 10000u);
    // The note carries the size before the cut: 200,000 repeats of one byte.
    EXPECT_THAT(text("SELECT json_retorno FROM zenta_mat.integracao_log"
                     " ORDER BY id_integracao_log DESC LIMIT 1"),
                HasSubstr("[cortado: 200000 bytes no total]"));
}

TEST_F(RavexExchangePath, AFailedRouteRetrievalSaysSoInRedAndWritesItsRow) {
    // No order is staged, since the retrieval starts from the platform's route list.
    script({answer("GET", "/rotas", R"({"message":"indisponível"})", 500)});
    EXPECT_EQ(open().press(Operation::ProcessaRetorno), PressOutcome::Stopped);
    EXPECT_THAT(log.lines, ElementsAre("black: Localizando Rotas",
                                       "red: Atenção! Falha na Atualização de Rotas, status 500: "
                                       R"({"message":"indisponível"})"));
    // A 500 is put down to the server ("Servidor"), unlike the refusal in a 200, which is put down
    // to the client. The key is empty because the answer has no id.
    EXPECT_THAT(rowsOf("obterRotas"),
                ElementsAre("Rotas Pendente INCLUSÃO||Integração Pendente (Servidor)|1"));
}

TEST_F(RavexExchangePath, TheLoginGoesOutAsARegisteredFormType) {
    onlyTheOrderMissing();
    script({ok("POST", "/pedidos", "PED-4001")});
    // The outcome is dropped on purpose: the press serves here only to cause a login.
    sendOrder();
    for (const auto& r : platforms.requests()) {
        if (r.path == "/ravex/token") {
            EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
        }
    }
}

// Answers that echo the password or carry the token where the form does not expect it.
struct LeakCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int status;
    const char* body; // "{PASSWORD}" and "{ENCODED}" stand for the password as sent
};

// Inherits sendOrder() and the database helpers, and adds the parameter.
class SecretsStayHome : public RavexExchangePath, public ::testing::WithParamInterface<LeakCase> {};

TEST_P(SecretsStayHome, NoPasswordOrTokenReachesALineOrARow) {
    // The slash, plus, blank, accented letter and quote mark each change under form encoding, and
    // the quote mark also under JSON, so the plain and encoded spellings differ.
    const std::string password = "s3cr/+ é\"x";
    const std::string encoded = percentEncode(password);
    database.db().execute("UPDATE zenta_mat.integracao_api SET senha = :SENHA"
                          " WHERE id_integracao_api = 41",
                          {{"SENHA", password}});
    std::string body = GetParam().body;
    // dump() puts the text in quotes and substr(1) drops only the opening one. The JSON template
    // supplies that opening quote itself, so the closing quote from dump() completes a valid
    // string.
    body = ReplaceAll(body, "{PASSWORD}", nlohmann::json(password).dump().substr(1));
    body = ReplaceAll(body, "{ENCODED}", encoded);
    platforms.loadScript({{"ravex",
                           {{"user", "zenta.demo"},
                            {"password", password},
                            {"token", "tok-ravex"},
                            {"login", {{"http_status", GetParam().status}, {"body", body}}},
                            {"answers", nlohmann::json::array()}}}});
    onlyTheOrderMissing();
    sendOrder();

    // Line feeds between the columns keep the end of one from joining the start of the next into a
    // false match, and COALESCE keeps one NULL from blanking the whole text.
    const Result rows = database.db().query(
        "SELECT COALESCE(identificador, '') || chr(10) || COALESCE(json_envio, '') || chr(10) ||"
        "       COALESCE(json_retorno, '') || chr(10) || COALESCE(mensagem_retorno, '') texto"
        "  FROM zenta_mat.integracao_log");
    // With no row at all the search below would prove little about the table, so the test ends
    // here.
    ASSERT_GT(rows.rowCount(), 0);
    std::vector<std::string> texts = log.lines;
    for (int r = 0; r < rows.rowCount(); ++r)
        texts.push_back(rows.text(r, "texto"));
    // The last entry is the encoded beginning of the password written out by hand, so the check
    // does not rest on percentEncode() alone.
    for (const std::string& secret :
         {password, encoded, std::string("tok-vazado"), std::string("s3cr%2F%2B%20%C3%A9")})
        for (const auto& t : texts)
            EXPECT_THAT(t, Not(HasSubstr(secret))) << secret;
}

// Two cases answer 200 with a token in a body that is not valid JSON; the other two answer 400 and
// echo the password, once form-encoded and once in JSON.
INSTANTIATE_TEST_SUITE_P(
    Answers, SecretsStayHome,
    ::testing::Values(LeakCase{"TokenAnswerThatDoesNotParse", 200,
                               R"({"access_token":"tok-vazado","expires_in":)"},
                      LeakCase{"TokenInAForm", 200, "access_token=tok-vazado&token_type=bearer"},
                      LeakCase{"PasswordEchoedEncoded", 400, "password={ENCODED}&grant_type=x"},
                      LeakCase{"PasswordEchoedInJson", 400, R"({"password":"{PASSWORD}})"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Hostile answers on every platform -----------------------------------------------------

struct HostileCase {
    const char* name;
    // Also selects the branch of the test that sets company, manifest and script.
    const char* platform; // the script section
    nlohmann::json stream;
};

// The first request of each platform's "Envia" answers with something no platform should send:
// the operation ends in a red line and a row that needs attention, and the process goes on.
class HostileAnswers : public RavexFixture, public ::testing::WithParamInterface<HostileCase> {
protected:
    // The base SetUp runs first because it points the API at the fake. The update then gives all
    // three API records the fake's base address plus their own section, so 31 ends in "/pathfind".
    void SetUp() override {
        RavexFixture::SetUp();
        database.run("UPDATE zenta_mat.integracao_api SET url = '" + platforms.baseUrl() +
                     "/' || CASE id_integracao_api WHEN 31 THEN 'pathfind' WHEN 51 THEN "
                     "'trafegus' ELSE 'ravex' END WHERE id_integracao_api IN (31, 41, 51)");
        settings.set("trafegus", "app_id", "4321");
    }
};

TEST_P(HostileAnswers, EndInARedLineAndARowNeedingAttention) {
    const HostileCase& c = GetParam();
    const std::string platform = c.platform;
    nlohmann::json section;
    int company = 0;
    double manifest = 0;
    // For this platform and for Ravex the stream is the answer to the login, so nothing after the
    // login is scripted.
    if (platform == "pathfind") {
        section = {{"operation_code", "ZENTA"},
                   {"user", "zenta.demo"},
                   {"password", "demo-pathfind"},
                   {"token", "tok-new"},
                   {"login", {{"stream", c.stream}}}};
        company = 3;
        manifest = 9301;
    } else if (platform == "ravex") {
        section = {{"user", "zenta.demo"},
                   {"password", "demo-ravex"},
                   {"token", "tok-ravex"},
                   {"login", {{"stream", c.stream}}}};
        company = 4;
        manifest = 9401;
    } else {
        // Here the stream answers the vehicle lookup by plate, which is the request this case is
        // about.
        section = {{"user", "zenta.demo"},
                   {"password", "demo-trafegus"},
                   {"answers",
                    {{{"method", "GET"}, {"path", "/veiculos/GHI9J01"}, {"stream", c.stream}}}}};
        company = 5;
        manifest = 9501;
    }
    platforms.loadScript({{platform, section}});
    // open() would fix the company to 4, so the form is built here, with company, manifest and
    // origin set before FormShow().
    form = std::make_unique<MonitoringForm>(
        MonitoringServices{database.db(), http, clock, settings, log});
    form->vCodigoEmpresa = company;
    form->vSequencialRomaneio = manifest;
    form->vForm = "Faturamento";
    form->FormShow();
    // Any outcome but Done passes, as the three platforms need not end in the same one.
    EXPECT_NE(form->press(Operation::Envia), PressOutcome::Done);

    bool red = false;
    for (const auto& line : log.lines) {
        red = red || line.rfind("red: ", 0) == 0;
        EXPECT_LT(line.size(), 10000u);
    }
    EXPECT_TRUE(red);
    EXPECT_NE(text("SELECT COUNT(*) FROM zenta_mat.integracao_log L"
                   "  JOIN zenta_mat.integracao_recurso R"
                   "    ON R.id_integracao_recurso = L.id_integracao_recurso"
                   " WHERE L.resolve_integracao = 1 AND R.id_integracao_api IN (31, 41, 51)"),
              "0");
    // OCTET_LENGTH counts bytes, not characters, so accented letters cannot hide an answer that
    // was kept too long. COALESCE turns an empty table into 0.
    EXPECT_LE(std::stoi(text("SELECT COALESCE(MAX(OCTET_LENGTH(json_retorno)), 0)"
                             "  FROM zenta_mat.integracao_log")),
              8300);
}

// One byte per level and no closing bracket, so a parser that recurses per level would need
// 200,000 stack frames.
const nlohmann::json kDeep = {{"repeat", "["}, {"count", 200000}};
// A gibibyte of token, streamed: the client stops reading long before.
const nlohmann::json kHuge = {
    {"prefix", "{\"token\":\""}, {"repeat", std::string(1024, 'a')}, {"count", 1048576}};

// Each of the three platforms meets both streams. The huge one is 1,024 bytes repeated 1,048,576
// times, that is 1,073,741,824 bytes after the prefix, and its string is never closed.
INSTANTIATE_TEST_SUITE_P(Platforms, HostileAnswers,
                         ::testing::Values(HostileCase{"PathFindDeep", "pathfind", kDeep},
                                           HostileCase{"PathFindHuge", "pathfind", kHuge},
                                           HostileCase{"RavexDeep", "ravex", kDeep},
                                           HostileCase{"RavexHuge", "ravex", kHuge},
                                           HostileCase{"TrafegusDeep", "trafegus", kDeep},
                                           HostileCase{"TrafegusHuge", "trafegus", kHuge}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace zenta::monitoring::ravex::test
