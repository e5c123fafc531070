// The monitoring form against the demo host database and in-process fake platforms: the
// parameter validation, resource resolution, authentication and its token, the integration
// log, the button handler, and PathFind's requests when an answer fails.

#include "monitoring/core/pathfind_trip.h"
#include "tests/monitoring/monitoring_fixture.h"

#include <gmock/gmock.h>

namespace zenta::monitoring::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Expected log lines are written as RecordingLog stores them, the colour name, a colon and the
// text, and are compared whole. A change of one accent or full stop in the form's message breaks
// each case that uses the constant.
const char* const kApiLine =
    "red: Atenção, API para comunicação com sistema de monitoramento não parametrizada. "
    "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento";
const char* const kPgrLine =
    "red: Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
    "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento";
const char* const kLoginLine =
    "red: Atenção, recurso login não parametrizado no Console de Integração";

// One row of the validation table: the parameters of company 3 and the status of manifest 9301 to
// set up, the operation chosen, and what the form must then report. An empty `lines` means the
// validation passes, so no separate flag for the expected result is kept.
struct ValidationCase {
    const char* name;
    // Goes into `layout_integracao` and decides which rules apply. The same status can read
    // differently by code: 3 gives "Viagem Liberada" under P and "Viagem Cancelada" under T.
    const char* code;
    // False leaves the API id NULL for PathFind, Trafegus and Ravex alike. A missing API also
    // suppresses some later checks: under P the release check of a cancellation, under T the PGR
    // check, though not the check of the status.
    bool api;
    // Matters to the T rows alone in this table: the X row without a PGR still passes, and so does
    // the Z one that sends.
    bool pgr;
    int status;
    Operation operation;
    // In the order the form writes them. Two entries mean that the first failure did not end the
    // validation, as in the PathFind row without an API whose trip is also in release.
    std::vector<std::string> lines;
    // The context of the last failing check; result true when there is none.
    const char* resource;
    // Compared only when `lines` has entries; rows that pass leave it and `resource` empty as
    // fillers. For the status checks it holds the manifest number, 9301, instead of a sentence.
    const char* description;
};

// Each row runs in a fixture object of its own, so the parameters, status and recorded lines of
// one row do not reach the next.
class Validation : public MonitoringFixture,
                   public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(Validation, RefusesWhatTheTableRefuses) {
    const ValidationCase& c = GetParam();
    // Spliced into the SQL without quotes, so that "NULL" becomes a real null and not a
    // four-letter text.
    const std::string api = c.api ? "31" : "NULL";
    // Parameters and status are written before `open()`, because `open()` already runs `FormShow`
    // and the test then takes the API id and platform from the form.
    database.run("UPDATE zenta_ven.parametros SET layout_integracao = '" + std::string(c.code) +
                 "', id_api_carga_pathfind = " + api + ", id_api_carga_trafegus = " + api +
                 ", id_api_ravex = " + api + ", codigo_pgr_padrao = " + (c.pgr ? "5" : "NULL") +
                 " WHERE codigo_empresa = 3");
    setStatus(c.status);
    MonitoringForm& f = open();
    // Sets the operation without going through `press`, which would first ask for confirmation on
    // a cancellation and go on to the platform after a pass. The log therefore holds the
    // validation's lines and nothing else.
    f.setActionButton(c.operation);
    const bool passed = f.ValidaParametrizacao(f.vIdApi(), f.platform());
    EXPECT_EQ(log.lines, c.lines);
    // The return value and `vErro` must agree with the log: no line means true and no error, one
    // line or more means false and the error raised.
    EXPECT_EQ(passed, c.lines.empty());
    EXPECT_EQ(f.vErro(), !c.lines.empty());
    if (!c.lines.empty()) {
        // A failed validation carries the fixed code 999 and no request or answer, since nothing
        // was sent. With two failures the later one overwrites the first: the row with no API and
        // a trip in release expects "Validação Romaneio Pathfind" and "9301", not
        // "Parametrização".
        EXPECT_EQ(f.failureContext(), (FailureContext{999, c.resource, "", "", c.description}));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Validation,
    ::testing::Values(
        ValidationCase{"PathFindWithoutApi", "P", false, true, 0, Operation::Envia, {kApiLine},
                       "Parametrização", "API não encontrada"},
        ValidationCase{"PathFindCancelNotReleased", "P", true, true, 1, Operation::Cancela,
                       {"red: Atenção viagem não liberada!"}, "Validação Romaneio ",
                       "Viagem não liberada"},
        ValidationCase{"PathFindCancelReleased", "P", true, true, 3, Operation::Cancela, {}, "",
                       ""},
        ValidationCase{"PathFindCancelWithoutApiSkipsRelease", "P", false, true, 1,
                       Operation::Cancela, {kApiLine}, "Parametrização", "API não encontrada"},
        ValidationCase{"PathFindResolveNotSent", "P", true, true, 0, Operation::Resolve,
                       {"red: Atenção, viagem não enviada, utilize o botão Envia"},
                       "Validação Romaneio Pathfind", "9301"},
        ValidationCase{"PathFindSendReleased", "P", true, true, 3, Operation::Envia,
                       {"red: Viagem Liberada"}, "Validação Romaneio Pathfind", "9301"},
        ValidationCase{"PathFindResolveReleased", "P", true, true, 3, Operation::Resolve,
                       {"red: Viagem Liberada"}, "Validação Romaneio Pathfind", "9301"},
        ValidationCase{"PathFindSendInRelease", "P", true, true, 2, Operation::Envia,
                       {"red: Viagem em Liberação, utilize a opção Resolve"},
                       "Validação Romaneio Pathfind", "9301"},
        ValidationCase{"PathFindWithoutApiAndInRelease", "P", false, true, 2, Operation::Envia,
                       {kApiLine, "red: Viagem em Liberação, utilize a opção Resolve"},
                       "Validação Romaneio Pathfind", "9301"},
        ValidationCase{"PathFindSendNotSent", "P", true, true, 0, Operation::Envia, {}, "", ""},
        ValidationCase{"PathFindResolveRequested", "P", true, true, 2, Operation::Resolve, {}, "",
                       ""},
        ValidationCase{"TrafegusWithoutApiSkipsPgrNotStatus", "T", false, false, 1,
                       Operation::Envia,
                       {kApiLine, "red: Atenção Viagem Agendada, utilize a opção resolve!"},
                       "Validação Romaneio Trafegus", "9301"},
        ValidationCase{"TrafegusWithoutPgr", "T", true, false, 0, Operation::Envia, {kPgrLine},
                       "Parametrização", "Código PGR Padrão não encontrada"},
        ValidationCase{"TrafegusCancelCancelled", "T", true, true, 3, Operation::Cancela,
                       {"red: Atenção, Viagem Cancelada"}, "Validação Romaneio Trafegus", "9301"},
        ValidationCase{"TrafegusResolveNotSent", "T", true, true, 0, Operation::Resolve,
                       {"red: Atenção, viagem não enviada, utilize o botão Envia"},
                       "Validação Romaneio Trafegus", "9301"},
        ValidationCase{"TrafegusSendCancelled", "T", true, true, 3, Operation::Envia,
                       {"red: Atenção Viagem Cancelada"}, "Validação Romaneio Trafegus", "9301"},
        ValidationCase{"TrafegusResolveCancelled", "T", true, true, 3, Operation::Resolve,
                       {"red: Atenção Viagem Cancelada"}, "Validação Romaneio Trafegus", "9301"},
        ValidationCase{"TrafegusSendSent", "T", true, true, 2, Operation::Envia,
                       {"red: Atenção Viagem Enviada!"}, "Validação Romaneio Trafegus", "9301"},
        ValidationCase{"TrafegusCancelEffected", "T", true, true, 2, Operation::Cancela, {}, "",
                       ""},
        ValidationCase{"RavexWithoutApi", "X", false, false, 0, Operation::EnviaCarga,
                       {kApiLine}, "Parametrização", "API não encontrada"},
        ValidationCase{"RavexResolveNotSentPasses", "X", true, false, 0, Operation::Resolve, {},
                       "", ""},
        ValidationCase{"OtherCodeMeetsOnlyResolveNotSent", "Z", false, false, 0,
                       Operation::Resolve,
                       {"red: Atenção, viagem não enviada, utilize o botão Envia"}, "", "9301"},
        ValidationCase{"OtherCodeSendPasses", "Z", false, false, 3, Operation::Envia, {}, "",
                       ""}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST_F(MonitoringFixture, OrderWithoutRouteIdEndsTheValidationAtOnce) {
    // Both the route id and the POI of order 3902 are removed, yet one line is expected, about the
    // id. That shows the id is checked first and that its failure ends the validation before the
    // POI is looked at.
    database.run("UPDATE zenta_ven.pedido SET rota_monitoramento_id = NULL, "
                 "rota_monitoramento_poi = NULL WHERE sequencial_pedido = 3902");
    MonitoringForm& f = open();
    f.setActionButton(Operation::Envia);
    EXPECT_FALSE(f.ValidaParametrizacao(f.vIdApi(), f.platform()));
    EXPECT_THAT(log.lines,
                ElementsAre("red: Atenção, pedido 3902 não possui id de monitoramento informado "));
    // This context names "Validação Romaneio" without a platform, unlike the status checks of the
    // table, which add Pathfind or Trafegus.
    EXPECT_EQ(f.failureContext(), (FailureContext{999, "Validação Romaneio", "", "",
                                                  "Pedido sem id de monitoramento"}));
}

// Unlike a missing route id, a missing POI is reported without an order number. The gap where the
// number would stand leaves two spaces in the expected text, and both must stay.
TEST_F(MonitoringFixture, ManifestWithoutPoiNamesNoOrder) {
    // Filters by manifest, not by order, so none of its orders keeps a POI while their route ids
    // remain. The id check then passes and the POI check is reached.
    database.run("UPDATE zenta_ven.pedido SET rota_monitoramento_poi = NULL "
                 "WHERE sequencial_romaneio = 9301");
    MonitoringForm& f = open();
    f.setActionButton(Operation::Envia);
    EXPECT_FALSE(f.ValidaParametrizacao(f.vIdApi(), f.platform()));
    EXPECT_THAT(log.lines,
                ElementsAre("red: Atenção, pedido  não possui poi de monitoramento informado "));
    EXPECT_EQ(f.failureContext().description, "Pedido sem poi de monitoramento");
}

// Follows one manifest through three showings: PathFind loads its rows, Ravex loads none, and
// Ravex opened from "Faturamento" loads them again.
TEST_F(MonitoringFixture, ShowLoadsTheManifestUnlessRavexOutsideInvoicing) {
    MonitoringForm& f = open();
    EXPECT_EQ(f.vIdApi(), 31);
    // One row per order, so manifest 9301 with its two orders gives two. The assertion stops the
    // test here if the load failed, before row 0 is read.
    ASSERT_EQ(f.romaneio().rowCount(), 2);
    // The query returns the order number padded with zeros to 15 digits, whereas the validation
    // message for order 3902 shows it bare.
    EXPECT_EQ(f.romaneio().text(0, "SEQUENCIAL_PEDIDO"), "000000000003901");
    EXPECT_EQ(f.romaneio().text(0, "ROTA_MONITORAMENTO_ID"), "RT-DEMO-0001");
    // Already the Trafegus vehicle type and not the wheel code stored with the equipment; in the
    // mapping tested below, 3 is what '01' becomes.
    EXPECT_EQ(f.romaneio().text(0, "TIPO_RODADO"), "3");
    EXPECT_EQ(f.romaneio().text(0, "CPF_CNPJ_MOTORISTA"), "529.982.247-25");
    EXPECT_EQ(f.headerRomaneio(), "9301");
    EXPECT_EQ(f.headerTransportador(), "501 - MARCOS ANTONIO PEREIRA");
    EXPECT_EQ(f.headerPlaca(), "ABC1234");

    // The API id stays 31, so the layout code X is what changes the outcome, not a missing API.
    database.run("UPDATE zenta_ven.parametros SET layout_integracao = 'X', id_api_ravex = 31 "
                 "WHERE codigo_empresa = 3");
    EXPECT_TRUE(open().romaneio().empty());
    // From here the test must use `form` and not `f`: the second `open()` replaced the object that
    // `f` refers to, so `f` dangles.
    form->vForm = "Faturamento";
    // The rows are loaded while the form is shown, so a new `vForm` has no effect on them until
    // `FormShow` runs again.
    form->FormShow();
    EXPECT_EQ(form->romaneio().rowCount(), 2);
}

// `wheel` is a piece of SQL that brings its own quotes, so that the last case can pass a bare
// NULL. An empty `type` means that the code has no Trafegus counterpart.
struct WheelCase {
    const char* name;
    const char* wheel;
    const char* type;
};

class WheelType : public MonitoringFixture, public ::testing::WithParamInterface<WheelCase> {};

// Equipment 1 is the vehicle behind the first row of manifest 9301, which is why changing its
// wheel code shows up there. The mapping happens during the load, so the update comes before
// `open()`.
TEST_P(WheelType, MapsToTrafegusVehicleType) {
    database.run("UPDATE zenta_fro.equipamento SET tipo_rodado = " + std::string(GetParam().wheel) +
                 " WHERE codigo_equipamento = 1");
    EXPECT_EQ(open().romaneio().text(0, "TIPO_RODADO"), GetParam().type);
}

// The mapping follows no numeric order ('01' gives 3 but '03' gives 2), so each code has its own
// case. An unmapped '06' and a null both end as empty text, not as an error or a default type.
INSTANTIATE_TEST_SUITE_P(
    Codes, WheelType,
    ::testing::Values(WheelCase{"W00", "'00'", "1"}, WheelCase{"W01", "'01'", "3"},
                      WheelCase{"W02", "'02'", "7"}, WheelCase{"W03", "'03'", "2"},
                      WheelCase{"W04", "'04'", "5"}, WheelCase{"W05", "'05'", "6"},
                      WheelCase{"W06", "'06'", ""}, WheelCase{"None", "NULL", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Resources and authentication ----

TEST_F(MonitoringFixture, ResourceNamesMatchInAnyCase) {
    // Whichever spelling is asked for, the resource found and the name returned are the same, so
    // callers may write "Authenticate" or "authenticate" freely.
    for (const char* name : {"Authenticate", "AUTHENTICATE", "authenticate"}) {
        const auto resource = queryIntegrationResource(database.db(), 31, name);
        ASSERT_TRUE(resource) << name;
        EXPECT_EQ(resource->idRecurso, 311);
        EXPECT_EQ(resource->nomeRecurso, "AUTHENTICATE");
        // The address is the API's url followed by the resource's `stored_procedure`: a base
        // ending in /pathfind and the path /login give /pathfind/login. No slash is added between
        // them.
        EXPECT_EQ(resource->recurso, platforms.baseUrl() + "/pathfind/login");
    }
    // The API id is part of the lookup. A miss comes back as an empty optional; turning it into a
    // message and an abort is left to the caller, as the next tests show.
    EXPECT_FALSE(queryIntegrationResource(database.db(), 32, "Authenticate"));
}

// Gives API 32 a resource named "Autenticar" while company 3 goes on using API 31. The name thus
// exists in the database but not under the API that is asked, which tells a lookup by name alone
// from one by name and API.
class OtherApiResource : public MonitoringFixture {
protected:
    void SetUp() override {
        // The base must go first: it starts the fake platforms, sets the clock and loads the
        // script that the form opened later relies on.
        MonitoringFixture::SetUp();
        database.run("INSERT INTO zenta_mat.integracao_api (id_integracao_api, nome, usuario, "
                     "senha, url) VALUES (32, 'OUTRA', 'u', 'p', 'http://127.0.0.1:9')");
        database.run("INSERT INTO zenta_mat.integracao_recurso (id_integracao_recurso, "
                     "id_integracao_api, nome_recurso, stored_procedure) "
                     "VALUES (321, 32, 'Autenticar', '/x')");
    }
};

TEST_F(OtherApiResource, AuthenticationShowsBothMessagesLoginFirstAndAborts) {
    MonitoringForm& f = open();
    // A login resource that is not configured throws, whereas a token exchange that fails returns
    // false. Callers of `Autenticacao` have to handle both.
    EXPECT_THROW(f.Autenticacao(31, "Autenticar"), OperationAborted);
    EXPECT_THAT(log.lines,
                ElementsAre(kLoginLine, "red: Atenção, recurso Autenticar não parametrizado na "
                                        "API 31, verifique no console de Integração."));
    EXPECT_TRUE(f.vErro());
    // The second field holds the name that was asked for, so the failure can be traced to the
    // missing resource.
    EXPECT_EQ(f.failureContext(), (FailureContext{999, "Autenticar", "", "", "Recurso Pendente"}));
}

TEST_F(OtherApiResource, RequestShowsOnlyTheLoginMessageAndAborts) {
    MonitoringForm& f = open();
    try {
        // The login resource is looked up before the resource of the request itself. "enviarAlgo"
        // is not configured either, but the method never gets as far as reporting it.
        f.resolveResource(31, "Autenticar", "enviarAlgo");
        // Without this line a call that returned normally would let the test pass, since the
        // checks on the context sit in the handler.
        FAIL() << "resolved a resource of another API";
    } catch (const OperationAborted& aborted) {
        // The context names the request that could not be made, "enviarAlgo", and not the login
        // that was missing; the description tells the cause.
        EXPECT_EQ(aborted.context(),
                  (FailureContext{999, "enviarAlgo", "", "", "Autenticação Pendente"}));
    }
    EXPECT_THAT(log.lines, ElementsAre(kLoginLine));
}

// Puts a token in the API row and an age on it. The age is the distance from `ponteiro_integracao`
// of login resource 311 to the fixture's clock, which stands at 10:00:00 on 10/03/2026.
class TokenFixture : public MonitoringFixture {
protected:
    // `pointer` is SQL text: a date needs its own single quotes, and NULL goes without them.
    void cache(const char* pointer) {
        database.run("UPDATE zenta_mat.integracao_api SET token = 'tok-cached' "
                     "WHERE id_integracao_api = 31");
        database.run(std::string("UPDATE zenta_mat.integracao_recurso SET ponteiro_integracao = ") +
                     pointer + " WHERE id_integracao_recurso = 311");
    }
    // Reads the database and not the form, so it proves that a token was saved, or left alone, and
    // not merely held in memory.
    std::string storedToken() {
        return text("SELECT TOKEN FROM ZENTA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 31");
    }
    std::string pointer() {
        return text("SELECT PONTEIRO_INTEGRACAO FROM ZENTA_MAT.INTEGRACAO_RECURSO "
                    "WHERE ID_INTEGRACAO_RECURSO = 311");
    }
};

TEST_F(TokenFixture, ReusedWhenThePointerIsExactlyOneHundredTwentyMinutesOld) {
    // From 08:00:00 to 10:00:00 is 120 minutes to the second, and the token still counts as valid:
    // the limit is inclusive.
    cache("'10/03/2026 08:00:00'");
    MonitoringForm& f = open();
    EXPECT_TRUE(f.Autenticacao(31, "Authenticate"));
    EXPECT_EQ(f.accessToken(), "tok-cached");
    // Reuse is silent: no call to the platform, and no log row that would move the pointer and so
    // prolong the token's life.
    EXPECT_TRUE(platforms.requests().empty());
    EXPECT_THAT(logRows(), IsEmpty());
}

TEST_F(TokenFixture, RenewedOneSecondLaterStoredLoggedMaskedAndPointerMoved) {
    // One second more makes the age 7201 seconds against a limit of 7200, enough to ask for a new
    // token.
    cache("'10/03/2026 07:59:59'");
    MonitoringForm& f = open();
    EXPECT_TRUE(f.Autenticacao(31, "Authenticate"));
    EXPECT_EQ(f.accessToken(), "tok-new");
    EXPECT_EQ(storedToken(), "tok-new");
    const auto requests = platforms.requests();
    // An assertion and not an expectation, because the lines below index the first request and
    // would read past the end of an empty list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/pathfind/login");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // The stored token is not sent along when a new one is requested.
    EXPECT_EQ(requests[0].header("Authorization"), "");
    // The platform receives the real password, in the field `uuid`. The log row checked next must
    // show the same body with that field masked, so masking applies to the recorded copy and not
    // to the request.
    EXPECT_EQ(requests[0].body,
              R"({"operationCode":"ZENTA","userCode":"zenta.demo","uuid":"demo-pathfind"})");
    EXPECT_THAT(logRows(311),
                ElementsAre("Atualização Token INCLUSÃO|9301|Integração Concluida|"
                            R"({"operationCode":"ZENTA","userCode":"zenta.demo","uuid":"********"})"
                            R"(|{"token":"********"}|0)"));
    // The pointer takes the time of the clock set by the test, 10:00:00, which starts a new period
    // of 120 minutes.
    EXPECT_EQ(pointer(), "10/03/2026 10:00:00");
    EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(TokenFixture, NullPointerCountsAsExpired) {
    // A token is stored, but with no pointer its age cannot be told, so it is not used and a new
    // one is fetched.
    cache("NULL");
    MonitoringForm& f = open();
    EXPECT_TRUE(f.Autenticacao(31, "Authenticate"));
    EXPECT_EQ(f.accessToken(), "tok-new");
    EXPECT_EQ(platforms.requests().size(), 1u);
}

TEST_F(TokenFixture, AnswerWithoutTokenFailsAndKeepsTheStoredOne) {
    cache("NULL");
    nlohmann::json script = pathfindScript(nlohmann::json::array());
    // An answer under "login" replaces the fake's normal token answer. Status 200 is chosen on
    // purpose: success is judged by the token in the body, not by the HTTP status alone.
    script["login"] = {{"http_status", 200}, {"body", {{"message", "ok"}}}};
    platforms.loadScript({{"pathfind", script}});
    MonitoringForm& f = open();
    EXPECT_FALSE(f.Autenticacao(31, "Authenticate"));
    EXPECT_TRUE(f.vErro());
    EXPECT_EQ(storedToken(), "tok-cached");
    EXPECT_THAT(log.lines, ElementsAre(R"(red: Erro ao executar {"message":"ok"})"));
    // Despite the 200, the row is marked as a failure and its last field is 1, so it still awaits
    // attention. The answer has nothing to hide and is recorded as it came.
    EXPECT_THAT(logRows(311),
                ElementsAre("Atualização Token Falha INCLUSÃO|9301|Integração Pendente (Falha)|"
                            R"({"operationCode":"ZENTA","userCode":"zenta.demo","uuid":"********"})"
                            R"(|{"message":"ok"}|1)"));
    // The failure context keeps the real status and both bodies, and the password is masked here
    // as well as in the log row.
    EXPECT_EQ(
        f.failureContext(),
        (FailureContext{200, "Authenticate",
                        R"({"operationCode":"ZENTA","userCode":"zenta.demo","uuid":"********"})",
                        R"({"message":"ok"})", "Validação Token Pendente"}));
    EXPECT_EQ(pointer(), "10/03/2026 10:00:00");
}

// Company 3 set up for Ravex with API 47, which logs in with a form body where PathFind sends
// JSON. The password holds the characters that have a meaning in such a body: &, =, +, a space and
// %.
class RavexLogin : public MonitoringFixture {
protected:
    void SetUp() override {
        MonitoringFixture::SetUp();
        database.run("INSERT INTO zenta_mat.integracao_api (id_integracao_api, nome, usuario, "
                     "senha, token, url) VALUES (47, 'RAVEX', 'ravex.demo', 'p&ss=w+rd %', "
                     "'tok-old', '" +
                     platforms.baseUrl() + "/ravex')");
        database.run("INSERT INTO zenta_mat.integracao_recurso (id_integracao_recurso, "
                     "id_integracao_api, nome_recurso, stored_procedure) "
                     "VALUES (471, 47, 'Authenticate', '/token')");
        database.run("UPDATE zenta_ven.parametros SET layout_integracao = 'X', id_api_ravex = 47 "
                     "WHERE codigo_empresa = 3");
    }
    // Without an argument the fake gives its normal login answer; an object passed in replaces
    // that answer.
    void script(nlohmann::json login = nullptr) {
        nlohmann::json ravex = {
            {"user", "ravex.demo"}, {"password", "p&ss=w+rd %"}, {"token", "rvx-token"}};
        if (!login.is_null())
            ravex["login"] = login;
        platforms.loadScript({{"ravex", ravex}});
    }
};

TEST_F(RavexLogin, PasswordWithFormCharactersLogsInAndIsNeverRecorded) {
    script();
    MonitoringForm& f = open();
    EXPECT_TRUE(f.Autenticacao(47, "Authenticate"));
    EXPECT_EQ(f.accessToken(), "rvx-token");
    const auto requests = platforms.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/ravex/token");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // Encoded character by character, p&ss=w+rd % becomes p%26ss%3Dw%2Brd%20%25. Left raw, the &
    // would end the password after its first letter and the + would be read as a space.
    EXPECT_EQ(requests[0].body,
              "password=p%26ss%3Dw%2Brd%20%25&username=ravex.demo&grant_type=password");
    // The request is recorded as an empty object, so the password is absent and not just masked.
    // In the answer only the token is hidden; lifetime and type stay readable. The key is 9301
    // even though a Ravex form outside invoicing loads no manifest rows.
    EXPECT_THAT(
        logRows(471),
        ElementsAre(R"(Atualização Token INCLUSÃO|9301|Integração Concluida|{}|)"
                    R"({"access_token":"********","expires_in":86399,"token_type":"bearer"}|0)"));
}

TEST_F(RavexLogin, AnswerWithoutAccessTokenFailsAndKeepsTheStoredOne) {
    // The answer has a token, but under PathFind's field name. Ravex's is read from
    // `access_token`, so the login must fail and not pick up the wrong field.
    script({{"http_status", 200}, {"body", {{"token", "not-this"}}}});
    MonitoringForm& f = open();
    EXPECT_FALSE(f.Autenticacao(47, "Authenticate"));
    EXPECT_EQ(text("SELECT TOKEN FROM ZENTA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 47"),
              "tok-old");
    // What looks like a token is masked even where the platform's login does not put it.
    EXPECT_THAT(log.lines, ElementsAre(R"(red: Erro ao executar {"token":"********"})"));
    EXPECT_THAT(logRows(471), ElementsAre("Atualização Token Falha INCLUSÃO|9301|Integração "
                                          R"(Pendente (Falha)|{}|{"token":"********"}|1)"));
}

TEST_F(MonitoringFixture, TrafegusAuthenticatesWithBasicAndNoRequest) {
    // Trafegus is pointed at API 31, whose url leads to the fake platforms, so a login request
    // sent by mistake would show up among the recorded ones.
    database.run("UPDATE zenta_ven.parametros SET layout_integracao = 'T', "
                 "id_api_carga_trafegus = 31 WHERE codigo_empresa = 3");
    MonitoringForm& f = open();
    EXPECT_TRUE(f.Autenticacao(31, "authenticate"));
    EXPECT_TRUE(platforms.requests().empty());
    // With Basic there is no token to keep: success leaves `accessToken` empty, and an empty token
    // is thus no sign of failure here.
    EXPECT_TRUE(f.accessToken().empty());
}

// ---- Integration log ----

TEST_F(MonitoringFixture, LogRowMovesThePointerExceptForRouteRetrieval) {
    database.run("INSERT INTO zenta_mat.integracao_recurso (id_integracao_recurso, "
                 "id_integracao_api, nome_recurso, stored_procedure, ponteiro_integracao) "
                 "VALUES (317, 31, 'obterRotas', '/rotas?', '01/01/2026 00:00:00')");
    // In order: resource, operation (2 is written as CONSULTA), description, answer, request, key,
    // HTTP status and API id. The rows expected below show the request before the answer, the
    // reverse of this order.
    gravarLogIntegracao(database.db(), clock,
                        {"obterRotas", 2, "Rotas", "{}", "url", "7", 200, 31});
    // The upper-case name still finds resource 317 but is not the exact name that spares the
    // pointer. The 404 makes the row pending on the client's side, and the empty description
    // leaves "CONSULTA" without a leading space.
    gravarLogIntegracao(database.db(), clock, {"OBTERROTAS", 2, "", "{}", "url", "8", 404, 31});
    EXPECT_THAT(logRows(317), ElementsAre("Rotas CONSULTA|7|Integração Concluida|url|{}|0",
                                          "CONSULTA|8|Integração Pendente (Cliente)|url|{}|1"));
    // Only the exact name leaves the pointer alone.
    EXPECT_EQ(text("SELECT PONTEIRO_INTEGRACAO FROM ZENTA_MAT.INTEGRACAO_RECURSO "
                   "WHERE ID_INTEGRACAO_RECURSO = 317"),
              "10/03/2026 10:00:00");
    // The row's time comes from the clock passed in, in the same text format as the pointer, and
    // not from the database's own time.
    EXPECT_EQ(text("SELECT TIMESTAMP_LOG FROM ZENTA_MAT.INTEGRACAO_LOG WHERE CHAVE = '7'"),
              "10/03/2026 10:00:00");

    // A resource that is not configured is skipped without an exception: no third row appears, so
    // a caller gets no sign that nothing was recorded.
    gravarLogIntegracao(database.db(), clock, {"naoExiste", 0, "x", "{}", "", "", 200, 31});
    EXPECT_EQ(logRows().size(), 2u);
}

TEST_F(MonitoringFixture, ObterRotasRowLeavesItsPointer) {
    database.run("INSERT INTO zenta_mat.integracao_recurso (id_integracao_recurso, "
                 "id_integracao_api, nome_recurso, stored_procedure, ponteiro_integracao) "
                 "VALUES (317, 31, 'obterRotas', '/rotas?', '01/01/2026 00:00:00')");
    // A test apart from the previous one, where the second call moves the pointer and would hide
    // whether the first had moved it too.
    gravarLogIntegracao(database.db(), clock, {"obterRotas", 2, "Rotas", "{}", "", "7", 200, 31});
    EXPECT_EQ(text("SELECT PONTEIRO_INTEGRACAO FROM ZENTA_MAT.INTEGRACAO_RECURSO "
                   "WHERE ID_INTEGRACAO_RECURSO = 317"),
              "01/01/2026 00:00:00");
}

// ---- The button handler ----

TEST_F(MonitoringFixture, SecondOperationAfterAFailureAbortsWithOperationAborted) {
    MonitoringForm& f = open();
    // The manifest has not been sent, so the validation refuses and the press ends as Stopped,
    // leaving its failure behind in the form.
    EXPECT_EQ(f.press(Operation::Resolve), PressOutcome::Stopped);
    // Status 3 makes a cancellation valid in itself, so the abort that follows comes from the
    // earlier failure and not from a new refusal.
    setStatus(3);
    // The question is asked before the earlier failure is noticed; with no answer queued the log
    // would say No and the press would end as Declined.
    log.answers = {true};
    EXPECT_EQ(f.press(Operation::Cancela), PressOutcome::Aborted);
    EXPECT_THAT(log.lines, ElementsAre("red: Atenção, viagem não enviada, utilize o botão Envia",
                                       "confirm: Atenção! Confirma o cancelamento?!",
                                       "black: Operation aborted"));
    // The validation writes no row; the abort's row goes to the last resource resolved.
    EXPECT_THAT(logRows(),
                ElementsAre("INCLUSÃO|9301|Integração Pendente (Falha)||Operation aborted|1"));
    // Narrows the row above to resource 311, the login. An abort before any request has no
    // resource of its own.
    EXPECT_THAT(logRows(311), ::testing::SizeIs(1));
    EXPECT_TRUE(platforms.requests().empty());
}

TEST_F(MonitoringFixture, DeclinedCancellationDoesNothing) {
    setStatus(3);
    // No answer is queued, so RecordingLog replies No. The chosen operation is cleared as well, so
    // it does not linger for the next press.
    MonitoringForm& f = open();
    EXPECT_EQ(f.press(Operation::Cancela), PressOutcome::Declined);
    EXPECT_THAT(log.lines, ElementsAre("confirm: Atenção! Confirma o cancelamento?!"));
    EXPECT_TRUE(f.actionButton().empty());
}

TEST_F(MonitoringFixture, OperationWithoutAChainIsReportedInBlackAndLogged) {
    MonitoringForm& f = open();
    // The operation exists but PathFind has no chain for it. The press counts as aborted, with its
    // own explanation in place of the usual "Operation aborted" line.
    EXPECT_EQ(f.press(Operation::EnviaCarga), PressOutcome::Aborted);
    EXPECT_THAT(log.lines, ElementsAre("black: Operação \"Envia Carga\" ainda não disponível "
                                       "para a plataforma \"P\""));
}

// ---- PathFind requests whose answers fail ----

TEST_F(MonitoringFixture, FailedConfirmationLeavesStatusZeroAndLogsTheAbort) {
    platforms.loadScript({{"pathfind", pathfindScript({{{"method", "POST"},
                                                        {"path", "/rotas/confirmar-carregamento"},
                                                        {"http_status", 500},
                                                        {"body", {{"erro", "x"}}}}})}});
    MonitoringForm& f = open();
    EXPECT_EQ(f.press(Operation::Envia), PressOutcome::Aborted);
    EXPECT_EQ(manifestStatus(), 0);
    // Both orders share one route, so the body holds a single entry with their two POIs, not one
    // entry per order.
    const std::string body = R"([{"idRoute":"RT-DEMO-0001","pois":["POI-101","POI-102"]}])";
    EXPECT_THAT(log.lines,
                ElementsAre("black: Integração Monitoramento de Viagens..",
                            "black: Enviando Carregamento dos Pedidos",
                            R"(red: Atenção! Falha na Confirmação do Carregamento de Pedidos - )"
                            R"({"erro":"x"}, verique no console de integração)",
                            "black: Operation aborted"));
    // The answer column holds "Operation aborted" and not the platform's body, which the user sees
    // in the red line. The 500 makes the row pending on the server's side.
    EXPECT_THAT(logRows(312), ElementsAre("Confirmação de Careregamento Pendente INCLUSÃO|9301|"
                                          "Integração Pendente (Servidor)|" +
                                          body + "|Operation aborted|1"));
}

TEST_F(MonitoringFixture, RedirectedConfirmationIsFollowedWithItsBody) {
    // A 307 requires the same method and body to be sent again, unlike older redirects, which
    // clients may turn into a GET. The answers without a status rely on the fake's default.
    platforms.loadScript(
        {{"pathfind",
          pathfindScript({{{"method", "POST"},
                           {"path", "/rotas/confirmar-carregamento"},
                           {"http_status", 307},
                           {"location", platforms.baseUrl() + "/pathfind/v2/confirmar"}},
                          {{"method", "POST"}, {"path", "/v2/confirmar"}},
                          {{"method", "POST"},
                           {"path", "/rotas/RT-DEMO-0001/liberar"},
                           {"http_status", 202}}})}});
    EXPECT_EQ(open().press(Operation::Envia), PressOutcome::Done);
    EXPECT_EQ(manifestStatus(), 2);
    const auto requests = platforms.requests();
    // The login, the confirmation, its repetition at the new path and the release request, in that
    // order; the indexes below depend on it.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].target, "/pathfind/v2/confirmar");
    EXPECT_EQ(requests[2].body, requests[1].body);
    // The token must travel with the repeated request too; the redirect stays on the same host.
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer tok-new");
}

TEST_F(MonitoringFixture, FailedReleaseRequestAfterConfirmationLeavesStatusOne) {
    // The release is answered with 200, while the successful run above uses 202. The confirmation
    // has gone through by then, so the manifest stays at status 1, the step reached, and does not
    // fall back to 0.
    platforms.loadScript({{"pathfind", pathfindScript({{{"method", "POST"},
                                                        {"path", "/rotas/confirmar-carregamento"}},
                                                       {{"method", "POST"},
                                                        {"path", "/rotas/RT-DEMO-0001/liberar"},
                                                        {"http_status", 200},
                                                        {"body", "recusado"}}})}});
    MonitoringForm& f = open();
    EXPECT_EQ(f.press(Operation::Envia), PressOutcome::Aborted);
    EXPECT_EQ(manifestStatus(), 1);
    // The fifth line, after those of the confirmation and the start of the release; `at` throws if
    // the chain stopped earlier, where plain indexing would be undefined.
    EXPECT_EQ(log.lines.at(4), "red: Atenção! Falha na Liberação da Viagem - recusado");
    const std::string address = platforms.baseUrl() + "/pathfind/rotas/RT-DEMO-0001/liberar";
    // A failure is never recorded as settled, whatever status came with it.
    EXPECT_THAT(logRows(313), ElementsAre("Liberação de Viagem Pendente INCLUSÃO|9301|Integração "
                                          "Pendente (Cliente)|Apenas url: " +
                                          address + "|Operation aborted|1"));
}

TEST_F(MonitoringFixture, PollWithoutStatusFieldLeavesStatusTwo) {
    // Status 2 is a release already requested, the state in which Resolve asks the platform for
    // the outcome.
    setStatus(2);
    // The answer arrives but lacks the status field. It is treated as a failure and not as "still
    // waiting", and the manifest keeps status 2, so Resolve can be pressed again.
    platforms.loadScript({{"pathfind", pathfindScript({{{"method", "GET"},
                                                        {"path", "/rotas/RT-DEMO-0001/liberacao"},
                                                        {"body", {{"id", "RT-DEMO-0001"}}}}})}});
    MonitoringForm& f = open();
    EXPECT_EQ(f.press(Operation::Resolve), PressOutcome::Aborted);
    EXPECT_EQ(manifestStatus(), 2);
    EXPECT_THAT(log.lines, ElementsAre("black: Consultando Liberação de Viagem",
                                       R"(red: Atenção! Falha na Liberação da Viagem - )"
                                       R"({"id":"RT-DEMO-0001"})",
                                       "black: Operation aborted"));
    EXPECT_EQ(form->failureContext().description, "Processo de Liberação de Viagem Pendente");
}

TEST_F(MonitoringFixture, RevertAnswersOtherThanRevertedLeaveStatusThree) {
    setStatus(3);
    // Both answers are for the same path and are used in order: the first cancellation meets the
    // 409, the second the 500.
    platforms.loadScript({{"pathfind", pathfindScript({{{"method", "POST"},
                                                        {"path", "/rotas/RT-DEMO-0001/reverter"},
                                                        {"http_status", 409},
                                                        {"body", {{"status", "DONE"}}}},
                                                       {{"method", "POST"},
                                                        {"path", "/rotas/RT-DEMO-0001/reverter"},
                                                        {"http_status", 500},
                                                        {"body", "falhou"}}})}});
    MonitoringForm& f = open();
    // One reply for each press; with a single one the second cancellation would be declined before
    // reaching the platform.
    log.answers = {true, true};
    // A 409 with a status in its body is a valid reply that says the trip was not reverted, so the
    // press ends as Done with a red line. The 500 is a failure and ends as Stopped.
    EXPECT_EQ(f.press(Operation::Cancela), PressOutcome::Done);
    EXPECT_EQ(f.press(Operation::Cancela), PressOutcome::Stopped);
    EXPECT_EQ(manifestStatus(), 3);
    EXPECT_THAT(log.lines,
                ElementsAre("confirm: Atenção! Confirma o cancelamento?!",
                            "black: Cancelando Liberação de Viagem",
                            R"(red: statuscode: 409 error: {"status":"DONE"})",
                            "confirm: Atenção! Confirma o cancelamento?!",
                            "black: Cancelando Liberação de Viagem",
                            "red: Atenção! Falha no Cancelamento da Liberação da Viagem - falhou"));
    // The second is not an abort, but its failure needs attention: it has a row.
    const std::string address = platforms.baseUrl() + "/pathfind/rotas/RT-DEMO-0001/reverter";
    // One row for two cancellations: the 409 leaves none under this resource. As the request has
    // no body, its address is recorded after "Apenas url: ".
    EXPECT_THAT(logRows(316),
                ElementsAre("Processo de Cancelamento da Liberação de Viagem Pendente INCLUSÃO|"
                            "9301|Integração Pendente (Servidor)|Apenas url: " +
                            address + "|falhou|1"));
    // Unlike a refused validation, this failure does not raise `vErro`.
    EXPECT_FALSE(f.vErro());
}

TEST_F(MonitoringFixture, NoConnectionIsAFailedTokenExchange) {
    // Replaces the address set by the fixture with a local port where no platform is expected to
    // answer, so the login fails before any HTTP exchange.
    database.run("UPDATE zenta_mat.integracao_api SET url = 'http://127.0.0.1:9/pathfind' "
                 "WHERE id_integracao_api = 31");
    MonitoringForm& f = open();
    EXPECT_EQ(f.press(Operation::Envia), PressOutcome::Stopped);
    ASSERT_EQ(log.lines.size(), 1u);
    // Tests the beginning only, since the rest of the line depends on how the connection failed.
    // Searching backwards from position 0 can match nowhere but at the start.
    EXPECT_EQ(log.lines[0].rfind("red: Erro ao executar ", 0), 0u);
    // No answer means no HTTP status, and 0 stands for that, distinct from the 999 of the form's
    // own refusals.
    EXPECT_EQ(f.failureContext().statusCode, 0);
}

} // namespace
} // namespace zenta::monitoring::test
