// The HTTP client against servers that play foul: answers that drip, never end or are too big,
// and redirections that would carry a login elsewhere; and the connection kept between requests.

#include "host/core/curl_http.h"
#include "tests/support/table_cases.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <atomic>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <set>
#include <thread>

namespace zenta {
namespace {

using fake::FakePlatforms;
using fake::ServiceContext;
using std::chrono::milliseconds;

constexpr std::size_t kLimit = 100000;

// A stand-in server offering only the routes a test installs.
class Routes : public fake::FakeService {
public:
    explicit Routes(std::function<void(ServiceContext&)> install) : m_install(std::move(install)) {}
    std::string name() const override { return "routes"; }
    void install(ServiceContext& context) override { m_install(context); }
    void script(const nlohmann::json&) override {}

private:
    std::function<void(ServiceContext&)> m_install;
};

std::vector<std::unique_ptr<fake::FakeService>>
serving(std::function<void(ServiceContext&)> install) {
    std::vector<std::unique_ptr<fake::FakeService>> services;
    services.push_back(std::make_unique<Routes>(std::move(install)));
    return services;
}

std::set<int> clientPorts(const FakePlatforms& server) {
    std::set<int> ports;
    for (const auto& request : server.requests())
        ports.insert(request.clientPort);
    return ports;
}

// Routes that answer past a limit; each ends on its own after a while (or when the server
// stops), so a client that fails to cut them short fails its test instead of hanging it.
void installHostileRoutes(ServiceContext& server) {
    // One byte every 100 ms: the read time-out, counted from the last byte, never comes.
    server.get("/drip", [&server](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "text/plain", [&server](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= 600 || !server.pause(milliseconds(100))) {
                    sink.done();
                    return true;
                }
                return sink.write("x", 1);
            });
    });
    // A kilobyte every 50 ms: fast enough for the low-speed limit, slow enough to last.
    server.get("/steady", [&server](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "text/plain", [&server](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= 1200 * 1000 || !server.pause(milliseconds(50))) {
                    sink.done();
                    return true;
                }
                const std::string block(1000, 'y');
                return sink.write(block.data(), block.size());
            });
    });
    // As fast as the connection takes it, with no end announced.
    server.get("/endless", [&server](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "text/plain", [&server](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= 64u * 1024 * 1024 || !server.pause(milliseconds(0))) {
                    sink.done();
                    return true;
                }
                const std::string block(16 * 1024, 'z');
                return sink.write(block.data(), block.size());
            });
    });
    server.get("/large", [](const httplib::Request& req, httplib::Response& res) {
        const auto size =
            req.has_param("size") ? std::stoul(req.get_param_value("size")) : kLimit + 1;
        res.set_content(std::string(size, 'w'), "text/plain");
    });
    server.get("/many-headers", [](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 200; ++i)
            res.set_header(fmt::format("X-Extra-{}", i), std::string(100, 'h'));
        res.set_content("ok", "text/plain");
    });
    // Thinks a while before the first byte, then answers at once.
    server.get("/think", [&server](const httplib::Request&, httplib::Response& res) {
        server.pause(milliseconds(700));
        res.set_content("pronto", "text/plain");
    });
}

using Limit = void (*)(HttpSettings&, HttpRequest&);

struct LimitCase {
    const char* name;
    const char* path;
    Limit limit;
    HttpError::Kind kind;
    const char* message; // "{}" stands for the address without its credentials
};

class HostileServer : public ::testing::Test {
protected:
    void SetUp() override { m_server.start(); }
    std::string url(const std::string& path) const { return m_server.baseUrl() + path; }
    FakePlatforms m_server{serving(installHostileRoutes)};
};

class ExchangeLimit : public HostileServer, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ExchangeLimit, EndsTheExchangeWithATypedError) {
    const LimitCase& c = GetParam();
    HttpSettings settings;
    HttpRequest request;
    request.url =
        fmt::format("http://zenta:segredo@127.0.0.1:{}{}?token=abc", m_server.port(), c.path);
    c.limit(settings, request);
    CurlHttpClient client(settings);
    try {
        const HttpResponse response = client.send(request);
        FAIL() << "answered " << response.status << " with " << response.body.size() << " bytes";
    } catch (const HttpError& error) {
        const std::string address = url(c.path) + "?token=***";
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(std::string(error.what()), fmt::format(fmt::runtime(c.message), address));
        EXPECT_EQ(error.url(), address);
    }
}

INSTANTIATE_TEST_SUITE_P(
    HostileAnswers, ExchangeLimit,
    ::testing::Values(
        LimitCase{"DripBelowTheLowSpeedLimit", "/drip",
                  [](HttpSettings&, HttpRequest& r) {
                      r.lowSpeedBytes = 100;
                      r.lowSpeedTime = milliseconds(500);
                  },
                  HttpError::Kind::Timeout,
                  "Tempo de espera esgotado em {}: menos de 100 bytes por segundo durante 500 ms"},
        LimitCase{"DripBelowTheLowSpeedLimitOfTheSettings", "/drip",
                  [](HttpSettings& s, HttpRequest&) {
                      s.lowSpeedBytes = 50;
                      s.lowSpeedTime = milliseconds(600);
                  },
                  HttpError::Kind::Timeout,
                  "Tempo de espera esgotado em {}: menos de 50 bytes por segundo durante 600 ms"},
        LimitCase{"DripPastTheOverallLimit", "/drip",
                  [](HttpSettings&, HttpRequest& r) { r.totalTimeout = milliseconds(700); },
                  HttpError::Kind::Timeout,
                  "Tempo de espera esgotado em {}: a requisição não terminou em 700 ms"},
        LimitCase{"SteadyAnswerPastTheOverallLimit", "/steady",
                  [](HttpSettings&, HttpRequest& r) { r.totalTimeout = milliseconds(700); },
                  HttpError::Kind::Timeout,
                  "Tempo de espera esgotado em {}: a requisição não terminou em 700 ms"},
        LimitCase{"SteadyAnswerPastTheOverallLimitOfTheSettings", "/steady",
                  [](HttpSettings& s, HttpRequest&) { s.totalTimeout = milliseconds(800); },
                  HttpError::Kind::Timeout,
                  "Tempo de espera esgotado em {}: a requisição não terminou em 800 ms"},
        LimitCase{"AnnouncedAnswerPastTheSizeLimit", "/large",
                  [](HttpSettings&, HttpRequest& r) { r.maxAnswerBytes = kLimit; },
                  HttpError::Kind::TooLarge, "A resposta de {} excede o limite de 100000 bytes"},
        LimitCase{"AnnouncedAnswerPastTheSizeLimitOfTheSettings", "/large",
                  [](HttpSettings& s, HttpRequest&) { s.maxAnswerBytes = kLimit; },
                  HttpError::Kind::TooLarge, "A resposta de {} excede o limite de 100000 bytes"},
        LimitCase{"EndlessChunkedAnswer", "/endless",
                  [](HttpSettings&, HttpRequest& r) { r.maxAnswerBytes = kLimit; },
                  HttpError::Kind::TooLarge, "A resposta de {} excede o limite de 100000 bytes"},
        LimitCase{"EndlessChunkedAnswerUnderTheDefaultLimit", "/endless",
                  [](HttpSettings&, HttpRequest&) {}, HttpError::Kind::TooLarge,
                  "A resposta de {} excede o limite de 4194304 bytes"},
        LimitCase{"HeadersPastTheSizeLimit", "/many-headers",
                  [](HttpSettings&, HttpRequest& r) { r.maxAnswerBytes = 10000; },
                  HttpError::Kind::TooLarge, "A resposta de {} excede o limite de 10000 bytes"}),
    test::RowName());

TEST_F(HostileServer, AnswersWithinTheLimitsArriveWhole) {
    CurlHttpClient client;
    HttpRequest exact;
    exact.url = url(fmt::format("/large?size={}", kLimit));
    exact.maxAnswerBytes = kLimit;
    const HttpResponse whole = client.send(exact);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, std::string(kLimit, 'w'));

    // The low-speed limit counts once the answer has begun: a server may think first, as
    // long as the read time-out allows.
    HttpRequest thinking;
    thinking.url = url("/think");
    thinking.lowSpeedBytes = 100;
    thinking.lowSpeedTime = milliseconds(300);
    const HttpResponse thought = client.send(thinking);
    EXPECT_EQ(thought.status, 200);
    EXPECT_EQ(thought.body, "pronto");
}

// Two servers, two origins. Every route answers with what it received, or redirects to the
// address in its "to" parameter with the status in its "status" parameter.
class Redirects : public ::testing::Test {
protected:
    static void install(ServiceContext& server) {
        const auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.body, "text/plain");
        };
        const auto move = [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.get_param_value("status"));
            res.set_header("Location", req.get_param_value("to"));
            res.set_content("movido", "text/plain");
        };
        const auto anyMethod = [&server](const char* path, const ServiceContext::Handler& handler) {
            server.get(path, handler);
            server.post(path, handler);
            server.put(path, handler);
        };
        anyMethod("/echo", echo);
        anyMethod("/move", move);
        server.get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/loop");
        });
    }

    void SetUp() override {
        m_home.start();
        m_other.start();
    }

    std::string moving(int status, const std::string& to) const {
        return m_home.baseUrl() + fmt::format("/move?status={}&to={}", status, percentEncode(to));
    }

    FakePlatforms m_home{serving(install)};
    FakePlatforms m_other{serving(install)};
    CurlHttpClient m_client;
};

enum class Credential { None, Basic, Bearer, InAddress };
enum class Target { OtherPort, OtherHost, OtherScheme };

struct CrossCase {
    const char* name;
    HttpMethod method;
    const char* body;
    Credential credential;
    int status;
    Target target;
};

void addCredential(HttpRequest& request, Credential credential) {
    switch (credential) {
    case Credential::None:
        break;
    case Credential::Basic:
        request.basicAuth = HttpBasicAuth{"zenta", "s3nha"};
        break;
    case Credential::Bearer:
        request.bearerToken = "tok-1";
        break;
    case Credential::InAddress:
        request.url.insert(request.url.find("://") + 3, "zenta:s3nha@");
        break;
    }
}

class CrossOriginRedirect : public Redirects, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(CrossOriginRedirect, ComesBackAsTheAnswerAndNothingLeaves) {
    const CrossCase& c = GetParam();
    const std::string to =
        c.target == Target::OtherPort
            ? m_other.baseUrl() + "/echo"
            : fmt::format("{}://{}:{}/echo", c.target == Target::OtherScheme ? "https" : "http",
                          c.target == Target::OtherHost ? "localhost" : "127.0.0.1", m_home.port());
    HttpRequest request;
    request.method = c.method;
    request.url = moving(c.status, to);
    request.body = c.body;
    request.followRedirects = true;
    addCredential(request, c.credential);
    const HttpResponse response = m_client.send(request);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, "movido");
    EXPECT_EQ(response.header("Location"), to);
    EXPECT_EQ(m_home.requests().size(), 1u);
    EXPECT_TRUE(m_other.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    CredentialsOrBody, CrossOriginRedirect,
    ::testing::Values(CrossCase{"LoginPostWithBasicToAnotherPort", HttpMethod::Post,
                                "username=zenta&password=s3nha", Credential::Basic, 307,
                                Target::OtherPort},
                      CrossCase{"LoginPostWithBearerToAnotherHost", HttpMethod::Post,
                                "grant_type=password", Credential::Bearer, 307, Target::OtherHost},
                      CrossCase{"PostWithBodyOnlyToAnotherPort", HttpMethod::Post,
                                R"({"uuid":"s3nha"})", Credential::None, 308, Target::OtherPort},
                      CrossCase{"PutWithBodyToAnotherScheme", HttpMethod::Put, "{}",
                                Credential::None, 307, Target::OtherScheme},
                      CrossCase{"PostWithoutBodyOrCredentials", HttpMethod::Post, "",
                                Credential::None, 303, Target::OtherPort},
                      CrossCase{"GetWithBasicFound", HttpMethod::Get, "", Credential::Basic, 302,
                                Target::OtherPort},
                      CrossCase{"GetWithBearerMovedPermanently", HttpMethod::Get, "",
                                Credential::Bearer, 301, Target::OtherHost},
                      CrossCase{"GetWithCredentialsInTheAddress", HttpMethod::Get, "",
                                Credential::InAddress, 302, Target::OtherPort}),
    test::RowName());

struct SameCase {
    const char* name;
    HttpMethod method;
    int status;
    Credential credential;
    const char* answer; // what the target received: method and body
};

class SameOriginRedirect : public Redirects, public ::testing::WithParamInterface<SameCase> {};

TEST_P(SameOriginRedirect, IsFollowedWithTheCredentials) {
    const SameCase& c = GetParam();
    HttpRequest request;
    request.method = c.method;
    request.url = moving(c.status, "/echo");
    request.body = "username=zenta&password=s3nha";
    request.followRedirects = true;
    addCredential(request, c.credential);
    const HttpResponse response = m_client.send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.answer);
    const auto requests = m_home.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/echo");
    EXPECT_EQ(requests[1].header("Authorization"), requests[0].header("Authorization"));
    EXPECT_FALSE(requests[1].header("Authorization").empty());
    EXPECT_TRUE(m_other.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    SameOrigin, SameOriginRedirect,
    ::testing::Values(
        SameCase{"TemporaryRepeatsPostAndBody", HttpMethod::Post, 307, Credential::Basic,
                 "POST username=zenta&password=s3nha"},
        SameCase{"PermanentRepeatsPutAndBody", HttpMethod::Put, 308, Credential::Bearer,
                 "PUT username=zenta&password=s3nha"},
        SameCase{"SeeOtherTurnsPostIntoGet", HttpMethod::Post, 303, Credential::Bearer, "GET "},
        SameCase{"FoundTurnsPostIntoGet", HttpMethod::Post, 302, Credential::Basic, "GET "}),
    test::RowName());

TEST_F(Redirects, PlainGetFollowsToAnotherOriginWhenAsked) {
    HttpRequest request;
    request.url = moving(302, m_other.baseUrl() + "/echo");
    const HttpResponse unfollowed = m_client.send(request);
    EXPECT_EQ(unfollowed.status, 302);
    EXPECT_TRUE(m_other.requests().empty());

    request.followRedirects = true;
    const HttpResponse followed = m_client.send(request);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "GET ");
    const auto reached = m_other.requests();
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0].method, "GET");
    EXPECT_EQ(reached[0].header("Authorization"), "");
}

TEST_F(Redirects, EndlessRedirectionsEndAfterTen) {
    HttpRequest request;
    request.url = m_home.baseUrl() + "/loop";
    request.followRedirects = true;
    try {
        m_client.send(request);
        FAIL() << "followed for ever";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Transfer);
        EXPECT_EQ(std::string(error.what()),
                  "Falha na comunicação com " + request.url + ": mais de 10 redirecionamentos");
    }
    EXPECT_EQ(m_home.requests().size(), 11u);
}

TEST(CurlConnections, ConsecutiveRequestsShareOneConnection) {
    FakePlatforms server(serving([](ServiceContext& routes) {
        installHostileRoutes(routes);
        routes.get("/echo", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("eco", "text/plain");
        });
        routes.post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
    }));
    server.start();
    CurlHttpClient client;
    HttpRequest get;
    get.url = server.baseUrl() + "/echo";
    HttpRequest post = get;
    post.method = HttpMethod::Post;
    post.body = "corpo";
    EXPECT_EQ(client.send(get).body, "eco");
    EXPECT_EQ(client.send(post).body, "corpo");
    EXPECT_EQ(client.send(get).body, "eco");
    EXPECT_EQ(clientPorts(server).size(), 1u);

    // An exchange cut short leaves the client as good as new.
    HttpRequest large;
    large.url = server.baseUrl() + "/large";
    large.maxAnswerBytes = kLimit;
    EXPECT_THROW(client.send(large), HttpError);
    EXPECT_EQ(client.send(get).body, "eco");
}

TEST(CurlConnections, RequestsAtTheSameTimeEachHaveTheirOwn) {
    FakePlatforms server(serving(installHostileRoutes));
    server.start();
    CurlHttpClient client;
    HttpRequest request;
    request.url = server.baseUrl() + "/think";
    std::atomic<int> answered = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            if (client.send(request).body == "pronto")
                ++answered;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(clientPorts(server).size(), 2u);
}

// The person asks to stop once the server holds the request: a reading is abandoned at once, a
// writing one is awaited, as the server may have taken it.
struct CancelCase {
    const char* name;
    HttpMethod method;
    bool abandoned;
};

class CancelInFlight : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelInFlight, AbandonsOnlyWhatTheServerCannotHaveTaken) {
    const CancelCase& c = GetParam();
    auto arrived = std::make_shared<std::atomic<bool>>(false);
    FakePlatforms server(serving([arrived](ServiceContext& routes) {
        const auto slow = [arrived, &routes](const httplib::Request&, httplib::Response& res) {
            arrived->store(true);
            routes.pause(milliseconds(700));
            res.set_content("feito", "text/plain");
        };
        routes.get("/slow", slow);
        routes.post("/slow", slow);
        routes.put("/slow", slow);
    }));
    server.start();
    CurlHttpClient client;
    HttpRequest request;
    request.method = c.method;
    request.url = server.baseUrl() + "/slow";
    request.body = c.method == HttpMethod::Get ? "" : "pedido";
    request.cancelled = [arrived] { return arrived->load(); };
    if (!c.abandoned) {
        const HttpResponse response = client.send(request);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, "feito");
        return;
    }
    try {
        client.send(request);
        FAIL() << "answered";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Cancelled);
        EXPECT_EQ(std::string(error.what()),
                  "Requisição a " + server.baseUrl() + "/slow interrompida pelo usuário");
    }
    // The client goes on as good as new.
    request.cancelled = nullptr;
    EXPECT_EQ(client.send(request).body, "feito");
}

INSTANTIATE_TEST_SUITE_P(Methods, CancelInFlight,
                         ::testing::Values(CancelCase{"Get", HttpMethod::Get, true},
                                           CancelCase{"Post", HttpMethod::Post, false},
                                           CancelCase{"Put", HttpMethod::Put, false}),
                         test::RowName());

} // namespace
} // namespace zenta
