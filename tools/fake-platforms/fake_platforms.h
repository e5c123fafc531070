#pragma once
// Local stand-ins for the outside services (fiscal-document manager, and the routing and
// monitoring platforms as they join): one HTTP server on loopback whose answers come from a
// script and which records every request it receives, for tests and the demo.
//
// Control endpoints (never recorded):
//   GET /_requests     every recorded request as a JSON array, oldest first
//   DELETE /_requests  forgets them, and the counts of GET /_stats
//   GET /_stats        {"requests": N, "connections": N, "handler_seconds": S}: the requests
//                      recorded, the connections they came on, and the time the server spent
//                      handling them (recording included, writing the answer out not)
//   POST /_script      a JSON object with one section per service name; each section replaces
//                      that service's script
//   GET /_health       "ok"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace zenta::fake {

using NameValues = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string path;   // decoded
    std::string target; // path and query exactly as sent
    NameValues query;   // decoded, in the order sent
    NameValues headers; // names as the client wrote them, sorted by name
    std::string body;
    std::string clientAddress; // the client's end of the connection (neither in toJson)
    int clientPort = 0;

    // The first header of that name (case-insensitive), or "".
    std::string header(const std::string& name) const;
    nlohmann::ordered_json toJson() const;
};

// What a run cost the server, since it started or its requests were last forgotten.
struct ServerStats {
    long requests = 0;
    // A request's connection is its client's address and port: a client that keeps its
    // connection alive sends every request from the same port.
    long connections = 0;
    double handlerSeconds = 0;
    nlohmann::ordered_json toJson() const;
};

// What the server offers its services: routes, and a wait that a stop cuts short. Requests
// are recorded before their handler runs, so that a test sees a slow request at once.
class ServiceContext {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    virtual ~ServiceContext() = default;
    // Patterns are httplib's regular expressions over the path.
    virtual void get(const std::string& pattern, Handler handler) = 0;
    virtual void post(const std::string& pattern, Handler handler) = 0;
    virtual void put(const std::string& pattern, Handler handler) = 0;
    virtual void del(const std::string& pattern, Handler handler) = 0;
    // Waits as a slow server would; returns false (at once) when the server is stopping.
    virtual bool pause(std::chrono::milliseconds duration) = 0;
};

// One outside service: its routes and its scripted answers. Each service lives in its own file
// under services/ and joins the list in services/services.cpp.
class FakeService {
public:
    virtual ~FakeService() = default;
    // The service's section name in a script ("edocmanager").
    virtual std::string name() const = 0;
    virtual void install(ServiceContext& context) = 0;
    // Replaces the scripted answers with a script section; throws std::invalid_argument for a
    // section it cannot read.
    virtual void script(const nlohmann::json& section) = 0;
};

// Every service the server offers.
std::vector<std::unique_ptr<FakeService>> makeServices();

// What the services share in reading their scripts and writing their answers.
// A script value as text: a string as it stands, any other value as JSON; `fallback` when the
// key is absent.
std::string text(const nlohmann::json& object, const char* key, const std::string& fallback = {});
// The text with &, <, > and " written as entities, for element text and attribute values.
std::string escapeXml(const std::string& text);

class FakePlatforms : private ServiceContext {
public:
    FakePlatforms();
    // Offers only the services given (a test's own routes, say).
    explicit FakePlatforms(std::vector<std::unique_ptr<FakeService>> services);
    ~FakePlatforms() override;
    FakePlatforms(const FakePlatforms&) = delete;
    FakePlatforms& operator=(const FakePlatforms&) = delete;

    // Starts listening (port 0 picks a free one) and returns the port; throws when the address
    // cannot be bound.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();
    int port() const { return m_port; }
    std::string baseUrl() const; // "http://HOST:PORT"

    // Applies a script: one section per service name; throws std::invalid_argument for an
    // unknown service or a section the service cannot read.
    void loadScript(const nlohmann::json& script);

    std::vector<RecordedRequest> requests() const;
    ServerStats stats() const;
    void clearRequests();

private:
    void get(const std::string& pattern, Handler handler) override;
    void post(const std::string& pattern, Handler handler) override;
    void put(const std::string& pattern, Handler handler) override;
    void del(const std::string& pattern, Handler handler) override;
    bool pause(std::chrono::milliseconds duration) override;
    Handler recorded(Handler handler);
    void record(const httplib::Request& request);

    std::vector<std::unique_ptr<FakeService>> m_services;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_listener;
    std::string m_host;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<RecordedRequest> m_requests;
    double m_handlerSeconds = 0;
};

} // namespace zenta::fake
