// The Visilog route service client against the stand-in service: the request as it leaves (body
// and SOAPAction byte for byte), the authentication text, the success mark, faults and errors.

#include "host/core/curl_http.h"
#include "host/core/settings.h"
#include "host/core/ui.h"
#include "returns/core/visilog_routes.h"
#include "tests/support/table_cases.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace zenta {
namespace {

using fake::FakePlatforms;
using nlohmann::json;

// The SOAPAction is this namespace followed directly by the operation name, so the slash at the
// end is needed to give ".../rotas/getRotasPer".
const char* const kNamespace = "http://visilog.example/rotas/";

class VisilogService : public ::testing::Test {
protected:
    void SetUp() override {
        m_fake.start();
        m_settings.address = m_fake.baseUrl() + visilog::kServicePath;
        m_settings.targetNamespace = kNamespace;
    }

    void script(json answers, json extra = json::object()) {
        json section = {{"namespace", kNamespace}, {"answers", std::move(answers)}};
        section.update(extra);
        m_fake.loadScript({{"visilog", section}});
    }

    // consultaRotasVisilog with the parameters row in `m_row`.
    std::string consulta(DateTime from = DateTime::fromParts(2024, 3, 1),
                         DateTime to = DateTime::fromParts(2024, 3, 31)) {
        // The client is built anew for each call, so a test may change the address or the
        // namespace between two calls.
        VisilogRouteService service(m_client, m_settings);
        return consultaRotasVisilog(
            service,
            [this](std::string_view column) {
                // A column that is not in the map gives a null value, as when the parameters row
                // is missing. The client sends it as empty text.
                const auto found = m_row.find(std::string(column));
                return found == m_row.end() ? Value() : found->second;
            },
            from, to);
    }

    FakePlatforms m_fake;
    CurlHttpClient m_client;
    VisilogSettings m_settings;
    std::map<std::string, Value> m_row = {{"USUARIO_WS_VISILOG", "integracao"},
                                          {"SENHA_WS_VISILOG", "s3nha"}};
};

// Compares the whole request, since the service depends on its exact form: the quotes around the
// SOAPAction, the order of the parameters, the empty ones that are sent all the same, and the
// dates as dd/mm/yyyy.
TEST_F(VisilogService, RequestLeavesAsTheServiceDescribesIt) {
    script(json::array());
    // The password passes through two escapings, first JSON and then XML. The quote and the
    // backslash get a backslash each from the first, and <&> becomes &lt;&amp;&gt; in the second.
    // The other way round the service would read a different password.
    m_row["SENHA_WS_VISILOG"] = "a\"b\\c<&>";
    EXPECT_EQ(consulta(), "[]");
    const auto requests = m_fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx");
    EXPECT_EQ(request.header("SOAPAction"), "\"http://visilog.example/rotas/getRotasPer\"");
    EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
              "<soap:Body><getRotasPer xmlns=\"http://visilog.example/rotas/\">"
              "<SeacAut>[{\"AUT_CONTA\":212,\"AUT_LOCAL\":\"001\","
              "\"AUT_SENHA\":\"a\\\"b\\\\c&lt;&amp;&gt;\",\"AUT_USUARIO\":\"integracao\"}]"
              "</SeacAut><Lote></Lote><status></status><codRota></codRota>"
              "<dateI>01/03/2024</dateI><dateF>31/03/2024</dateF>"
              "</getRotasPer></soap:Body></soap:Envelope>");
}

// The authentication is an array with one object, its keys in a fixed order and without blanks.
// Credentials may hold anything, so they must be escaped and not pasted in.
TEST_F(VisilogService, AuthenticationTextKeepsItsFormWhateverTheCredentials) {
    struct Case {
        const char* name;
        std::int64_t conta;
        const char* local;
        const char* senha;
        const char* usuario;
        const char* text;
    };
    // The expected texts are raw strings, so the \t in them is a backslash and a letter, the JSON
    // escape. In the password column the same two characters are a real tab.
    const Case cases[] = {
        {"defaults", 212, "001", "segredo", "joao",
         R"([{"AUT_CONTA":212,"AUT_LOCAL":"001","AUT_SENHA":"segredo","AUT_USUARIO":"joao"}])"},
        {"empty user and password", 212, "001", "", "",
         R"([{"AUT_CONTA":212,"AUT_LOCAL":"001","AUT_SENHA":"","AUT_USUARIO":""}])"},
        {"quote and backslash stay valid JSON", 7, "002", "x\"y\\z", "o\"brien",
         R"([{"AUT_CONTA":7,"AUT_LOCAL":"002","AUT_SENHA":"x\"y\\z","AUT_USUARIO":"o\"brien"}])"},
        {"accents as UTF-8, control characters escaped", 212, "001", "ç\t", "José",
         R"([{"AUT_CONTA":212,"AUT_LOCAL":"001","AUT_SENHA":"ç\t","AUT_USUARIO":"José"}])"},
    };
    for (const auto& c : cases) {
        const std::string text = visilogAuthentication(c.conta, c.local, c.senha, c.usuario);
        EXPECT_EQ(text, c.text) << c.name;
        // Parsing the text again proves that the escaped credentials come back unchanged, which
        // the comparison of the text alone would not show.
        const json parsed = json::parse(text);
        EXPECT_EQ(parsed[0]["AUT_SENHA"], c.senha) << c.name;
        EXPECT_EQ(parsed[0]["AUT_USUARIO"], c.usuario) << c.name;
    }
}

// An answer that begins with T loses its first two characters, whatever the second one is, and the
// rest is the result. Any other text is returned whole, so an error text of the service reaches
// the caller as a result and not as an exception.
TEST_F(VisilogService, SuccessMarkIsTakenOffAndAnyOtherAnswerPassesWhole) {
    struct Case {
        const char* name;
        json answer;
        std::string result;
    };
    // The mark is counted in characters and not in bytes: in "Tç[]" the second character takes two
    // bytes in UTF-8, and cutting only two bytes would leave half of it before the brackets. A
    // lone "T" has nothing behind it and gives an empty text.
    const Case cases[] = {
        {"no routes", {{"routes", json::array()}}, "[]"},
        {"routes",
         {{"routes", json::array({{{"ROT_PLACA", "ABC1234"}}})}},
         R"([{"ROT_PLACA":"ABC1234"}])"},
        {"another mark character", {{"text", "T;[]"}}, "[]"},
        {"a mark of two bytes", {{"text", "Tç[]"}}, "[]"},
        {"the mark alone", {{"text", "T"}}, ""},
        {"error text of the service", {{"text", "Lote inexistente"}}, "Lote inexistente"},
        {"an empty array with blanks", {{"text", "T|[ ]"}}, "[ ]"},
        {"empty answer", {{"text", ""}}, ""},
    };
    for (const auto& c : cases) {
        script(json::array({c.answer}));
        EXPECT_EQ(consulta(), c.result) << c.name;
    }
}

TEST_F(VisilogService, CredentialsAreReadAtEachCall) {
    script(json::array(), {{"user", "integracao"}, {"password", "nova"}});
    EXPECT_EQ(consulta(), "Falha na autenticação");
    m_row["SENHA_WS_VISILOG"] = "nova";
    EXPECT_EQ(consulta(), "[]");
    // No parameters row: the call is still made, with empty credentials.
    m_row.clear();
    script(json::array(), {{"user", ""}, {"password", ""}});
    EXPECT_EQ(consulta(), "[]");
    // The success above shows that empty credentials were accepted, and the body shows that both
    // keys are still sent, with empty values.
    EXPECT_NE(m_fake.requests().back().body.find(R"("AUT_SENHA":"","AUT_USUARIO":"")"),
              std::string::npos);
}

// Account and local have defaults, while address and namespace stay empty until they are
// configured. The local is a text, so 007 must keep its zeros, whereas the account is a number.
TEST_F(VisilogService, SettingsGiveAccountLocalAddressAndNamespace) {
    const VisilogSettings defaults = VisilogSettings::from(Settings::parse(""));
    EXPECT_EQ(defaults.account, 212);
    EXPECT_EQ(defaults.local, "001");
    EXPECT_EQ(defaults.address, "");
    EXPECT_EQ(defaults.targetNamespace, "");

    m_settings = VisilogSettings::from(
        Settings::parse("[visilog]\naddress = " + m_fake.baseUrl() + visilog::kServicePath +
                        "\nnamespace = " + kNamespace + "\naccount = 999\nlocal = 007\n"));
    script(json::array(), {{"account", 999}, {"local", "007"}});
    EXPECT_EQ(consulta(), "[]");
    EXPECT_NE(m_fake.requests().back().body.find(R"([{"AUT_CONTA":999,"AUT_LOCAL":"007",)"),
              std::string::npos);
}

// The caller can tell the failures apart by type: SoapFault when the service answers with a fault,
// HttpError for a bad status or a failed connection, and UserError when the settings are
// incomplete.
TEST_F(VisilogService, FaultsAndFailuresReachTheCaller) {
    script(json::array({{{"fault", "Erro interno: tabela ROTAS bloqueada"}}}));
    // The message of the exception is the fault text alone, and the fault code is kept apart from
    // it.
    try {
        consulta();
        ADD_FAILURE() << "no fault";
    } catch (const SoapFault& fault) {
        EXPECT_STREQ(fault.what(), "Erro interno: tabela ROTAS bloqueada");
        EXPECT_EQ(fault.code(), "soap:Server");
    }

    // A failure status without a fault is a status error, whatever the body holds.
    script(json::array({{{"text", "T|[]"}, {"http_status", 503}}}));
    const std::string service = m_settings.address;
    for (auto [address, status] : {std::pair{service, 503}, std::pair{service + "x", 404}}) {
        m_settings.address = address;
        try {
            consulta();
            ADD_FAILURE() << "no error for " << status;
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpError::Kind::Status);
            EXPECT_EQ(error.status(), status);
        }
    }

    // Nothing listens: the message names the address, never the password.
    const int port = m_fake.port();
    m_fake.stop();
    m_settings.address = "http://127.0.0.1:" + std::to_string(port) + visilog::kServicePath;
    try {
        consulta();
        ADD_FAILURE() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(std::string(error.what()).find("s3nha"), std::string::npos);
    }

    // Either setting missing is enough for a UserError. The second pair has an address, so it
    // shows that an empty namespace is reported as such and not as a failed connection.
    for (auto [address, ns] : {std::pair{"", kNamespace}, std::pair{"http://x", ""}}) {
        m_settings.address = address;
        m_settings.targetNamespace = ns;
        EXPECT_THROW(consulta(), UserError) << address;
    }
}

// One row of the table: a response body and the text that must be read from it. A null result
// differs from an empty one: null demands an exception, while "" is a valid answer without text.
struct SoapAnswerCase {
    const char* name;
    const char* answer;
    const char* result; // null: a fault or an unreadable answer
};

class SoapAnswer : public testing::TestWithParam<SoapAnswerCase> {};

TEST_P(SoapAnswer, ResultTextOrFault) {
    const SoapAnswerCase& c = GetParam();
    if (c.result)
        EXPECT_EQ(soapResultText(c.answer), c.result);
    else
        EXPECT_ANY_THROW(soapResultText(c.answer));
}

// Elements are recognised by their local names, with any prefix or none. The result is the text of
// the first element inside the response element, collected through all its levels: a, b, c, d, e
// and f give "abcdef", and the g of the second element is left out. A response without a result
// element is empty text, but a missing body is an error.
INSTANTIATE_TEST_SUITE_P(
    Table, SoapAnswer,
    testing::ValuesIn(std::vector<SoapAnswerCase>{
        {"prefixes of the service's choice",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<r:getRotasPerResponse xmlns:r=\"urn:x\"><r:getRotasPerResult>T|[1]"
         "</r:getRotasPerResult></r:getRotasPerResponse></s:Body></s:Envelope>",
         "T|[1]"},
        {"text in CDATA and entities",
         "<Envelope><Body><R><X>&lt;a&gt;<![CDATA[&b]]></X></R></Body></Envelope>", "<a>&b"},
        {"text of nested elements in document order",
         "<Envelope><Body><R><X>a<Y>b<Z>c</Z><Z/>d</Y>e<Y>f</Y></X><X>g</X></R></Body></Envelope>",
         "abcdef"},
        {"no result element", "<Envelope><Body><R/></Body></Envelope>", ""},
        {"not XML", "Service Unavailable", nullptr},
        {"no body", "<Envelope/>", nullptr},
        {"a fault", "<Envelope><Body><Fault><faultcode>c</faultcode></Fault></Body></Envelope>",
         nullptr},
    }),
    test::RowName());

// The stand-in refuses what the real service would not understand, so that a client that
// drifts from the contract fails its tests.
TEST_F(VisilogService, StandInRefusesRequestsOffTheContract) {
    script(json::array());
    // A well-formed authentication and the envelope around it. Each case below departs from them
    // in one point only, so the fault it gets can be traced to that point.
    const std::string seacAut =
        R"([{"AUT_CONTA":212,"AUT_LOCAL":"001","AUT_SENHA":"s","AUT_USUARIO":"u"}])";
    const std::string valid =
        getRotasPerEnvelope(kNamespace, seacAut, "", "", "", "01/03/2024", "31/03/2024");
    struct Case {
        const char* name;
        std::string action;
        std::string body;
        const char* fault;
    };
    const Case cases[] = {
        {"another operation", std::string("\"") + kNamespace + "getRotas\"", valid,
         "Server did not recognize the value of HTTP Header SOAPAction"},
        {"action without quotes", std::string(kNamespace) + "getRotasPer", valid,
         "Server did not recognize the value of HTTP Header SOAPAction"},
        {"another namespace", "",
         getRotasPerEnvelope("urn:outro", seacAut, "", "", "", "01/03/2024", "31/03/2024"),
         "The body does not hold one getRotasPer element"},
        {"blanks in the authentication", "",
         getRotasPerEnvelope(kNamespace,
                             R"([{"AUT_CONTA": 212,"AUT_LOCAL":"001",)"
                             R"("AUT_SENHA":"s","AUT_USUARIO":"u"}])",
                             "", "", "", "01/03/2024", "31/03/2024"),
         "SeacAut is not written without blanks."},
        {"keys out of order", "",
         getRotasPerEnvelope(kNamespace,
                             R"([{"AUT_LOCAL":"001","AUT_CONTA":212,)"
                             R"("AUT_SENHA":"s","AUT_USUARIO":"u"}])",
                             "", "", "", "01/03/2024", "31/03/2024"),
         "SeacAut keys are not"},
        {"date in another format", "",
         getRotasPerEnvelope(kNamespace, seacAut, "", "", "", "2024-03-01", "31/03/2024"),
         "dateI is not a dd/mm/yyyy date"},
        {"a parameter missing", "", std::string(valid).replace(valid.find("<Lote></Lote>"), 13, ""),
         "Parameter Lote is missing or out of order."},
    };
    for (const auto& c : cases) {
        // The request is put together by hand, because the route client would write the header and
        // the authentication correctly and could not produce these cases.
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = m_settings.address;
        request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                           {"SOAPAction", c.action.empty()
                                              ? std::string("\"") + kNamespace + "getRotasPer\""
                                              : c.action}};
        request.body = c.body;
        const HttpResponse response = m_client.send(request);
        EXPECT_EQ(response.status, 500) << c.name;
        try {
            soapResultText(response.body);
            ADD_FAILURE() << c.name << ": no fault";
        } catch (const SoapFault& fault) {
            EXPECT_EQ(fault.code(), "soap:Client") << c.name;
            // Only a part of the fault text is given in the table, hence the search instead of a
            // comparison.
            EXPECT_NE(std::string(fault.what()).find(c.fault), std::string::npos)
                << c.name << ": " << fault.what();
        }
    }
    EXPECT_EQ(m_fake.requests().size(), std::size(cases));
}

} // namespace
} // namespace zenta
