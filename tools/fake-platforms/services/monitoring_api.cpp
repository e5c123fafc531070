/*
 * Serves a scripted JSON web API whose platform-specific parts, such as the login check, come in
 * as functions in a MonitoringApi. install routes the login path to login and the rest of the
 * prefix to call; both take a copy of the script, so a request keeps one consistent view even if
 * script replaces it meanwhile. call checks the credentials, collects the answers for the method
 * and path, and uses a counter per resource to give them in turn. Script and counters share
 * m_mutex, which is not held during delays or while sending.
 */
#include "tools/fake-platforms/services/monitoring_api.h"

#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace zenta::fake {

namespace {

const char* const kJsonType = "application/json; charset=UTF-8";

// A JSON string is sent as its raw characters, without quotes, which lets a script send malformed
// JSON or another format; other values are serialised.
void sendBody(httplib::Response& res, int status, const nlohmann::json& body,
              const std::string& contentType = kJsonType) {
    res.status = status;
    if (body.is_string())
        res.set_content(body.get<std::string>(), contentType);
    else
        res.set_content(body.dump(), contentType);
}

// UTF-8 as ISO-8859-1 bytes (code points past U+00FF become "?"), for a platform that answers in
// Latin-1.
std::string latin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
            const unsigned code =
                (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out.push_back(code < 0x100 ? static_cast<char>(code) : '?');
            i += 2;
        } else {
            // Longer sequences, stray continuation bytes and a lead byte cut off at the end give a
            // single "?"; skipping the continuation bytes keeps E2 82 AC from turning into three.
            out.push_back('?');
            ++i;
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

// A hostile answer that is never held whole: "prefix", then "repeat" `count` times, then
// "suffix", streamed in pieces, one piece every "drip_ms" when set.
void streamBody(httplib::Response& res, int status, const nlohmann::json& stream,
                const std::string& contentType, ServiceContext& context) {
    struct Piece {
        std::string prefix, repeat, suffix;
        long long count = 0;
        int dripMs = 0;
    };
    // The provider runs after this function has returned, so its data and progress live in shared
    // pointers that the lambda owns jointly.
    auto piece = std::make_shared<Piece>();
    piece->prefix = text(stream, "prefix");
    piece->repeat = text(stream, "repeat");
    piece->suffix = text(stream, "suffix");
    piece->count = stream.value("count", 0LL);
    piece->dripMs = stream.value("drip_ms", 0);
    res.status = status;
    // Progress of the stream: -1 before anything is sent, then the number of repetitions sent so
    // far.
    auto sent = std::make_shared<long long>(-1);
    res.set_chunked_content_provider(
        contentType, [piece, sent, &context](std::size_t, httplib::DataSink& sink) {
            // The first piece goes out at once; each later one, the suffix included, waits first.
            // Returning false breaks the transfer off.
            if (piece->dripMs > 0 && *sent >= 0 &&
                !context.pause(std::chrono::milliseconds(piece->dripMs)))
                return false;
            if (*sent < 0) {
                *sent = 0;
                // An empty prefix falls through, so the first call already sends repetitions.
                if (!piece->prefix.empty())
                    return sink.write(piece->prefix.data(), piece->prefix.size());
            }
            if (*sent < piece->count) {
                // Up to 64 KiB at a time, or one repetition while dripping.
                std::string chunk;
                // Whole repetitions are added, so a chunk may pass the limit: with 10 bytes each
                // it stops at 6554 repetitions, 65540 bytes.
                while (*sent < piece->count &&
                       (chunk.empty() || (piece->dripMs == 0 && chunk.size() < 65536))) {
                    chunk += piece->repeat;
                    ++*sent;
                }
                return sink.write(chunk.data(), chunk.size());
            }
            if (!piece->suffix.empty())
                sink.write(piece->suffix.data(), piece->suffix.size());
            // Tells httplib that the body is complete; without it the provider would be called
            // again.
            sink.done();
            return true;
        });
}

class MonitoringApiService : public FakeService {
public:
    explicit MonitoringApiService(MonitoringApi api) : m_api(std::move(api)) {}

    std::string name() const override { return m_api.name; }

    void install(ServiceContext& context) override {
        // The login route goes in first because the pattern below matches its path for POST as
        // well, which matters wherever the first matching route wins.
        if (!m_api.loginPath.empty())
            context.post(m_api.prefix + m_api.loginPath,
                         [this, &context](const httplib::Request& req, httplib::Response& res) {
                             login(req, res, context);
                         });
        const std::string pattern = m_api.prefix + "/.*";
        auto handler = [this, &context](const httplib::Request& req, httplib::Response& res) {
            call(req, res, context);
        };
        context.get(pattern, handler);
        context.post(pattern, handler);
        context.put(pattern, handler);
        context.del(pattern, handler);
    }

    // Validates everything before taking the lock, so a rejected section leaves the old script and
    // its counters untouched.
    void script(const nlohmann::json& section) override {
        if (!section.is_object())
            throw std::invalid_argument(m_api.name + ": the section is a JSON object");
        const nlohmann::json answers = section.value("answers", nlohmann::json::array());
        if (!answers.is_array())
            throw std::invalid_argument(m_api.name + ": \"answers\" is an array");
        for (const auto& answer : answers)
            if (!answer.is_object() || !answer.contains("method") || !answer.contains("path"))
                throw std::invalid_argument(m_api.name +
                                            ": every answer names its \"method\" and \"path\"");
        std::lock_guard lock(m_mutex);
        m_script = section;
        // A new script starts each resource again at its first answer.
        m_calls.clear();
    }

private:
    nlohmann::json current() const {
        std::lock_guard lock(m_mutex);
        return m_script;
    }

    bool pauseFor(const nlohmann::json& answer, ServiceContext& context) {
        const int delay = answer.value("delay_ms", 0);
        return delay <= 0 || context.pause(std::chrono::milliseconds(delay));
    }

    // A scripted stream, body or status replaces the credential check altogether; a "login" with
    // just a delay still goes through it. loginAccepted and loginAnswer must be set for a platform
    // with a login path, since calling an empty std::function throws.
    void login(const httplib::Request& req, httplib::Response& res, ServiceContext& context) {
        const nlohmann::json script = current();
        const nlohmann::json scripted = script.value("login", nlohmann::json::object());
        if (!pauseFor(scripted, context)) {
            res.status = 503;
            return;
        }
        // contains comes first because operator[] on a const JSON object is undefined for a
        // missing key.
        if (scripted.contains("stream")) {
            streamBody(res, scripted.value("http_status", 200), scripted["stream"], kJsonType,
                       context);
            return;
        }
        if (scripted.contains("body") || scripted.contains("http_status")) {
            sendBody(res, scripted.value("http_status", 200),
                     scripted.value("body", nlohmann::json::object()));
            return;
        }
        if (!m_api.loginAccepted(req, script)) {
            sendBody(res, 401, {{"message", "invalid credentials"}});
            return;
        }
        sendBody(res, 200, m_api.loginAnswer(text(script, "token")));
    }

    // A platform's own callAccepted replaces the bearer check entirely, including the "tokens"
    // list.
    bool authorised(const httplib::Request& req, const nlohmann::json& script) const {
        if (m_api.callAccepted)
            return m_api.callAccepted(req, script);
        const std::string header = req.get_header_value("Authorization");
        const std::string scheme = "Bearer ";
        // rfind with position 0 tests the start of the header only; the comparison is
        // case-sensitive.
        if (header.rfind(scheme, 0) != 0)
            return false;
        const std::string token = header.substr(scheme.size());
        // The test for an empty token keeps a bare "Bearer " from matching a script whose token is
        // empty.
        if (!token.empty() && token == text(script, "token"))
            return true;
        for (const auto& accepted : script.value("tokens", nlohmann::json::array()))
            if (accepted.is_string() && accepted.get<std::string>() == token)
                return true;
        return false;
    }

    void call(const httplib::Request& req, httplib::Response& res, ServiceContext& context) {
        const nlohmann::json script = current();
        if (!authorised(req, script)) {
            sendBody(res, 401, {{"message", "unauthorized"}});
            return;
        }
        // The route pattern guarantees the prefix, so substr stays in range: "/ravex/x" becomes
        // "/x". httplib keeps the query string out of req.path, so it plays no part in the match.
        const std::string path = req.path.substr(m_api.prefix.size());
        std::vector<nlohmann::json> matching;
        for (const auto& answer : script.value("answers", nlohmann::json::array()))
            if (text(answer, "method") == req.method && text(answer, "path") == path)
                matching.push_back(answer);
        if (matching.empty()) {
            sendBody(res, 404, {{"message", "no scripted answer for " + req.method + " " + path}});
            return;
        }
        nlohmann::json answer;
        {
            std::lock_guard lock(m_mutex);
            std::size_t& calls = m_calls[req.method + " " + path];
            // With two answers the calls 0, 1, 2 pick indexes 0, 1, 1. The 404 above ensures that
            // matching is not empty, as size() - 1 would wrap otherwise. Requests refused with 401
            // or 404 do not advance the counter.
            answer = matching[std::min(calls, matching.size() - 1)];
            ++calls;
        }
        if (!pauseFor(answer, context)) {
            res.status = 503;
            return;
        }
        if (answer.contains("location"))
            res.set_header("Location", text(answer, "location"));
        const std::string contentType = answer.value("content_type", std::string(kJsonType));
        const int status = answer.value("http_status", 200);
        if (answer.contains("stream")) {
            streamBody(res, status, answer["stream"], contentType, context);
            return;
        }
        nlohmann::json body = answer.value("body", nlohmann::json::object());
        // The converted body must stay a string: sendBody passes strings through, whereas dump()
        // would throw on bytes that are not valid UTF-8.
        if (text(answer, "encoding") == "latin1")
            body = latin1(body.is_string() ? body.get<std::string>() : body.dump());
        sendBody(res, status, body, contentType);
    }

    // Set at construction and not changed afterwards, so it is read without the lock.
    MonitoringApi m_api;
    mutable std::mutex m_mutex;
    nlohmann::json m_script = nlohmann::json::object();
    // Calls answered so far, keyed by method and path, such as "POST /rotas/R1/liberar".
    std::map<std::string, std::size_t> m_calls;
};

} // namespace

std::unique_ptr<FakeService> makeMonitoringApiService(MonitoringApi api) {
    return std::make_unique<MonitoringApiService>(std::move(api));
}

} // namespace zenta::fake
