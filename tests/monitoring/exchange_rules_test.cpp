// The rules of the monitoring exchanges that need neither database nor server: the field
// search over answers (deep ones too, and hostile ones that every reader refuses), the log row's
// outcome and words, the login requests and token answers, the masking of secrets, and PathFind's
// bodies, addresses and release answers.

#include "host/core/bounded_json.h"
#include "host/core/curl_http.h"
#include "monitoring/core/exchange.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"
#include "monitoring/core/pathfind_trip.h"
#include "monitoring/core/ravex_exchange.h"
#include "monitoring/core/trafegus_trip.h"
#include "tests/support/hostile_json.h"

#include <gtest/gtest.h>

namespace zenta::monitoring {
namespace {

// Checks the pure rules behind the exchanges with literal inputs and expected results, mostly as
// tables whose rows carry the name shown for the test. The field search comes first, on small
// answers and then on deeply nested ones, and answers nested past the parser's limit are given to
// the readers that build on it. After that come the outcome a log row gets from status and body,
// the cutting and masking of logged text, the login requests, token lifetime, and the bodies and
// addresses of PathFind. The tests share no state, so their order does not matter.
struct FieldCase {
    const char* name;
    const char* json;
    const char* field;
    const char* expected;
};

class FieldSearch : public ::testing::TestWithParam<FieldCase> {};

// An expected "" covers both a field that is absent and a search that was ended early, as the
// caller gets the same result for the two.
TEST_P(FieldSearch, FindsTheFirstScalarFieldDepthFirst) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(getCamposJsonString(c.json, c.field), c.expected);
}

// The surprising rows are those where the search stops. An empty array, or one starting with a
// scalar, ends it completely, so {"data": [], "id": "7"} gives "" for id. An empty or null match
// ends just the object it is in: after a.id is "", the skipped x is not entered, but the outer id
// is still found. A character outside ASCII becomes one question mark, whatever its length in
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Answers, FieldSearch,
    ::testing::Values(
        FieldCase{"BooleanTrue", R"({"success": true, "data": "123"})", "success", "true"},
        FieldCase{"BooleanFalse", R"({"success": false})", "success", "false"},
        FieldCase{"StringData", R"({"success": true, "data": "123"})", "data", "123"},
        FieldCase{"NumberAsJsonText", R"({"data": 123})", "data", "123"},
        FieldCase{"Absent", R"({"success": true, "data": "123"})", "id", ""},
        FieldCase{"NotJson", "Internal Server Error", "status", ""},
        FieldCase{"NotAnObject", R"(["status"])", "status", ""},
        FieldCase{"EmptyArrayBefore", R"({"data": [], "id": "7"})", "id", ""},
        FieldCase{"ArrayOfScalarsBefore", R"({"data": [1, 2], "id": "7"})", "id", ""},
        FieldCase{"NestedObject", R"({"data": {"veiculo": {"id": "V1"}}})", "id", "V1"},
        FieldCase{"FirstElementOfArray", R"({"data": [{"id": "A"}, {"id": "B"}]})", "id", "A"},
        FieldCase{"OnlyFirstElementSearched", R"({"data": [{"x": 1}, {"id": "B"}]})", "id", ""},
        FieldCase{"DepthBeforeLaterSibling", R"({"a": {"id": "inner"}, "id": "outer"})", "id",
                  "inner"},
        FieldCase{"ObjectValueNeverReturned", R"({"id": {"code": "1"}})", "id", ""},
        FieldCase{"NameAnyCaseAndTrimmed", R"({" Status ": "DONE"})", "status", "DONE"},
        FieldCase{"EmptyMatchEndsOnlyItsObject",
                  R"({"a": {"id": "", "x": {"id": "skipped"}}, "id": "next"})", "id", "next"},
        FieldCase{"EmptyMatchAtTopLevelEnds", R"({"id": "", "b": {"id": "later"}})", "id", ""},
        FieldCase{"NonAsciiBecomesQuestionMark", R"({"nome": "São João"})", "nome", "S?o Jo?o"},
        FieldCase{"NullMatchIsEmpty", R"({"a": {"id": null}, "id": "x"})", "id", "x"}),
    [](const auto& row) { return std::string(row.param.name); });

using zenta::test::kHostileDepth;
using zenta::test::nested;
using zenta::test::nestedArrays;
using zenta::test::nestedObjects;

// The text is obtained by calling json(), so a row can hold either ready text or a function that
// builds a huge one when its test runs.
struct DeepFieldCase {
    const char* name;
    zenta::test::RowText json;
    const char* expected;
};

class FieldSearchAtDepth : public ::testing::TestWithParam<DeepFieldCase> {};

// The same rules hundreds of levels down, where the walk keeps its own stack of open objects.
TEST_P(FieldSearchAtDepth, KeepsTheRulesWhereverTheFieldLies) {
    const DeepFieldCase& c = GetParam();
    EXPECT_EQ(getCamposJsonString(c.json(), "id"), c.expected);
}

// The innermost object counts towards the limit: kJsonMaxDepth - 1 objects around {"id":"deep"}
// are still read, and one more makes the whole answer unreadable. In HostileFirstElements each
// repeated piece opens an object and an array, two levels, hence the halved count. The other rows
// repeat the stopping rules of the shallow table far from the top, where returning to the right
// outer object is the difficult part.
INSTANTIATE_TEST_SUITE_P(
    Answers, FieldSearchAtDepth,
    ::testing::Values(
        DeepFieldCase{"MatchAtTheDepthLimit", nestedObjects(kJsonMaxDepth - 1, R"({"id":"deep"})"),
                      "deep"},
        DeepFieldCase{"MatchOnePastTheDepthLimit", nestedObjects(kJsonMaxDepth, R"({"id":"deep"})"),
                      ""},
        DeepFieldCase{"NonEmptyMatchEndsTheWholeSearch",
                      R"({"n":)" + nestedObjects(200, R"({"id":"deep"})") + R"(,"id":"top"})",
                      "deep"},
        DeepFieldCase{"MatchBelowAnEmptyMatchIsSkipped",
                      R"({"n":)" + nestedObjects(200, R"({"id":"","x":{"id":"skipped"}})") +
                          R"(,"id":"next"})",
                      "next"},
        // The empty match ends its own object; the hundred objects around it end with no pair
        // left, and the object holding them all goes on to its next pair.
        DeepFieldCase{"EmptyMatchEndsOnlyItsObject",
                      nestedObjects(100, R"({"n":)" + nestedObjects(100, R"({"id":""})") +
                                             R"(,"id":"inner"})"),
                      "inner"},
        DeepFieldCase{"EarlierPairSearchedBeforeAnEmptyMatch",
                      nestedObjects(200, R"({"x":{"id":"below"},"id":""})"), "below"},
        DeepFieldCase{"NullMatchEndsItsObjectToo",
                      nestedObjects(200, R"({"id":null,"x":{"id":"hidden"}})"), ""},
        DeepFieldCase{"FirstElementsAllTheWayDown", nested(R"({"d":[)", 120, R"({"id":"x"})", "]}"),
                      "x"},
        DeepFieldCase{"LaterElementsAreNeverSearched",
                      nested(R"({"d":[)", 100, R"({"x":1},{"id":"second"})", "]}"), ""},
        DeepFieldCase{
            "EmptyArrayDeepEndsTheWholeSearch",
            R"({"n":)" + nestedObjects(150, R"({"e":[],"id":"same"})") + R"(,"id":"top"})", ""},
        DeepFieldCase{
            "ScalarFirstElementDeepEndsTheWholeSearch",
            R"({"n":)" + nestedObjects(150, R"({"e":[1,{"id":"x"}]})") + R"(,"id":"top"})", ""},
        DeepFieldCase{"MatchBeforeADeepEmptyArrayStands",
                      R"({"id":"first","n":)" + nestedObjects(150, R"({"e":[]})") + "}", "first"},
        DeepFieldCase{"NonAsciiDeep", nestedObjects(200, R"({"ID":"São"})"), "S?o"},
        DeepFieldCase{"HostileObjects",
                      [] { return nestedObjects(kHostileDepth, R"({"id":"x"})"); }, ""},
        DeepFieldCase{"HostileArrays",
                      [] { return R"({"id":"x","d":)" + nestedArrays(kHostileDepth) + "}"; }, ""},
        DeepFieldCase{"HostileFirstElements",
                      [] { return nested(R"({"d":[)", kHostileDepth / 2, R"({"id":"x"})", "]}"); },
                      ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The answer is a function for the same reason as above: the text is built when the row runs and
// not kept for the whole program.
struct HostileCase {
    const char* name;
    zenta::test::RowText answer;
};

class HostileAnswer : public ::testing::TestWithParam<HostileCase> {};

// Every field a reader looks for stands at the top of the answer, ahead of the deep part: the
// answer is refused whole, as one that does not parse.
TEST_P(HostileAnswer, EveryReaderTakesItAsAnAnswerThatDoesNotParse) {
    const std::string answer = GetParam().answer();
    // These names all stand in kEveryField, so an empty result can only come from the refusal of
    // the answer, not from a field that is missing.
    for (const char* field : {"success", "id", "data", "codigo", "status", "error"})
        EXPECT_EQ(getCamposJsonString(answer, field), "") << field;
    EXPECT_EQ(tokenFromAnswer(Platform::Ravex, answer), std::nullopt);
    EXPECT_EQ(tokenFromAnswer(Platform::PathFind, answer), std::nullopt);
    EXPECT_FALSE(trafegus::readInsertionAnswer(answer, "codigo_veiculo").has_value());
    // An answer that cannot be read counts as Missing and not as Other, which is kept for a status
    // that was read but is not the one wanted.
    EXPECT_EQ(pathfind::releaseStatus(answer, "DONE"), pathfind::ReleaseStatus::Missing);
    // Status 200 is not enough for success: the body has to be readable as well.
    EXPECT_FALSE(ravex::succeeded(Exchange{"", 200, true, answer}));
}

// Ends on purpose after "data": with the object still open. Whoever uses it appends a value and
// the closing brace; the cut-short case below leaves the brace out.
const std::string kEveryField =
    R"({"success":true,"id":"7","codigo":"9","codigo_veiculo":"9","status":"DONE",)"
    R"("token":"t","access_token":"t","error":["e"],"data":)";

INSTANTIATE_TEST_SUITE_P(
    Answers, HostileAnswer,
    ::testing::Values(
        HostileCase{"TwentyThousandObjects",
                    [] { return kEveryField + nestedObjects(20000) + "}"; }},
        HostileCase{"DeepObjects", [] { return kEveryField + nestedObjects(kHostileDepth) + "}"; }},
        HostileCase{"DeepArrays", [] { return kEveryField + nestedArrays(kHostileDepth) + "}"; }},
        HostileCase{"DeepFirstElements",
                    [] {
                        // Each repeated piece opens an array and an object, so half of
                        // kHostileDepth repetitions reach the full depth.
                        return kEveryField + nested(R"([{"data":)", kHostileDepth / 2, "1", "}]") +
                               "}";
                    }},
        HostileCase{"DeepAndCutShort",
                    [] { return kEveryField + std::string(kHostileDepth, '['); }}),
    [](const auto& row) { return std::string(row.param.name); });

// The same fields with the nesting at the limit: the readers find them.
TEST(HostileAnswer, SameFieldsAtTheLimitAreRead) {
    // The object opened by kEveryField is the first level, so kJsonMaxDepth - 1 arrays inside it
    // land exactly on the limit. This guards the refusals above: they must come from the depth and
    // not from the fields.
    const std::string answer = kEveryField + nestedArrays(kJsonMaxDepth - 1) + "}";
    EXPECT_EQ(getCamposJsonString(answer, "codigo"), "9");
    EXPECT_EQ(tokenFromAnswer(Platform::Ravex, answer), "t");
    EXPECT_EQ(tokenFromAnswer(Platform::PathFind, answer), "t");
    // value() throws when nothing was read, which fails the test. A code is returned although the
    // answer also has a filled error list.
    EXPECT_EQ(trafegus::readInsertionAnswer(answer, "codigo_veiculo").value().code, "9");
    EXPECT_EQ(pathfind::releaseStatus(answer, "DONE"), pathfind::ReleaseStatus::Reached);
    // The error list in the same answer does not outweigh "success":true for this reader.
    EXPECT_TRUE(ravex::succeeded(Exchange{"", 200, true, answer}));
}

// The expected words and flag of a log row. A flag of 1 means that the row awaits attention, 0
// that it needs none.
struct StatusCase {
    const char* name;
    int status;
    const char* situacao;
    int resolve;
};

class StatusOutcome : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusOutcome, FollowsTheStatusTable) {
    const StatusCase& c = GetParam();
    // The extra parentheses are needed because the comma inside the braces would otherwise split
    // the macro's arguments.
    EXPECT_EQ(outcomeOfStatus(c.status), (Outcome{c.situacao, c.resolve}));
}

// The codes sit on both sides of each boundary: 199 and 200, 299 and 300, 414 and 415, 499 and
// 500, 511 and 512, 998 and 999. Codes between the known ranges get the unknown outcome and are
// flagged too, so a strange status is not taken for a success.
INSTANTIATE_TEST_SUITE_P(
    Codes, StatusOutcome,
    ::testing::Values(StatusCase{"S199", 199, "ERRO DESCONHECIDO", 1},
                      StatusCase{"S200", 200, "Integração Concluida", 0},
                      StatusCase{"S299", 299, "Integração Concluida", 0},
                      StatusCase{"S300", 300, "Integração Pendente (Cliente)", 1},
                      StatusCase{"S414", 414, "Integração Pendente (Cliente)", 1},
                      StatusCase{"S415", 415, "ERRO DESCONHECIDO", 1},
                      StatusCase{"S499", 499, "ERRO DESCONHECIDO", 1},
                      StatusCase{"S500", 500, "Integração Pendente (Servidor)", 1},
                      StatusCase{"S511", 511, "Integração Pendente (Servidor)", 1},
                      StatusCase{"S512", 512, "ERRO DESCONHECIDO", 1},
                      StatusCase{"S998", 998, "ERRO DESCONHECIDO", 1},
                      StatusCase{"S999", 999, "Integração Pendente (Falha)", 1},
                      StatusCase{"S0", 0, "ERRO DESCONHECIDO", 1}),
    [](const auto& row) { return std::string(row.param.name); });

// The answer is a std::string, unlike the other texts, because one row builds it from a hundred
// thousand brackets.
struct AnswerCase {
    const char* name;
    int status;
    std::string answer;
    const char* situacao;
    int resolve;
};

class AnswerOutcome : public ::testing::TestWithParam<AnswerCase> {};

// The body can turn a success status into a refusal, but it does not alter an outcome that is
// already an error.
TEST_P(AnswerOutcome, ARefusalInA2xxNeedsAttention) {
    const AnswerCase& c = GetParam();
    EXPECT_EQ(outcomeOf(c.status, c.answer), (Outcome{c.situacao, c.resolve}));
}

// Success false, a filled error list or an error text at the top of the answer flags the row. An
// empty list does not, nor does a success field inside data, which belongs to something else. A
// body that cannot be read leaves the outcome to the status, so "OK" with 200 is concluded. A 500
// keeps its server outcome even when its body says success false.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerOutcome,
    ::testing::Values(
        AnswerCase{"SuccessTrue", 200, R"({"success":true,"data":"1"})", "Integração Concluida", 0},
        AnswerCase{"SuccessFalse", 200, R"({"success":false,"message":"x"})",
                   "Integração Pendente (Cliente)", 1},
        AnswerCase{"ErrorList", 201, R"({"error":["placa inválida"]})",
                   "Integração Pendente (Cliente)", 1},
        AnswerCase{"EmptyErrorList", 200, R"({"codigo":"7","error":[]})", "Integração Concluida",
                   0},
        AnswerCase{"ErrorsText", 200, R"({"Errors":"negado"})", "Integração Pendente (Cliente)", 1},
        AnswerCase{"NestedSuccessFalseIsNotTheAnswers", 200, R"({"data":{"success":false}})",
                   "Integração Concluida", 0},
        AnswerCase{"NotJson", 200, "OK", "Integração Concluida", 0},
        AnswerCase{"TooDeepIsNotRead", 200, std::string(100000, '['), "Integração Concluida", 0},
        AnswerCase{"ServerErrorStays", 500, R"({"success":false})",
                   "Integração Pendente (Servidor)", 1}),
    [](const auto& row) { return std::string(row.param.name); });

// The limit counts bytes and is inclusive: three bytes pass a limit of 3 untouched, a fourth
// causes the cut. The number in the mark is the size before cutting, and the mark itself is not
// counted in the limit. In the last case the text has 1 + 2 + 1 = 4 bytes.
TEST(LogText, CutOnACharacterBoundaryAndMarkedWithItsSize) {
    EXPECT_EQ(cutForLog("abc", 3), "abc");
    EXPECT_EQ(cutForLog("abcd", 3), "abc... [cortado: 4 bytes no total]");
    // "é" is two bytes: a cut between them keeps neither.
    EXPECT_EQ(cutForLog("aéz", 2), "a... [cortado: 4 bytes no total]");
}

TEST(LogText, TokensOfALoginAnswerAlsoWhenItDoesNotParse) {
    // The object is cut off after a comma, so no parser would accept it; the token must still be
    // found, or it would reach the log unmasked.
    EXPECT_EQ(tokensInAnswer(R"({"access_token" : "t1", "expires_in":)"),
              std::vector<std::string>{"t1"});
    // The escape is returned as it stands in the answer, backslash included, because that is the
    // form to look for when masking the same text.
    EXPECT_EQ(tokensInAnswer(R"({"token":"t\"2"})"), std::vector<std::string>{"t\\\"2"});
    // In a form-encoded answer the value ends at the ampersand.
    EXPECT_EQ(tokensInAnswer("access_token=t3&token_type=bearer"), std::vector<std::string>{"t3"});
    // The word "token" alone, without a value after it, yields nothing.
    EXPECT_EQ(tokensInAnswer("<html>no token</html>"), std::vector<std::string>{});
}

// The number picks the word added to the description, from 0 for INCLUSÃO to 4 for PATCH, with a
// space between the two.
TEST(LogDescription, CarriesTheOperationWord) {
    EXPECT_EQ(describeExchange("Atualização Token", 0), "Atualização Token INCLUSÃO");
    EXPECT_EQ(describeExchange("x", 1), "x ALTERAÇÃO");
    EXPECT_EQ(describeExchange("x", 2), "x CONSULTA");
    EXPECT_EQ(describeExchange("x", 3), "x EXCLUSÃO");
    EXPECT_EQ(describeExchange("x", 4), "x PATCH");
    EXPECT_EQ(describeExchange("", 0), "INCLUSÃO");
}

// The quote in the operator and the space in the user are there to make each login escape them in
// its own format; the password is left to the test.
IntegrationResource credentials(std::string password) {
    IntegrationResource resource;
    resource.operador = "OP\"1";
    resource.usuario = "zenta user";
    resource.senha = std::move(password);
    return resource;
}

TEST(Login, PathFindSendsJsonInOrderAndRecordsTheMaskedPassword) {
    const LoginRequest login = loginRequest(Platform::PathFind, credentials("s3\"cr&t"));
    // The text is compared whole, so field order matters. JSON escapes the quote, while the
    // ampersand in the password stays as it is.
    EXPECT_EQ(login.body, R"({"operationCode":"OP\"1","userCode":"zenta user","uuid":"s3\"cr&t"})");
    EXPECT_EQ(login.contentType, "application/json");
    // The mask has eight asterisks although the password has seven characters, so its length does
    // not show. Operator and user stay readable.
    EXPECT_EQ(login.recorded,
              R"({"operationCode":"OP\"1","userCode":"zenta user","uuid":"********"})");
}

TEST(Login, RavexSendsEachValuePercentEncodedAndRecordsAnEmptyObject) {
    const LoginRequest login = loginRequest(Platform::Ravex, credentials("a&b=c+d %"));
    // Unencoded, the & would end the password early, and a form reader would take + for a space.
    // So & becomes %26, = %3D, + %2B, the space %20 and % itself %25. The operator is not part of
    // this login.
    EXPECT_EQ(login.body, "password=a%26b%3Dc%2Bd%20%25&username=zenta%20user&grant_type=password");
    EXPECT_EQ(login.contentType, "application/x-www-form-urlencoded");
    // The log row for this login gets an empty object, so not even the user name is recorded.
    EXPECT_EQ(login.recorded, "{}");
}

// Each platform's token is read from its own field, and the other platform's name for it is not
// accepted as a substitute.
TEST(Login, TokenFieldsPerPlatform) {
    EXPECT_EQ(tokenFromAnswer(Platform::PathFind, R"({"token":"abc"})"), "abc");
    EXPECT_EQ(tokenFromAnswer(Platform::PathFind, R"({"access_token":"abc"})"), std::nullopt);
    EXPECT_EQ(tokenFromAnswer(Platform::Ravex, R"({"access_token":"xyz","expires_in":1})"), "xyz");
    EXPECT_EQ(tokenFromAnswer(Platform::Ravex, R"({"token":"xyz"})"), std::nullopt);
    EXPECT_EQ(tokenFromAnswer(Platform::PathFind, "<html>"), std::nullopt);
    // A token has to be a JSON string. The general field search would return a number as text, so
    // this reader is stricter.
    EXPECT_EQ(tokenFromAnswer(Platform::PathFind, R"({"token":42})"), std::nullopt);
}

TEST(Secrets, MaskedAsTheyStandAndAsJsonWritesThem) {
    // The same secret appears twice, once with a bare quote and once with the quote escaped for
    // JSON, and both must go.
    EXPECT_EQ(maskSecrets(R"(senha a"b e {"uuid":"a\"b"})", {"a\"b", ""}),
              R"(senha ******** e {"uuid":"********"})");
    EXPECT_EQ(maskSecrets("nada", {}), "nada");
}

// A log that drops its lines and declines what it is asked, for building an ExchangePath with no
// form behind it.
class SilentLog : public LogPort {
public:
    void line(const std::string&, LogColour) override {}
    bool confirm(const std::string&) override { return false; }
};

TEST(Secrets, MaskedInEveryFormAnAnswerCanEchoThem) {
    Database db;
    CurlHttpClient http;
    SettableClock clock;
    Settings settings;
    SilentLog log;
    ExchangePath path({db, http, clock, settings, log});
    // User and password are registered together because HTTP Basic encodes them as one text,
    // user:password, which cannot be found by looking for the password alone.
    path.addCredentials("zenta", "p@ss word/é\"");
    // Using a token also registers it as a secret: the last word of the echoed text is masked
    // without a separate addSecret call.
    path.useToken("tok.123", false);
    const std::string echoed = "raw p@ss word/é\" json p@ss word/é\\\" ascii p@ss word/\\u00e9\\\" "
                               "url p%40ss%20word%2F%C3%A9%22 lower p%40ss%20word%2f%c3%a9%22 "
                               "form p%40ss+word%2F%C3%A9%22 basic emVudGE6cEBzcyB3b3JkL8OpIg== "
                               "bearer tok.123";
    EXPECT_EQ(path.mask(echoed), "raw ******** json ******** ascii ******** url ******** lower "
                                 "******** form ******** basic ******** bearer ********");
    // The path below is built after the setting is stored, so the limit of 20 bytes applies to it.
    settings.set("monitoring", "log_answer_bytes", "20");
    ExchangePath limited({db, http, clock, settings, log});
    limited.addSecret("tok.123");
    // Masking comes before cutting. The masked text has 13 bytes up to the x's and 30 after, 43 in
    // total, and the limit of 20 keeps seven of them. Cut first, a secret lying across the limit
    // would leave its beginning in the log, where the mask no longer recognises it.
    EXPECT_EQ(limited.forLog("a tok.123 b " + std::string(30, 'x')),
              "a ******** b xxxxxxx... [cortado: 43 bytes no total]");
}

TEST(Tokens, ReusedUpToExactlyOneHundredTwentyMinutes) {
    const DateTime pointer = DateTime::fromParts(2026, 3, 10, 8, 0, 0);
    // The second field is the last moment of use: 08:00:00 plus 120 minutes gives 10:00:00, which
    // is still accepted, while 10:00:01 is not.
    const CachedToken cached{"tok", pointer.addSeconds(120 * 60)};
    EXPECT_TRUE(tokenReusable(cached, pointer.addSeconds(120 * 60)));
    EXPECT_FALSE(tokenReusable(cached, pointer.addSeconds(120 * 60 + 1)));
    // Both parts are needed: a token without a moment, or a moment without a token, leads to a new
    // login.
    EXPECT_FALSE(tokenReusable({"tok", std::nullopt}, pointer));
    EXPECT_FALSE(tokenReusable({std::nullopt, pointer}, pointer));
}

TEST(PathFindRules, ConfirmationBodyTakesTheFirstRouteAndEveryPoi) {
    // The input is one pair of route and point per row. The route comes from the first pair, yet
    // the point of the R2 pair is listed under R1 as well, so callers should pass the rows of one
    // route. The body is an array holding a single object.
    EXPECT_EQ(pathfind::confirmacaoCarregamentoBody({{"R1", "P1"}, {"R1", "P2"}, {"R2", "P\"3"}}),
              R"([{"idRoute":"R1","pois":["P1","P2","P\"3"]}])");
}

TEST(PathFindRules, RouteIdIsPercentEncodedInTheAddress) {
    // The id replaces the :idRoute marker as a single path segment. With / written as %2F and ? as
    // %3F, an id cannot add segments, climb with ".." or start a query.
    EXPECT_EQ(pathfind::routeAddress("http://h/rotas/:idRoute/liberar", "R 1/../x?y"),
              "http://h/rotas/R%201%2F..%2Fx%3Fy/liberar");
}

// The caller names the status it waits for, DONE for a release and REVERTED for a cancellation.
// Another status means keep waiting or fail, as the caller decides; no status, or text that is not
// JSON, is Missing.
TEST(PathFindRules, ReleaseStatusOfAnAnswer) {
    using pathfind::ReleaseStatus;
    EXPECT_EQ(pathfind::releaseStatus(R"({"status":"DONE"})", "DONE"), ReleaseStatus::Reached);
    EXPECT_EQ(pathfind::releaseStatus(R"({"status":"PROCESSING"})", "DONE"), ReleaseStatus::Other);
    EXPECT_EQ(pathfind::releaseStatus(R"({"id":"x"})", "DONE"), ReleaseStatus::Missing);
    EXPECT_EQ(pathfind::releaseStatus("erro", "REVERTED"), ReleaseStatus::Missing);
}

} // namespace
} // namespace zenta::monitoring
