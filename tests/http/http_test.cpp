#include "host/core/curl_http.h"
#include "host/core/settings.h"
#include "tests/support/table_cases.h"
#include "tests/support/temp_dir.h"
#include "tools/fake-platforms/fake_platforms.h"
#include "tools/fake-platforms/services/edocmanager.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace zenta {
namespace {

using fake::FakePlatforms;
using std::chrono::milliseconds;

struct Case {
    const char* name;
    const char* input;
    const char* expected;
};

TEST(PercentEncode, OnlyUnreservedCharactersStayAsTheyAre) {
    const Case cases[] = {
        {"plain", "AZaz09-._~", "AZaz09-._~"},
        {"cnpj with slash", "12.345.678/0001-95", "12.345.678%2F0001-95"},
        {"query structure", "a b&c=d?e#f", "a%20b%26c%3Dd%3Fe%23f"},
        {"percent and plus", "100%+", "100%25%2B"},
        {"utf8 bytes", "São", "S%C3%A3o"},
        {"line break", "x\r\ny", "x%0D%0Ay"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncode(c.input), c.expected) << c.name;
    EXPECT_EQ(queryString({{"grupo", "G 1"}, {"cnpj", "1/2"}, {"x&y", ""}}),
              "grupo=G%201&cnpj=1%2F2&x%26y=");
}

TEST(UrlWithoutCredentials, DropsTheUserInformationAndTheQueryValues) {
    const Case cases[] = {
        {"user and password", "http://user:secret@host:8080/a?b=c", "http://host:8080/a?b=***"},
        {"user only", "https://user@host/a", "https://host/a"},
        {"at sign in the path", "http://host/a@b?c=@", "http://host/a@b?c=***"},
        {"at sign in the query", "http://host?mail=a@b", "http://host?mail=***"},
        {"no credentials", "http://host:1", "http://host:1"},
        {"no scheme", "u:p@host/x", "host/x"},
        {"token in the query", "https://host/api?token=abc&x=1#part",
         "https://host/api?token=***&x=***#part"},
        {"bare and empty parameters", "http://host/?secret&&e=", "http://host/?***&&e=***"},
        {"empty query", "http://host/a?", "http://host/a?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlWithoutCredentials(c.input), c.expected) << c.name;
}

TEST(HttpSettingsTest, LimitsAndAuthoritiesComeFromTheHttpSection) {
    const HttpSettings defaults = HttpSettings::from(Settings{});
    EXPECT_EQ(defaults.connectTimeout, milliseconds(30000));
    EXPECT_EQ(defaults.readTimeout, milliseconds(30000));
    EXPECT_EQ(defaults.totalTimeout, milliseconds(120000));
    EXPECT_EQ(defaults.lowSpeedBytes, 10u);
    EXPECT_EQ(defaults.lowSpeedTime, milliseconds(30000));
    EXPECT_EQ(defaults.maxAnswerBytes, 4u * 1024 * 1024);
    EXPECT_EQ(defaults.caFile, "");
    const HttpSettings set = HttpSettings::from(
        Settings::parse("[http]\nconnect_timeout_seconds = 5\ntimeout_seconds = 7\n"
                        "total_timeout_seconds = 60\nlow_speed_bytes_per_second = 100\n"
                        "low_speed_seconds = 20\nmax_answer_bytes = 65536\n"
                        "ca_file = /etc/ca.pem\n"));
    EXPECT_EQ(set.connectTimeout, milliseconds(5000));
    EXPECT_EQ(set.readTimeout, milliseconds(7000));
    EXPECT_EQ(set.totalTimeout, milliseconds(60000));
    EXPECT_EQ(set.lowSpeedBytes, 100u);
    EXPECT_EQ(set.lowSpeedTime, milliseconds(20000));
    EXPECT_EQ(set.maxAnswerBytes, 65536u);
    EXPECT_EQ(set.caFile, "/etc/ca.pem");
    // A limit of zero, below zero or not a number would lift the bound: the default stays.
    const HttpSettings odd = HttpSettings::from(
        Settings::parse("[http]\ntotal_timeout_seconds = 0\nlow_speed_bytes_per_second = -1\n"
                        "max_answer_bytes = muito\n"));
    EXPECT_EQ(odd.totalTimeout, milliseconds(120000));
    EXPECT_EQ(odd.lowSpeedBytes, 10u);
    EXPECT_EQ(odd.maxAnswerBytes, 4u * 1024 * 1024);
}

struct CharsetCase {
    const char* name;
    std::string_view body;
    const char* contentType;
    std::string_view expected;
};

class AnswerText : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(AnswerText, IsUtf8WhateverTheServerWrote) {
    const CharsetCase& c = GetParam();
    EXPECT_EQ(decodeAnswerText(c.body, c.contentType), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, AnswerText,
    ::testing::Values(
        CharsetCase{"Latin1Declared", "S\xE3o Jo\xE3o", "text/plain; charset=ISO-8859-1",
                    "São João"},
        CharsetCase{"Latin1AliasDeclared", "a\xE7\xE3o", "application/json;charset=latin1", "ação"},
        CharsetCase{"Cp1252Declared", "\x80 \x93ok\x94", "text/plain; charset=windows-1252",
                    "€ “ok”"},
        CharsetCase{"Cp1252AliasDeclared", "\x80", "text/plain; charset=CP1252", "€"},
        CharsetCase{"Latin1DeclaredReadsTheCp1252Block", "\x96", "text/plain; charset=latin1", "–"},
        CharsetCase{"Latin1DeclaredWinsOverValidUtf8", "\xC3\xA3", "text/plain; charset=latin1",
                    "Ã£"},
        CharsetCase{"Utf8DeclaredAndValid", "a\xC3\xA7\xC3\xA3o", "text/plain; charset=utf-8",
                    "ação"},
        CharsetCase{"Utf8DeclaredButInvalid", "a\xE7\xE3o", "application/json; charset=UTF-8",
                    "ação"},
        CharsetCase{"Utf8DeclaredButCut", "fim\xC3", "text/plain; charset=utf-8", "fimÃ"},
        CharsetCase{"AsciiDeclared", "ok", "text/plain; charset=us-ascii", "ok"},
        CharsetCase{"AsciiDeclaredButNot", "n\xE3o", "text/plain; charset=US-ASCII", "não"},
        CharsetCase{"UndeclaredValidUtf8", "S\xC3\xA3o \xE2\x82\xAC", "application/json", "São €"},
        CharsetCase{"UndeclaredInvalidIsCp1252", "S\xE3o \x80", "application/json", "São €"},
        CharsetCase{"OverlongFormIsNotUtf8", "\xC0\xAF", "text/plain", "À¯"},
        CharsetCase{"QuotedCharset", "\xE9", "text/html; charset=\"iso-8859-1\"", "é"},
        CharsetCase{"CharsetAfterOtherParameters", "\xE9",
                    "multipart/mixed; boundary=x;  CHARSET = Windows-1252 ", "é"},
        CharsetCase{"UnknownCharsetReadAsUndeclared", "\xE9", "text/plain; charset=koi8-r", "é"},
        CharsetCase{"CharsetNamedOutsideAParameter", "\xC3\xA9", "text/charset=latin1", "é"},
        CharsetCase{"NoContentTypeValidUtf8", "\xC3\xA9", "", "é"},
        CharsetCase{"NoContentTypeInvalid", "\xE9", "", "é"},
        CharsetCase{"EmptyBody", "", "text/plain; charset=latin1", ""},
        CharsetCase{"NulBytesKept", std::string_view("a\0\xE9", 3), "",
                    std::string_view("a\0\xC3\xA9", 4)}),
    test::RowName());

// A client against the fake platforms on a free loopback port.
class CurlClient : public ::testing::Test {
protected:
    void SetUp() override {
        m_fake.start();
        m_fake.loadScript({{"edocmanager",
                            {{"user", "zenta"},
                             {"password", "s3nh@:secreta"},
                             {"answers", {{{"cnpj", "1"}, {"delay_ms", 3000}}}}}}});
    }

    std::string url(const std::string& pathAndQuery) const {
        return m_fake.baseUrl() + pathAndQuery;
    }

    HttpRequest managerRequest(const std::string& cnpj) const {
        HttpRequest request;
        request.url =
            url("/ManagerAPIWeb/nfe/conscad?grupo=G&cnpj=9&CNPJConsCad=" + cnpj + "&UF=MG");
        request.headers = {{"encode", "true"}, {"cnpj", "9"}, {"grupo", "G"}};
        request.basicAuth = HttpBasicAuth{"zenta", "s3nh@:secreta"};
        return request;
    }

    FakePlatforms m_fake;
    CurlHttpClient m_client;
};

TEST_F(CurlClient, GetSendsBasicAuthenticationAndTheHeadersAsGiven) {
    const HttpResponse response = m_client.send(managerRequest("12.345.678%2F0001-95"));
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.ok());
    EXPECT_EQ(response.header("content-type"), "application/xml; charset=UTF-8");
    EXPECT_NE(response.body.find("<cStat>259</cStat>"), std::string::npos) << response.body;

    const auto requests = m_fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    const fake::RecordedRequest& sent = requests[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target,
              "/ManagerAPIWeb/nfe/conscad?grupo=G&cnpj=9&CNPJConsCad=12.345.678%2F0001-95&UF=MG");
    EXPECT_EQ(sent.header("Authorization"), "Basic emVudGE6czNuaEA6c2VjcmV0YQ==");
    EXPECT_EQ(sent.header("Authorization"), fake::basicAuthorization("zenta", "s3nh@:secreta"));
    EXPECT_EQ(sent.header("encode"), "true");
    EXPECT_EQ(sent.header("cnpj"), "9");
    EXPECT_EQ(sent.header("grupo"), "G");
    EXPECT_EQ(sent.header("Expect"), "");
    EXPECT_EQ(sent.body, "");
}

TEST_F(CurlClient, PostAndPutCarryTheirBodiesAndEveryStatusIsAnAnswer) {
    for (const HttpMethod method : {HttpMethod::Post, HttpMethod::Put}) {
        m_fake.clearRequests();
        HttpRequest request;
        request.method = method;
        request.url = url("/api/v1/pedidos?id=7");
        request.headers = {{"Content-Type", "application/json"}};
        request.body = R"({"pedido":7,"texto":"ação"})";
        request.bearerToken = "tok.en-1";
        const HttpResponse response = m_client.send(request);
        EXPECT_EQ(response.status, 404);
        EXPECT_FALSE(response.ok());
        try {
            requireSuccess(response, request.url);
            ADD_FAILURE() << "no error for 404";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpError::Kind::Status);
            EXPECT_EQ(error.status(), 404);
            EXPECT_EQ(std::string(error.what()),
                      "O servidor respondeu HTTP 404 para " + url("/api/v1/pedidos?id=***"));
        }
        const auto requests = m_fake.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, httpMethodName(method));
        EXPECT_EQ(requests[0].body, request.body);
        EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
        EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok.en-1");
        // No "100-continue" round trip before the body.
        EXPECT_EQ(requests[0].header("Expect"), "");
    }
}

TEST_F(CurlClient, ReadTimeOutEndsAWaitWithoutMentioningCredentials) {
    HttpRequest request = managerRequest("1");
    request.url.insert(request.url.find("://") + 3, "zenta:segredo@");
    request.readTimeout = milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    try {
        m_client.send(request);
        FAIL() << "no time-out";
    } catch (const HttpError& error) {
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(error.kind(), HttpError::Kind::Timeout);
        const std::string expectedUrl =
            url("/ManagerAPIWeb/nfe/conscad?grupo=***&cnpj=***&CNPJConsCad=***&UF=***");
        EXPECT_EQ(std::string(error.what()),
                  "Tempo de espera da resposta esgotado (300 ms) em " + expectedUrl);
        EXPECT_EQ(error.url(), expectedUrl);
        EXPECT_GE(waited, milliseconds(300));
        EXPECT_LT(waited, milliseconds(2500)) << "waited for the slow answer";
    }
}

TEST_F(CurlClient, ReadTimeOutComesFromTheSettingsWhenTheRequestSetsNone) {
    HttpSettings settings;
    settings.readTimeout = milliseconds(300);
    CurlHttpClient client(settings);
    EXPECT_THROW(client.send(managerRequest("1")), HttpError);
    m_fake.loadScript({{"edocmanager",
                        {{"user", "zenta"},
                         {"password", "s3nh@:secreta"},
                         {"answers", {{{"cnpj", "1"}, {"delay_ms", 100}}}}}}});
    EXPECT_EQ(client.send(managerRequest("1")).status, 200);
}

TEST_F(CurlClient, RequestsThatCouldChangeTheirMeaningAreRefusedUnsent) {
    struct Bad {
        const char* name;
        HttpRequest request;
    };
    HttpRequest header = managerRequest("1");
    header.headers.push_back({"grupo", "G\r\nX-Injected: 1"});
    HttpRequest headerName = managerRequest("1");
    headerName.headers.push_back({"a: b", "c"});
    HttpRequest token;
    token.url = url("/x");
    token.bearerToken = "abc\nX-Injected: 1";
    HttpRequest address;
    address.url = url("/x\r\nX-Injected: 1");
    HttpRequest scheme;
    scheme.url = "file:///etc/passwd";
    const Bad cases[] = {{"header value", header},
                         {"header name", headerName},
                         {"bearer token", token},
                         {"address", address},
                         {"scheme", scheme}};
    for (const auto& c : cases) {
        try {
            m_client.send(c.request);
            ADD_FAILURE() << c.name << ": sent";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpError::Kind::InvalidRequest) << c.name << error.what();
        }
    }
    EXPECT_TRUE(m_fake.requests().empty());
}

TEST(CurlClientErrors, NoServerIsAConnectionError) {
    int port = 0;
    {
        FakePlatforms gone;
        port = gone.start();
    }
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    CurlHttpClient client;
    try {
        client.send(request);
        FAIL() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Connection);
        EXPECT_EQ(std::string(error.what()).rfind("Não foi possível conectar a " + request.url, 0),
                  0u)
            << error.what();
    }
}

// A TLS server with a self-signed certificate for 127.0.0.1.
class TlsServer {
public:
    explicit TlsServer(const test::TempDir& dir) {
        m_cert = (dir / "cert.pem").string();
        const std::string key = (dir / "key.pem").string();
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key + "' -out '" + m_cert + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        m_server = std::make_unique<httplib::SSLServer>(m_cert.c_str(), key.c_str());
        m_server->Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("seguro", "text/plain");
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
    }
    ~TlsServer() {
        if (m_server)
            m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool ready() const { return m_port > 0; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/ok"; }
    const std::string& certificate() const { return m_cert; }

private:
    std::string m_cert;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

TEST(CurlClientTls, AnUnknownCertificateIsRefusedUnlessItsAuthorityIsTrusted) {
    test::TempDir dir;
    TlsServer server(dir);
    if (!server.ready())
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    HttpRequest request;
    request.url = server.url();
    try {
        CurlHttpClient().send(request);
        FAIL() << "a self-signed certificate was accepted";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Tls) << error.what();
    }
    HttpSettings trusting;
    trusting.caFile = server.certificate();
    const HttpResponse response = CurlHttpClient(trusting).send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "seguro");
}

} // namespace
} // namespace zenta
