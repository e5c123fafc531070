#include "tools/fake-platforms/services/monitoring_api.h"

#include <httplib.h>
#include <map>
#include <mutex>
#include <stdexcept>

namespace zenta::fake {

namespace {

void sendBody(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    if (body.is_string())
        res.set_content(body.get<std::string>(), "application/json; charset=UTF-8");
    else
        res.set_content(body.dump(), "application/json; charset=UTF-8");
}

class MonitoringApiService : public FakeService {
public:
    explicit MonitoringApiService(MonitoringApi api) : m_api(std::move(api)) {}

    std::string name() const override { return m_api.name; }

    void install(ServiceContext& context) override {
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

    void login(const httplib::Request& req, httplib::Response& res, ServiceContext& context) {
        const nlohmann::json script = current();
        const nlohmann::json scripted = script.value("login", nlohmann::json::object());
        if (!pauseFor(scripted, context)) {
            res.status = 503;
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

    bool authorised(const httplib::Request& req, const nlohmann::json& script) const {
        if (m_api.callAccepted)
            return m_api.callAccepted(req, script);
        const std::string header = req.get_header_value("Authorization");
        const std::string scheme = "Bearer ";
        if (header.rfind(scheme, 0) != 0)
            return false;
        const std::string token = header.substr(scheme.size());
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
            answer = matching[std::min(calls, matching.size() - 1)];
            ++calls;
        }
        if (!pauseFor(answer, context)) {
            res.status = 503;
            return;
        }
        if (answer.contains("location"))
            res.set_header("Location", text(answer, "location"));
        sendBody(res, answer.value("http_status", 200),
                 answer.value("body", nlohmann::json::object()));
    }

    MonitoringApi m_api;
    mutable std::mutex m_mutex;
    nlohmann::json m_script = nlohmann::json::object();
    std::map<std::string, std::size_t> m_calls;
};

} // namespace

std::unique_ptr<FakeService> makeMonitoringApiService(MonitoringApi api) {
    return std::make_unique<MonitoringApiService>(std::move(api));
}

} // namespace zenta::fake
