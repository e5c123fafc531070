// The integration log as the "Integrações" window reads it: health per API row from a fixture
// log, the exchanges' filters (a period is compared by moment, not by text), rows marked as dealt
// with (who and when), the record a refusal names for "Reenviar", a refused order sent again
// through a stand-in that now takes it, the registration checks of a period, and no planted
// password or token in anything shown.

#include "host/core/curl_http.h"
#include "host/core/helpers.h"
#include "monitoring/core/integration_health.h"
#include "tests/monitoring/integration_log_fixture.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/table_cases.h"

#include <algorithm>
#include <gmock/gmock.h>

namespace zenta::monitoring::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// ---- Pure rules --------------------------------------------------------------------------

struct TargetCase {
    const char* name;
    Platform platform;
    const char* resource;
    // The key as the log holds it: free text, not always a number.
    const char* key;
    // Empty when the row names nothing that can be sent again.
    std::optional<ResendTarget> expected;
};

class ResendTargets : public ::testing::TestWithParam<TargetCase> {};

// The mapping works on the platform, the resource and the key alone, so no database is needed.
// Whether the record exists is a separate check, made by IntegrationLog::resendTarget.
TEST_P(ResendTargets, NameTheRecordTheChainSendsAgain) {
    const TargetCase& c = GetParam();
    EXPECT_EQ(resendTargetOf(c.platform, c.resource, c.key), c.expected);
}

// A row is sent again through the operation that produced it, not through the resource alone: a
// refused customer or product leads back to its order, a vehicle type to its vehicle. Status
// updates and release polls map to Resolve instead of Envia. The key "Romaneio: 9501" yields 9501
// for a trip, while "Pedido: 4001" yields nothing for an order. Zero, an empty key and a remote id
// such as PED-4001 name no record, nor do cancellations, reverts, logins and route retrievals.
INSTANTIATE_TEST_SUITE_P(
    Rows, ResendTargets,
    ::testing::Values(
        TargetCase{"RavexCustomerOfAnOrder", Platform::Ravex, "enviarPontoReferencia", "4002",
                   ResendTarget{Operation::EnviaPedido, 4002, "o pedido 4002"}},
        TargetCase{"RavexOrderAnyCase", Platform::Ravex, "ENVIARPEDIDO", "4001",
                   ResendTarget{Operation::EnviaPedido, 4001, "o pedido 4001"}},
        TargetCase{"RavexProduct", Platform::Ravex, "enviarProdutos", "4001",
                   ResendTarget{Operation::EnviaPedido, 4001, "o pedido 4001"}},
        TargetCase{"RavexVehicle", Platform::Ravex, "enviarVeiculo", "15",
                   ResendTarget{Operation::EnviaCarga, 15, "o veículo 15"}},
        TargetCase{"RavexVehicleType", Platform::Ravex, "enviarTipoVeiculo", "16",
                   ResendTarget{Operation::EnviaCarga, 16, "o veículo 16"}},
        TargetCase{"RavexInvoicedTrip", Platform::Ravex, "enviarViagemFaturada", "9401",
                   ResendTarget{Operation::Envia, 9401, "o romaneio 9401"}},
        TargetCase{"TrafegusVehicleOfATrip", Platform::Trafegus, "EnviarVeiculo", "Romaneio: 9501",
                   ResendTarget{Operation::Envia, 9501, "o romaneio 9501"}},
        TargetCase{"TrafegusStatus", Platform::Trafegus, "AtualizarViagem", "9501",
                   ResendTarget{Operation::Resolve, 9501, "o romaneio 9501"}},
        TargetCase{"PathFindRelease", Platform::PathFind, "liberarViagem", "9301",
                   ResendTarget{Operation::Envia, 9301, "o romaneio 9301"}},
        TargetCase{"PathFindReleasePoll", Platform::PathFind, "consultaliberacaoViagem", "9301",
                   ResendTarget{Operation::Resolve, 9301, "o romaneio 9301"}},
        TargetCase{"ACancellationIsNotSentAgain", Platform::Trafegus, "cancelarViagem", "9501",
                   std::nullopt},
        TargetCase{"ARevertIsNotSentAgain", Platform::PathFind, "reverterliberacaoViagem", "9301",
                   std::nullopt},
        TargetCase{"ALoginNamesNoRecord", Platform::Ravex, "Authenticate", "4001", std::nullopt},
        TargetCase{"ARouteRetrievalNamesNoRecord", Platform::Ravex, "obterRotas", "77",
                   std::nullopt},
        TargetCase{"ARemoteIdIsNotAnOrder", Platform::Ravex, "enviarPedido", "PED-4001",
                   std::nullopt},
        TargetCase{"AnOrderKeyInsideATextIsNotTaken", Platform::Ravex, "enviarPedido",
                   "Pedido: 4001", std::nullopt},
        TargetCase{"KeyZeroIsNoRecord", Platform::Trafegus, "InserirViagem", "0", std::nullopt},
        TargetCase{"EmptyKey", Platform::Ravex, "enviarPedido", "", std::nullopt},
        TargetCase{"NoPlatform", Platform::Other, "enviarPedido", "4001", std::nullopt}),
    zenta::test::RowName());

struct ColourCase {
    const char* name;
    // Exchanges still awaiting attention; one is enough for red.
    long awaiting;
    // Empty when the API row has never exchanged anything.
    std::optional<DateTime> lastExchange;
    HealthColour expected;
};

class HealthColours : public ::testing::TestWithParam<ColourCase> {};

// A fixed moment, so that the limits below can be tested to the second without reading the real
// clock.
const DateTime kNow = DateTime::fromParts(2026, 3, 10, 10, 0, 0);

// The last argument is the age in hours beyond which a quiet API turns amber. The other fields of
// ApiHealth keep their defaults, since the colour is decided here by these two.
TEST_P(HealthColours, RedAwaitingAmberStaleGreenOtherwise) {
    ApiHealth health;
    health.awaiting = GetParam().awaiting;
    health.lastExchange = GetParam().lastExchange;
    EXPECT_EQ(healthColour(health, kNow, 24), GetParam().expected);
}

// Awaiting is judged before age, so the row with no exchange at all is still red when something
// awaits. The age limit is inclusive: 24 hours are 86400 seconds, at which the colour is green,
// and 86401 is the first amber second.
INSTANTIATE_TEST_SUITE_P(
    Rows, HealthColours,
    ::testing::Values(ColourCase{"AwaitingIsRedEvenWhenRecent", 1, kNow, HealthColour::Red},
                      ColourCase{"AwaitingIsRedWhenStale", 2, std::nullopt, HealthColour::Red},
                      ColourCase{"NeverExchangedIsAmber", 0, std::nullopt, HealthColour::Amber},
                      ColourCase{"OneSecondPastTheSettingIsAmber", 0,
                                 kNow.addSeconds(-24 * 3600 - 1), HealthColour::Amber},
                      ColourCase{"ExactlyTheSettingIsGreen", 0, kNow.addSeconds(-24 * 3600),
                                 HealthColour::Green},
                      ColourCase{"RecentIsGreen", 0, kNow.addSeconds(-60), HealthColour::Green}),
    zenta::test::RowName());

// Units are cut, not rounded: 59 seconds are still "agora", and 90 minutes and 30 seconds give "há
// 1 h 30 min". A part that is zero is left out, so three full hours read "há 3 h" without minutes.
// An empty moment gives "nunca".
TEST(HowLongAgo, InMinutesHoursAndDays) {
    EXPECT_EQ(howLongAgo(std::nullopt, kNow), "nunca");
    EXPECT_EQ(howLongAgo(kNow.addSeconds(-59), kNow), "agora");
    EXPECT_EQ(howLongAgo(kNow.addSeconds(-5 * 60), kNow), "há 5 min");
    EXPECT_EQ(howLongAgo(kNow.addSeconds(-3 * 3600), kNow), "há 3 h");
    EXPECT_EQ(howLongAgo(kNow.addSeconds(-(90 * 60 + 30)), kNow), "há 1 h 30 min");
    EXPECT_EQ(howLongAgo(kNow.addSeconds(-3 * 86400), kNow), "há 3 dias");
}

// ---- On the fixture log ---------------------------------------------------------------------

class IntegrationLogTest : public IntegrationLogFixture {};

TEST_F(IntegrationLogTest, HealthOfEachApiRowOfTheCompany) {
    // The log is bound to one company when built; what it returns is limited to that company's API
    // rows.
    const IntegrationLog ravex(database.db(), 4);
    const auto lines = ravex.health(now, {});
    ASSERT_EQ(lines.size(), 1u);
    const ApiHealth& h = lines.front();
    EXPECT_EQ(h.api.idApi, 41);
    EXPECT_EQ(h.api.platform, Platform::Ravex);
    EXPECT_EQ(momentText(h.lastSuccess), "10/03/2026 08:30:00");
    // The last exchange counts failures too, so it equals the last failure here and not the last
    // success at 08:30.
    EXPECT_EQ(momentText(h.lastExchange), "10/03/2026 09:15:00");
    EXPECT_EQ(momentText(h.lastFailure), "10/03/2026 09:15:00");
    // Resource, situation and identifier all come from the one row that failed last.
    EXPECT_EQ(h.lastFailureResource, "enviarPontoReferencia");
    EXPECT_EQ(h.lastFailureSituacao, "Integração Pendente (Cliente)");
    EXPECT_EQ(h.lastFailureIdentificador, "Envio de Ponto de Referência Pendente INCLUSÃO");
    // Last December's failure sorts after March as text: it is not of the last 24 hours.
    EXPECT_EQ(h.failuresInWindow, 1);
    EXPECT_EQ(h.awaiting, 1);
    // Red although the last exchange is recent: the awaiting row decides.
    EXPECT_EQ(h.colour, HealthColour::Red);

    HealthOptions wide;
    // Three days bring in one more failure than the default window. December's stays out of both.
    wide.windowHours = 24 * 3;
    EXPECT_EQ(ravex.health(now, wide).front().failuresInWindow, 2);

    // Nothing awaits and nothing failed at company 5, so amber can come from the age of its last
    // exchange or the lack of one.
    const auto quiet = IntegrationLog(database.db(), 5).health(now, {});
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_EQ(quiet.front().colour, HealthColour::Amber);
    EXPECT_FALSE(quiet.front().lastFailure);
    const auto inOrder = IntegrationLog(database.db(), 3).health(now, {});
    ASSERT_EQ(inOrder.size(), 1u);
    EXPECT_EQ(inOrder.front().colour, HealthColour::Green);
    // One line per API row, so a company without any gets an empty list and not a line saying so.
    EXPECT_TRUE(IntegrationLog(database.db(), 1).health(now, {}).empty());
}

struct FilterCase {
    const char* name;
    // Fields left at their defaults do not narrow the result.
    ExchangeFilter filter;
    std::vector<const char*> expected; // the fixture's rows, newest first
};

// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ExchangeFilters : public IntegrationLogFixture,
                        public ::testing::WithParamInterface<FilterCase> {
protected:
    // The parameters are built before any fixture object exists, so they name the rows and the ids
    // are looked up here once the test runs. A name not listed falls through to refused: a new row
    // needs its own branch.
    double id(const std::string& name) const {
        return name == "december"   ? december
               : name == "login"    ? login
               : name == "settled"  ? settled
               : name == "customer" ? customer
                                    : refused;
    }
};

TEST_P(ExchangeFilters, NewestFirstNarrowedByEachFilter) {
    const IntegrationLog log(database.db(), 4);
    std::vector<double> got;
    for (const auto& e : log.exchanges(GetParam().filter))
        got.push_back(e.id);
    // Both vectors are compared in order, so a case checks the newest-first sorting along with the
    // filter.
    std::vector<double> expected;
    for (const char* name : GetParam().expected)
        expected.push_back(id(name));
    EXPECT_EQ(got, expected);
}

// Starts from a default filter and applies the change, so that a case states just the field it is
// about.
ExchangeFilter filter(std::function<void(ExchangeFilter&)> set) {
    ExchangeFilter f;
    set(f);
    return f;
}

// Settled is expected both from 9 March and in the period ending on 9 March, so both bounds take
// in their day. Limit cuts after sorting: 2 gives the two newest rows. A platform the company does
// not have gives an empty list and no error.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExchangeFilters,
    ::testing::Values(
        FilterCase{"All", {}, {"refused", "customer", "settled", "login", "december"}},
        FilterCase{"OnlyAwaiting", filter([](auto& f) { f.onlyAwaiting = true; }), {"refused"}},
        FilterCase{"ResourceInAnyCase",
                   filter([](auto& f) { f.resource = "ENVIARPEDIDO"; }),
                   {"settled", "december"}},
        FilterCase{"Key", filter([](auto& f) { f.key = "4001"; }), {"settled"}},
        FilterCase{"FromADayByMomentNotText",
                   filter([](auto& f) { f.from = DateTime::fromParts(2026, 3, 9); }),
                   {"refused", "customer", "settled"}},
        FilterCase{"ToADayIncludesThatDay",
                   filter([](auto& f) { f.to = DateTime::fromParts(2026, 3, 8); }),
                   {"login", "december"}},
        FilterCase{"Period",
                   filter([](auto& f) {
                       // This lower bound drops December's row by moment. Compared as day-first
                       // text, a December date would sort after March and could slip in.
                       f.from = DateTime::fromParts(2026, 1, 1);
                       // Given as midnight but meant as the whole day, so settled is in, while the
                       // two rows of the 10th are out.
                       f.to = DateTime::fromParts(2026, 3, 9);
                   }),
                   {"settled", "login"}},
        FilterCase{"PlatformOfTheCompany",
                   filter([](auto& f) { f.platform = Platform::Ravex; }),
                   {"refused", "customer", "settled", "login", "december"}},
        FilterCase{"PlatformTheCompanyHasNot",
                   filter([](auto& f) { f.platform = Platform::Trafegus; }),
                   {}},
        FilterCase{"Limit", filter([](auto& f) { f.limit = 2; }), {"refused", "customer"}}),
    zenta::test::RowName());

TEST_F(IntegrationLogTest, MarkingResolvedRecordsWhoAndWhenAllOrNothing) {
    IntegrationLog log(database.db(), 4);
    // One id of every kind: awaiting, already settled, another company's, not in the log, and the
    // first one repeated.
    const ResolveOutcome outcome = log.resolve({refused, settled, trafegus, 999999, refused});
    // The repeated id is reported once and, as the count below shows, recorded once. The ids that
    // could not be resolved do not keep the good one from being recorded.
    EXPECT_EQ(outcome.resolved, std::vector<double>{refused});
    EXPECT_EQ(outcome.alreadyResolved, std::vector<double>{settled});
    // Trafegus's row is company 5's.
    EXPECT_EQ(outcome.unknown, (std::vector<double>{trafegus, 999999}));
    // The log row itself only changes its flag; who and when go to a table of their own.
    EXPECT_EQ(text("SELECT resolve_integracao FROM zenta_mat.integracao_log"
                   " WHERE id_integracao_log = " +
                   formatNumber(refused)),
              "0");
    // The moment differs from run to run, so the query asks whether it is set and not what it is.
    EXPECT_EQ(text("SELECT usuario || '|' || (data_resolucao IS NOT NULL)"
                   "  FROM zenta_mat.integracao_log_resolucao"),
              DatabaseUser(database.db()) + "|true");
    EXPECT_EQ(database.count("zenta_mat.integracao_log_resolucao"), 1);
    // With no row awaiting, the colour falls back to the age of the last exchange, which is
    // recent.
    EXPECT_EQ(log.health(now, {}).front().colour, HealthColour::Green);
    const auto shown = log.exchanges({});
    // Resolving does not move the row: it is still the newest, and the list now brings its user
    // and moment along.
    EXPECT_EQ(shown.front().resolvidoPor, DatabaseUser(database.db()));
    EXPECT_TRUE(shown.front().resolvidoEm);
}

TEST_F(IntegrationLogTest, TheRowsRecordMustExistInTheCompanyToBeSentAgain) {
    const IntegrationLog log(database.db(), 4);
    const auto rows = log.exchanges({});
    // Unlike resendTargetOf, this also looks at the state of the row and checks the record against
    // the company.
    const auto target = log.resendTarget(rows.front());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->what, "o pedido 4002");
    // A settled row is not offered; an order of another company is not either.
    EXPECT_FALSE(log.resendTarget(rows[1]));
    // A copy of the row that was just accepted with another key, so the refusal can come from
    // nothing but the order.
    LoggedExchange other = rows.front();
    other.chave = "5901";
    EXPECT_FALSE(log.resendTarget(other));
}

TEST_F(IntegrationLogTest, NoPlantedSecretInAnythingShown) {
    const IntegrationLog log(database.db(), 4);
    std::vector<std::string> texts;
    // The texts are taken both as the list returns them and after shown(), so the masking must
    // already be done when rows are read and not just when they are displayed.
    for (const auto& e : log.exchanges({})) {
        texts.insert(texts.end(), {e.identificador, e.chave, e.request, e.answer,
                                   log.shown(e.request), log.shown(e.answer)});
    }
    // URLs and failure identifiers reach the tiles, so they are searched as well.
    for (const auto& h : log.health(now, {}))
        texts.insert(texts.end(), {h.api.url, h.lastFailureIdentificador});
    for (const auto& t : texts) {
        EXPECT_THAT(t, Not(HasSubstr(kPlantedPassword)));
        EXPECT_THAT(t, Not(HasSubstr(kPlantedToken)));
    }
    // This text does not come from the log, so shown() has to do the masking itself. The key stays
    // and the value becomes eight asterisks.
    EXPECT_EQ(log.shown(std::string(R"({"access_token":")") + kPlantedToken + "\"}"),
              "{\n  \"access_token\": \"********\"\n}");
    // A token in an answer that is not JSON, and one the API row does not hold.
    EXPECT_EQ(log.shown("access_token=tok-outro&x=1"), "access_token=********&x=1");
}

// The window lists rows without their request and answer and reads them for the row it shows:
// the same masked texts, and only for a row of the company's own APIs.
TEST_F(IntegrationLogTest, BodiesLeftOutOfAListAreReadForOneRowAsTheyWouldHaveBeen) {
    const IntegrationLog log(database.db(), 4);
    const auto full = log.exchanges({});
    ExchangeFilter bare;
    // The default reads the bodies, as the full list above relies on.
    bare.withBodies = false;
    auto rows = log.exchanges(bare);
    // Asserted because the loop below pairs the two lists by index.
    ASSERT_EQ(rows.size(), full.size());
    // At least one row must have a request; otherwise the comparisons below would hold between
    // empty strings and show nothing.
    const auto withRequest =
        std::find_if(full.begin(), full.end(), [](const auto& e) { return !e.request.empty(); });
    ASSERT_NE(withRequest, full.end());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // This flag tells a body that was not read from one that is empty.
        EXPECT_FALSE(rows[r].bodiesRead);
        EXPECT_EQ(rows[r].request + rows[r].answer, "");
        // Copied before the bodies are read, so that it is still bare when company 5's log is
        // asked for it.
        LoggedExchange foreign = rows[r];
        log.readBodies(rows[r]);
        EXPECT_EQ(rows[r].request, full[r].request);
        EXPECT_EQ(rows[r].answer, full[r].answer);
        // A row of another company's API is left as it was, without an error.
        IntegrationLog(database.db(), 5).readBodies(foreign);
        EXPECT_EQ(foreign.request + foreign.answer, "");
    }
}

TEST_F(IntegrationLogTest, RequestsAndAnswersAreShownIndentedWhenJson) {
    const IntegrationLog log(database.db(), 4);
    // The fields keep their order, nested lists are indented one step further, and accented
    // letters are not escaped.
    EXPECT_EQ(log.shown(R"({"success":false,"errors":["CNPJ inválido"]})"),
              "{\n  \"success\": false,\n  \"errors\": [\n    \"CNPJ inválido\"\n  ]\n}");
    // Text that is not JSON comes back unchanged.
    EXPECT_EQ(log.shown("https://x/rotas?a=1"), "https://x/rotas?a=1");
    // The same goes for JSON cut short, which must not raise an error since the user still has to
    // see it.
    EXPECT_EQ(log.shown("{truncado"), "{truncado");
}

TEST_F(IntegrationLogTest, TaxAnswersOfThePeriodWithTheReasonOfEachNotQueried) {
    // Three answers for order 4001: two on 10 March, five minutes apart, and one in February
    // outside the period. currval takes the number the preceding nextval gave, so each pair of
    // inserts must stay together and in this order.
    database.run(
        "INSERT INTO zenta_fin.ocorrencia_cliente (sequencial_ocorrencia_cliente, codigo_cliente,"
        " data, tipo_consulta) VALUES (nextval('zenta_fin.sq_ocorrencia_cliente'), 101,"
        " '2026-03-10 09:00', 'Z');\n"
        "INSERT INTO zenta_fin.consulta_cadastro_pedido VALUES"
        " (currval('zenta_fin.sq_ocorrencia_cliente'), 4001, 'NAO CONSULTADO',"
        " 'o servidor do eDoc não respondeu');\n"
        "INSERT INTO zenta_fin.ocorrencia_cliente (sequencial_ocorrencia_cliente, codigo_cliente,"
        " data, tipo_consulta) VALUES (nextval('zenta_fin.sq_ocorrencia_cliente'), 101,"
        " '2026-03-10 09:05', 'Z');\n"
        "INSERT INTO zenta_fin.consulta_cadastro_pedido VALUES"
        " (currval('zenta_fin.sq_ocorrencia_cliente'), 4001, 'HABILITADO', NULL);\n"
        "INSERT INTO zenta_fin.ocorrencia_cliente (sequencial_ocorrencia_cliente, codigo_cliente,"
        " data, tipo_consulta) VALUES (nextval('zenta_fin.sq_ocorrencia_cliente'), 101,"
        " '2026-02-10 09:05', 'Z');\n"
        "INSERT INTO zenta_fin.consulta_cadastro_pedido VALUES"
        " (currval('zenta_fin.sq_ocorrencia_cliente'), 4001, 'BLOQUEADO', NULL)");
    const IntegrationLog log(database.db(), 4);
    // As with the exchanges, the last day counts in full: the upper bound is midnight of the 10th,
    // yet the answers of 09:00 and 09:05 are expected.
    const auto answers =
        log.taxAnswers(DateTime::fromParts(2026, 3, 1), DateTime::fromParts(2026, 3, 10));
    ASSERT_EQ(answers.size(), 2u);
    // Newest first, so the answer of 09:05 precedes the one of 09:00 though it was inserted later.
    EXPECT_EQ(answers[0].situacao, "HABILITADO");
    EXPECT_EQ(answers[1].situacao, "NAO CONSULTADO");
    // The reason stored with the answer that was not queried comes back unchanged.
    EXPECT_EQ(answers[1].motivo, "o servidor do eDoc não respondeu");
    EXPECT_EQ(answers[1].pedido, 4001);
    // Same period, other company: the answers belong to an order of company 4.
    EXPECT_TRUE(IntegrationLog(database.db(), 5)
                    .taxAnswers(DateTime::fromParts(2026, 3, 1), DateTime::fromParts(2026, 3, 10))
                    .empty());
}

// ---- "Reenviar" through the Ravex stand-in ------------------------------------------------

class LineLog : public LogPort {
public:
    // Keeps the colour as a prefix, so a line's severity can be read from its text.
    void line(const std::string& text, LogColour colour) override {
        lines.push_back(std::string(logColourName(colour)) + ": " + text);
    }
    // Answers no to every question, so a test never waits for a user.
    bool confirm(const std::string&) override { return false; }
    std::vector<std::string> lines;
};

// Does not use the fixture log: the rows these tests read are written by a real refused send
// against the demo data, so the way failures are logged is tested together with the way they are
// read.
class ResendThroughStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        zenta::test::ravex::useFakeRavex(platforms, database);
        // Local and server time are set to the same moment, so which of the two a step reads makes
        // no difference. The health check at the end of the first test uses this clock as well.
        clock.setLocalNow(DateTime::fromParts(2026, 3, 10, 10, 0, 0));
        clock.setServerNow(DateTime::fromParts(2026, 3, 10, 10, 0, 0));
        // Done for both tests; the customer test takes one id away again afterwards.
        zenta::test::ravex::onlyTheOrderMissing(database);
    }
    // Sends order 4001 as the monitoring window would: mark the order, open the form for the
    // company, press the operation. It returns the outcome and leaves the log row behind for the
    // test to find.
    PressOutcome sendOrderOnce() {
        // Cleared first, so that 4001 is the one order selected whatever the table held.
        ClearInClause(database.db(), staging::kOrders);
        AddInClauseValue(database.db(), staging::kOrders, 4001);
        MonitoringForm form(MonitoringServices{database.db(), http, clock, settings, log});
        // Set before FormShow, so the form already knows its company when it is shown.
        form.vCodigoEmpresa = 4;
        form.FormShow();
        return form.press(Operation::EnviaPedido);
    }
    std::string text(const std::string& sql) { return database.db().scalar(sql).toString(); }

    // Declared first and so destroyed last, after the other members.
    zenta::test::HostDatabase database{zenta::test::HostDatabase::Content::Demo};
    fake::FakePlatforms platforms;
    CurlHttpClient http;
    SettableClock clock;
    Settings settings;
    LineLog log;
};

TEST_F(ResendThroughStandIn, ARefusedOrderSentAgainIsTakenAndItsRowDealtWith) {
    zenta::test::ravex::script(
        platforms,
        {zenta::test::ravex::answer("POST", "/pedidos", R"({"success":false,"message":"x"})")});
    // Everything below needs the row this refusal leaves, hence ASSERT.
    ASSERT_EQ(sendOrderOnce(), PressOutcome::Stopped);

    IntegrationLog integrations(database.db(), 4);
    ExchangeFilter awaiting;
    awaiting.onlyAwaiting = true;
    const auto rows = integrations.exchanges(awaiting);
    // A refused send leaves exactly one awaiting row, not one per step of the chain.
    ASSERT_EQ(rows.size(), 1u);
    const auto target = integrations.resendTarget(rows.front());
    ASSERT_TRUE(target);
    // The key was written by the send itself, so this shows that the logged key and its reader
    // agree.
    EXPECT_EQ(*target, (ResendTarget{Operation::EnviaPedido, 4001, "o pedido 4001"}));

    // Scripted anew before the resend, this time with an acceptance that carries the remote id.
    zenta::test::ravex::script(platforms, {zenta::test::ravex::ok("POST", "/pedidos", "PED-4001")});
    // Neither the company nor FormShow is set on this form, unlike in sendOrderOnce: resend() has
    // to work with a form fresh from its constructor.
    MonitoringForm form(MonitoringServices{database.db(), http, clock, settings, log});
    EXPECT_EQ(integrations.resend(rows.front(), *target, form), PressOutcome::Done);
    EXPECT_EQ(text("SELECT id_integracao_ravex FROM zenta_ven.pedido"
                   " WHERE sequencial_pedido = 4001"),
              "PED-4001");
    // The same filter that found the row now finds none: the successful resend dealt with the old
    // row and left no new one awaiting.
    EXPECT_TRUE(integrations.exchanges(awaiting).empty());
    EXPECT_EQ(integrations.health(clock.localNow(), {}).front().colour, HealthColour::Green);
}

TEST_F(ResendThroughStandIn, ARefusedCustomerRowNamesItsOrder) {
    // Without its remote id the customer has to be sent ahead of the order, which is the step
    // refused here.
    database.run("UPDATE zenta_fin.cliente SET id_integracao_ravex = NULL"
                 " WHERE codigo_cliente = 101");
    // Just the customer's request gets an answer; the chain is not expected to reach the order.
    zenta::test::ravex::script(
        platforms, {zenta::test::ravex::answer("POST", "/pontos-referencia",
                                               R"({"success":false,"message":"CNPJ"})")});
    EXPECT_NE(sendOrderOnce(), PressOutcome::Done);
    // The row of the customer's resource carries the order's number, 4001, and not the customer's,
    // 101. resendTargetOf relies on this when it turns such a row into an order to send again. The
    // 1 after the bar means it awaits attention.
    EXPECT_EQ(text("SELECT l.chave || '|' || l.resolve_integracao"
                   "  FROM zenta_mat.integracao_log l JOIN zenta_mat.integracao_recurso r"
                   "    ON r.id_integracao_recurso = l.id_integracao_recurso"
                   " WHERE r.nome_recurso = 'enviarPontoReferencia'"),
              "4001|1");
}

} // namespace
} // namespace zenta::monitoring::test
