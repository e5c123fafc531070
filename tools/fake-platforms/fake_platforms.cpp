/*
 * Runs an HTTP server whose routes are installed by a set of services, and logs the requests it
 * handles so that a test can inspect them. Starting registers the control routes, lets each
 * service add its own through the ServiceContext interface, binds the port and leaves the accept
 * loop to a listener thread. Service handlers are wrapped so that a request is logged before it is
 * answered and its time is added afterwards. One mutex guards the log, the total time and the
 * stopping flag, which worker threads share with the caller; stopping wakes paused handlers before
 * it joins the listener.
 */
#include "tools/fake-platforms/fake_platforms.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>
#include <set>
#include <stdexcept>

namespace zenta::fake {

namespace {

// The characters are taken as unsigned because tolower is undefined for negative values. Giving
// equal both ends of each range makes texts of different lengths unequal.
bool iequals(std::string_view a, std::string_view b) {
    const auto same = [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// Searching backwards from position 0 can match only at the start: "/_stats" is a control path,
// "/a/_stats" is not.
bool isControlPath(const std::string& path) { return path.rfind("/_", 0) == 0; }

// A request is handled start to end on one worker thread: this says whether its handler has
// recorded it already.
thread_local bool t_recorded = false;

// httplib files the socket's addresses among the headers; the client never sent them.
bool isConnectionDetail(const std::string& name) {
    return name == "LOCAL_ADDR" || name == "LOCAL_PORT" || name == "REMOTE_ADDR" ||
           name == "REMOTE_PORT";
}

// The query as sent, pair by pair; httplib's own map loses the order of the keys.
NameValues parseQuery(const std::string& target) {
    NameValues query;
    const auto mark = target.find('?');
    if (mark == std::string::npos)
        return query;
    const std::string text = target.substr(mark + 1);
    std::size_t start = 0;
    // The loop ends because start passes the size once the last pair is taken. Empty pairs are
    // dropped and a name without "=" gets an empty value: "a=1&&b" gives (a, 1) and (b, "").
    while (start <= text.size()) {
        auto end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            // Only the first "=" separates, so "a=b=c" has the value "b=c". Splitting comes before
            // decoding; otherwise an encoded & or = inside a value would be taken for a separator.
            const auto eq = pair.find('=');
            const std::string name = pair.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
            query.emplace_back(httplib::detail::decode_url(name, true),
                               httplib::detail::decode_url(value, true));
        }
        start = end + 1;
    }
    return query;
}

} // namespace

// The fallback serves only an absent key: a key present with null gives "null", and the number 5
// gives "5".
std::string text(const nlohmann::json& object, const char* key, const std::string& fallback) {
    if (!object.contains(key))
        return fallback;
    const auto& value = object.at(key);
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Each input character is translated once, so the & of an entity just written is not escaped
// again. Apostrophes pass unchanged, so an attribute value must stand in double quotes.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (iequals(key, name))
            return value;
    return {};
}

nlohmann::ordered_json RecordedRequest::toJson() const {
    nlohmann::ordered_json item;
    item["method"] = method;
    item["path"] = path;
    item["target"] = target;
    // Pairs go in as two-element arrays, since an object would merge repeated names. Starting from
    // an explicit array makes an empty query [] and not null.
    item["query"] = nlohmann::ordered_json::array();
    for (const auto& [name, value] : query)
        item["query"].push_back({name, value});
    item["headers"] = nlohmann::ordered_json::array();
    for (const auto& [name, value] : headers)
        item["headers"].push_back({name, value});
    item["body"] = body;
    return item;
}

nlohmann::ordered_json ServerStats::toJson() const {
    nlohmann::ordered_json item;
    item["requests"] = requests;
    item["connections"] = connections;
    item["handler_seconds"] = handlerSeconds;
    return item;
}

FakePlatforms::FakePlatforms() : FakePlatforms(makeServices()) {}

FakePlatforms::FakePlatforms(std::vector<std::unique_ptr<FakeService>> services)
    : m_services(std::move(services)) {}

// A thread still joinable at its destruction ends the program, so the listener must be joined
// before the members go.
FakePlatforms::~FakePlatforms() { stop(); }

int FakePlatforms::start(const std::string& host, int port) {
    if (m_server)
        throw std::logic_error("fake platforms already started");
    m_server = std::make_unique<httplib::Server>();
    httplib::Server& server = *m_server;
    {
        // An earlier stop leaves the flag set, and with it every pause after a restart would
        // return false at once.
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }

    // A platform's web server serves a client many requests on one kept-alive connection;
    // httplib's own limit of five would close it every fifth request, and a client that keeps
    // its connection would look as if it did not.
    server.set_keep_alive_max_count(1000000);
    // httplib writes an answer's head and body apart: without this, the body would wait for the
    // client's delayed acknowledgement of the head (some 40 ms) on every kept-alive request, as
    // no platform's web server makes its clients wait.
    server.set_tcp_nodelay(true);

    // Requests that reach no service's handler (unknown paths) are recorded after routing.
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        // Worker threads serve many requests, so the mark left by the previous one has to be
        // cleared before routing. Unhandled lets routing carry on.
        t_recorded = false;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        if (!t_recorded && !isControlPath(req.path))
            record(req);
    });
    // The control routes are registered on the server directly, without the recorded() wrapper, so
    // polling them changes neither the log nor the time. Coming before the services' routes, they
    // also win over a broad service pattern, as httplib takes the first match.
    server.Get("/_health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    server.Get("/_requests", [this](const httplib::Request&, httplib::Response& res) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& request : requests())
            list.push_back(request.toJson());
        res.set_content(list.dump(), "application/json");
    });
    server.Get("/_stats", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(stats().toJson().dump(), "application/json");
    });
    server.Delete("/_requests", [this](const httplib::Request&, httplib::Response& res) {
        clearRequests();
        res.status = 204;
    });
    server.Post("/_script", [this](const httplib::Request& req, httplib::Response& res) {
        try {
            loadScript(nlohmann::json::parse(req.body));
            res.status = 204;
        } catch (const std::exception& error) {
            res.status = 400;
            res.set_content(error.what(), "text/plain");
        }
    });
    // Services register through get, post, put and del, which use m_server, so it must exist by
    // now. No thread is serving yet, so the route tables can still be changed freely.
    for (auto& service : m_services)
        service->install(*this);

    m_host = host;
    if (port == 0) {
        m_port = server.bind_to_any_port(host);
    } else {
        // bind_to_port only reports success; mapping failure to -1 lets one check cover both ways
        // of binding.
        m_port = server.bind_to_port(host, port) ? port : -1;
    }
    if (m_port <= 0) {
        // Without dropping the server, a second attempt on another port would be refused as
        // already started.
        m_server.reset();
        m_port = 0;
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    // The lambda refers to the server owned by m_server, so stop() may destroy it only after
    // joining this thread.
    m_listener = std::thread([&server] { server.listen_after_bind(); });
    // A stop before the accept loop runs would be lost and leave the loop running for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            stop();
            throw std::runtime_error("the server did not start listening");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return m_port;
}

void FakePlatforms::stop() {
    if (!m_server)
        return;
    {
        // The flag is set under the mutex so that a pause cannot check it, miss the notification
        // and then sleep for its full time.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Paused handlers are woken first because the join below waits for the requests still being
    // handled.
    m_wake.notify_all();
    m_server->stop();
    if (m_listener.joinable())
        m_listener.join();
    m_server.reset();
    m_port = 0;
}

std::string FakePlatforms::baseUrl() const {
    return "http://" + m_host + ":" + std::to_string(m_port);
}

void FakePlatforms::loadScript(const nlohmann::json& script) {
    if (!script.is_object())
        throw std::invalid_argument("a script is a JSON object with one section per service");
    // Sections are applied as they are met, so when one throws, those before it remain in force.
    for (const auto& [name, section] : script.items()) {
        const auto service =
            std::find_if(m_services.begin(), m_services.end(),
                         [&](const std::unique_ptr<FakeService>& s) { return s->name() == name; });
        if (service == m_services.end())
            throw std::invalid_argument("unknown service in script: " + name);
        (*service)->script(section);
    }
}

std::vector<RecordedRequest> FakePlatforms::requests() const {
    // Returns a copy taken under the lock, so a caller can go through it while workers add further
    // requests.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

ServerStats FakePlatforms::stats() const {
    std::lock_guard lock(m_mutex);
    ServerStats stats;
    stats.requests = static_cast<long>(m_requests.size());
    // The set counts each address and port once: three requests from port 50001 and one from 50002
    // on the same address make 4 requests and 2 connections.
    std::set<std::pair<std::string, int>> connections;
    for (const auto& request : m_requests)
        connections.emplace(request.clientAddress, request.clientPort);
    stats.connections = static_cast<long>(connections.size());
    stats.handlerSeconds = m_handlerSeconds;
    return stats;
}

void FakePlatforms::clearRequests() {
    std::lock_guard lock(m_mutex);
    // The log and the time are reset under one lock, so stats() cannot see one cleared without the
    // other.
    m_requests.clear();
    m_handlerSeconds = 0;
}

ServiceContext::Handler FakePlatforms::recorded(Handler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            // The clock starts before recording, and any pause in the handler counts as handling
            // time. The mutex is not held while the handler runs, so slow requests don't block one
            // another and the handler may call pause(), which takes the same mutex. If the handler
            // throws, the request stays in the log but its time is not added.
            const auto start = std::chrono::steady_clock::now();
            record(req);
            t_recorded = true;
            handler(req, res);
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
            std::lock_guard lock(m_mutex);
            m_handlerSeconds += spent.count();
        };
}

void FakePlatforms::get(const std::string& pattern, Handler handler) {
    m_server->Get(pattern, recorded(std::move(handler)));
}

void FakePlatforms::post(const std::string& pattern, Handler handler) {
    m_server->Post(pattern, recorded(std::move(handler)));
}

void FakePlatforms::put(const std::string& pattern, Handler handler) {
    m_server->Put(pattern, recorded(std::move(handler)));
}

void FakePlatforms::del(const std::string& pattern, Handler handler) {
    m_server->Delete(pattern, recorded(std::move(handler)));
}

void FakePlatforms::record(const httplib::Request& req) {
    // The entry is built before the lock is taken, so parsing and copying do not hold up other
    // workers.
    RecordedRequest request;
    request.method = req.method;
    request.path = req.path;
    request.target = req.target;
    request.query = parseQuery(req.target);
    for (const auto& [name, value] : req.headers)
        if (!isConnectionDetail(name))
            request.headers.emplace_back(name, value);
    request.body = req.body;
    request.clientAddress = req.remote_addr;
    request.clientPort = req.remote_port;
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

bool FakePlatforms::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_mutex);
    // The wait gives up the mutex while it sleeps, so other requests are still recorded. It
    // returns the flag's value: running out the time gives true here, a stop gives false, and
    // spurious wake-ups are ignored.
    return !m_wake.wait_for(lock, duration, [this] { return m_stopping; });
}

} // namespace zenta::fake
