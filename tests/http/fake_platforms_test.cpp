#include "host/core/curl_http.h"
#include "tests/support/temp_dir.h"
#include "tools/fake-platforms/fake_platforms.h"
#include "tools/fake-platforms/services/edocmanager.h"

#include <array>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zenta {
namespace {

using fake::FakePlatforms;
using nlohmann::json;

const char* const kConscad = "/ManagerAPIWeb/nfe/conscad";

json managerScript(json answers) {
    return {{"edocmanager", {{"user", "u"}, {"password", "p"}, {"answers", std::move(answers)}}}};
}

class FakeManager : public ::testing::Test {
protected:
    void SetUp() override { m_fake.start(); }

    HttpRequest conscad(const std::string& cnpj, const std::string& uf = "MG") const {
        HttpRequest request;
        request.url =
            m_fake.baseUrl() + kConscad + "?" +
            queryString({{"grupo", "G"}, {"cnpj", "9"}, {"CNPJConsCad", cnpj}, {"UF", uf}});
        request.headers = {{"encode", "true"}, {"cnpj", "9"}, {"grupo", "G"}};
        request.basicAuth = HttpBasicAuth{"u", "p"};
        return request;
    }

    HttpResponse get(const std::string& path) {
        HttpRequest request;
        request.url = m_fake.baseUrl() + path;
        return m_client.send(request);
    }

    FakePlatforms m_fake;
    CurlHttpClient m_client;
};

TEST_F(FakeManager, RefusesRequestsWithoutTheCredentialsOrTheHeaders) {
    m_fake.loadScript(managerScript(json::array()));
    struct Refusal {
        const char* name;
        std::function<void(HttpRequest&)> spoil;
        int status;
        const char* body;
    };
    const Refusal cases[] = {
        {"wrong password", [](HttpRequest& r) { r.basicAuth->password = "x"; }, 401,
         "Unauthorized"},
        {"no authentication", [](HttpRequest& r) { r.basicAuth.reset(); }, 401, "Unauthorized"},
        {"no encode header", [](HttpRequest& r) { r.headers.erase(r.headers.begin()); }, 400,
         "header encode must be true"},
        {"other cnpj header", [](HttpRequest& r) { r.headers[1].value = "8"; }, 400,
         "header cnpj differs from the query's cnpj"},
        {"other grupo header", [](HttpRequest& r) { r.headers[2].value = "H"; }, 400,
         "header grupo differs from the query's grupo"},
        {"no UF", [](HttpRequest& r) { r.url = r.url.substr(0, r.url.find("&UF=")); }, 400,
         "missing query parameter UF"},
    };
    for (const auto& c : cases) {
        HttpRequest request = conscad("1");
        c.spoil(request);
        const HttpResponse response = m_client.send(request);
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(response.body, c.body) << c.name;
    }
    m_fake.loadScript({{"edocmanager", {{"user", "u"}, {"password", "p"}, {"grupo", "X"}}}});
    EXPECT_EQ(m_client.send(conscad("1")).body, "unknown grupo G");
}

TEST_F(FakeManager, AnswersFromTheScript) {
    m_fake.loadScript(managerScript({
        {{"cnpj", "11.111.111/0001-11"},
         {"registrations",
          {{{"IE", "0620012340081"},
            {"cSit", "1"},
            {"xNome", "Bom & Barato"},
            {"xMun", "BELO HORIZONTE"},
            {"CEP", "30110010"}}}}},
        {{"cnpj", "22222222000122"},
         {"registrations", {{{"IE", "1"}, {"cSit", "0"}}, {{"IE", "2"}, {"cSit", "1"}}}}},
        {{"cnpj", "33333333000133"}, {"uf", "SP"}, {"exception", "Certificado vencido"}},
        {{"cnpj", "33333333000133"}, {"body", "<texto livre>"}, {"http_status", 500}},
        {{"cnpj", "44444444000144"}, {"registrations", {{{"IE", "9"}}}}, {"filler", 5000}},
    }));
    const std::string one = m_client.send(conscad("11111111000111")).body;
    EXPECT_EQ(one, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">"
                   "<infCons><verAplic>SVRS202401251130</verAplic><cStat>111</cStat>"
                   "<xMotivo>Consulta cadastro com uma ocorrencia</xMotivo><UF>MG</UF>"
                   "<CNPJ>11111111000111</CNPJ><dhCons>2024-05-02T10:00:00-03:00</dhCons>"
                   "<cUF>31</cUF>\n"
                   "<infCad><IE>0620012340081</IE><CNPJ>11111111000111</CNPJ><UF>MG</UF>"
                   "<cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe>"
                   "<xNome>Bom &amp; Barato</xNome><ender><xMun>BELO HORIZONTE</xMun>"
                   "<CEP>30110010</CEP></ender></infCad>\n"
                   "</infCons></retConsCad>");

    const std::string several = m_client.send(conscad("22.222.222/0001-22")).body;
    EXPECT_NE(several.find("<cStat>112</cStat>"), std::string::npos);
    EXPECT_NE(several.find("<IE>1</IE><CNPJ>22222222000122</CNPJ><UF>MG</UF><cSit>0</cSit>"),
              std::string::npos);
    EXPECT_NE(several.find("<IE>2</IE><CNPJ>22222222000122</CNPJ><UF>MG</UF><cSit>1</cSit>"),
              std::string::npos);

    EXPECT_EQ(m_client.send(conscad("33333333000133", "SP")).body,
              "EspdManNFeException: Certificado vencido");
    const HttpResponse raw = m_client.send(conscad("33333333000133", "RJ"));
    EXPECT_EQ(raw.status, 500);
    EXPECT_EQ(raw.body, "<texto livre>");
    EXPECT_GT(m_client.send(conscad("44444444000144")).body.size(), 5000u);
    EXPECT_NE(m_client.send(conscad("55555555000155")).body.find("<cStat>259</cStat>"),
              std::string::npos);
}

TEST_F(FakeManager, ControlEndpointsShowAndForgetTheRequests) {
    m_fake.loadScript(managerScript(json::array()));
    m_client.send(conscad("1"));
    const HttpResponse listed = get("/_requests");
    ASSERT_EQ(listed.status, 200);
    const json requests = json::parse(listed.body);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["path"], kConscad);
    EXPECT_EQ(requests[0]["target"], std::string(kConscad) + "?grupo=G&cnpj=9&CNPJConsCad=1&UF=MG");
    EXPECT_EQ(requests[0]["query"],
              json::parse(R"([["grupo","G"],["cnpj","9"],["CNPJConsCad","1"],["UF","MG"]])"));
    EXPECT_EQ(requests[0]["body"], "");

    HttpRequest script;
    script.method = HttpMethod::Post;
    script.url = m_fake.baseUrl() + "/_script";
    script.body = R"({"nenhum": {}})";
    const HttpResponse refused = m_client.send(script);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, "unknown service in script: nenhum");
    script.body = R"({"edocmanager": {"user": "v", "password": "w"}})";
    EXPECT_EQ(m_client.send(script).status, 204);
    EXPECT_EQ(m_client.send(conscad("1")).status, 401);

    EXPECT_EQ(m_fake.requests().size(), 2u);
    m_fake.clearRequests();
    EXPECT_EQ(get("/_requests").body, "[]");
    EXPECT_EQ(get("/_health").body, "ok");
}

// The counts a bench reads beside its timings: requests on a kept-alive connection count one
// connection, a client of its own another, a request no service answers counts too, the control
// endpoints never; forgetting the requests forgets the counts.
TEST_F(FakeManager, StatsCountTheRequestsAndTheConnectionsTheyCameOn) {
    m_fake.loadScript(managerScript(json::array()));
    for (int i = 0; i < 7; ++i) // more than httplib's default of five per connection
        EXPECT_EQ(m_client.send(conscad("1")).status, 200);
    EXPECT_EQ(get("/nenhum").status, 404);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CurlHttpClient().send(conscad("1")).status, 200);
    EXPECT_EQ(get("/_health").body, "ok");

    const fake::ServerStats stats = m_fake.stats();
    EXPECT_EQ(stats.requests, 10);
    EXPECT_EQ(stats.connections, 3);
    EXPECT_GT(stats.handlerSeconds, 0);
    const json listed = json::parse(get("/_stats").body);
    EXPECT_EQ(listed["requests"], 10);
    EXPECT_EQ(listed["connections"], 3);
    EXPECT_EQ(listed["handler_seconds"], stats.handlerSeconds);

    m_fake.clearRequests();
    EXPECT_EQ(get("/_stats").body, R"({"requests":0,"connections":0,"handler_seconds":0.0})");
}

TEST(FakePlatformsScript, SectionsItCannotReadAreRefused) {
    FakePlatforms fake;
    EXPECT_THROW(fake.loadScript(json::array()), std::invalid_argument);
    EXPECT_THROW(fake.loadScript({{"edocmanager", 1}}), std::invalid_argument);
    EXPECT_THROW(fake.loadScript({{"edocmanager", {{"answers", {{{"uf", "MG"}}}}}}}),
                 std::invalid_argument);
}

// The program itself: prints the port, loads the script, ends on SIGTERM.
TEST(FakePlatformsProgram, ServesOnTheFreePortItPrints) {
    test::TempDir dir;
    const std::string script = (dir / "script.json").string();
    std::ofstream(script) << managerScript({{{"cnpj", "1"}, {"registrations", {{{"IE", "7"}}}}}});

    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    const std::string program = ZENTA_BINARY_DIR "/tools/fake-platforms/zenta-fake-platforms";
    std::vector<std::string> args = {program, "--port", "0", "--script", script};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);

    std::string line;
    char c = 0;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    ::close(pipe[0]);
    const int port = std::atoi(line.c_str());
    EXPECT_GT(port, 0) << line;

    if (port > 0) {
        HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(port) + kConscad +
                      "?grupo=G&cnpj=9&CNPJConsCad=1&UF=MG";
        request.headers = {{"encode", "true"}, {"cnpj", "9"}, {"grupo", "G"}};
        request.basicAuth = HttpBasicAuth{"u", "p"};
        const HttpResponse response = CurlHttpClient().send(request);
        EXPECT_EQ(response.status, 200);
        EXPECT_NE(response.body.find("<IE>7</IE>"), std::string::npos);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace zenta
