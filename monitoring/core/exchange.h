#pragma once
// The one path every request to a monitoring platform takes. A chain names the resource, builds
// the body and reads the answer; this path resolves the resource (once per operation), sends the
// request with the form's authentication inside the HTTP client's bounds, renews a revoked stored
// token once, decodes the answer, masks every secret it has seen, and writes the integration log
// row, the resource's pointer and the id the platform gave in one unit of work.

#include "host/core/clock.h"
#include "host/core/database.h"
#include "host/core/http.h"
#include "host/core/services.h"
#include "host/core/settings.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_types.h"
#include "monitoring/core/secret_mask.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zenta::monitoring {

// The ports one form instance works through.
struct MonitoringServices {
    Database& db;
    HttpClient& http;
    Clock& clock;
    const Settings& settings;
    LogPort& log;
    // Whether the person asked the operation to stop (the Ui's cancel flag); none never stops.
    std::function<bool()> cancelled = {};
    // How far an operation that walks records has come (`done` of `total`); none shows nothing.
    std::function<void(int done, int total)> progress = {};

    // The host program's services, the log going to `log`, the cancel flag the Ui's.
    static MonitoringServices from(const Services& services, LogPort& log) {
        Ui& ui = services.ui;
        return {services.db,
                services.http,
                services.clock,
                services.settings,
                log,
                [&ui] { return ui.cancelRequested(); },
                [&ui](int done, int total) {
                    ui.progressMaximum(total);
                    ui.progressPosition(done);
                }};
    }
    bool cancelRequested() const { return cancelled && cancelled(); }
};

// One web exchange: what was sent and what came back. `answer` is the body received (as UTF-8),
// or the transport error's message when no answer came.
struct Exchange {
    std::string address;
    int status = 0;
    bool answered = false;
    std::string answer;
};

// A request of a chain: method, the address resolved from the resource, and its JSON body
// (nullopt for none).
struct ApiRequest {
    HttpMethod method = HttpMethod::Get;
    std::string address;
    std::optional<std::string> body;
    std::string contentType = "application/json";
    bool authenticated = true; // with what Autenticacao configured (not the login itself)
};

// Where a record the platform took keeps the id it gave: `update` stores :ID on the record whose
// key is :CHAVE. An empty id is stored as null, as the host's database keeps an empty text.
struct StoredId {
    std::string update;
    Value key;
    std::string id;
};

// How much of an answer the log pane and the log rows keep ([monitoring] log_answer_bytes).
inline constexpr std::size_t kDefaultLogAnswerBytes = 8192;

class ExchangePath {
public:
    explicit ExchangePath(MonitoringServices services);

    void setPlatform(Platform platform, double idApi);
    // A new operation: resources are read afresh and no failure of the last one is pending.
    void beginOperation();

    // The resource `name` of API row `idApi` as the resource query reads it, read once per
    // operation. Starts a new step: the failure row of the step before is written first.
    std::optional<IntegrationResource> resource(double idApi, std::string_view name);

    // What the requests that ask for it authenticate with.
    void useBasic(HttpBasicAuth credentials);
    // `stored` when the token was taken from the API row rather than from a login of this run:
    // a 401 on it means another workstation's login or the platform revoked it.
    void useToken(std::string token, bool stored);
    // Logs in again after a revoked stored token; true when a new token is in use.
    void setRenewal(std::function<bool()> renew) { m_renew = std::move(renew); }

    // Secrets are masked in every text this path hands on: as they stand, JSON-escaped,
    // percent-encoded, and a password inside the Basic value it makes with its user.
    void addSecret(const std::string& secret);
    void addCredentials(const std::string& user, const std::string& password);
    // The tokens of a login answer, also when the answer does not parse.
    void addTokensOf(std::string_view answer);
    std::string mask(std::string text) const;
    // Masked and cut to the log's limit, marked with the full size when cut.
    std::string forLog(std::string text) const;

    // Raises OperationCancelled instead of sending when the person asked to stop and this is a
    // safe point: the exchange before has its row, and no unit of work is open. At such a point
    // the request in flight is also abandoned when the person asks, as far as the HTTP client
    // can do so without losing what the platform took.
    Exchange send(const ApiRequest& request);
    // Requests sent so far: while it stays the same, nothing this path stores has changed.
    std::size_t requestsSent() const { return m_requestsSent; }

    // One log row, the resource's pointer and, when given, the id the platform gave (or the
    // record's own writes), committed together.
    void record(const LogEntry& entry, const StoredId* stored = nullptr,
                const std::function<void()>& alsoWrites = {});
    void record(const LogEntry& entry, const std::function<void()>& writes);

    // A step that failed after its exchange: unless a row for that exchange is written first
    // (the handler's failure row), this one is written when the next step starts or the
    // operation ends, so that no refusal goes unlogged.
    void noteFailure(LogEntry entry);
    void flushFailure();

private:
    const std::optional<IntegrationResource>& lookup(double idApi, std::string_view name);
    // `abortable`: the request may be abandoned in flight when the person asks to stop.
    Exchange sendOnce(const ApiRequest& request, bool abortable);
    void writeRow(const LogEntry& entry);

    MonitoringServices m_services;
    Platform m_platform = Platform::Other;
    double m_idApi = 0;
    std::size_t m_logAnswerBytes = kDefaultLogAnswerBytes;
    std::size_t m_requestsSent = 0;
    std::map<std::pair<double, std::string>, std::optional<IntegrationResource>> m_resources;
    SecretMask m_secrets;
    struct NoAuth {};
    struct Token {
        std::string value;
        bool stored = false;
    };
    std::variant<NoAuth, HttpBasicAuth, Token> m_auth;
    std::function<bool()> m_renew;
    bool m_unrecorded = false; // the last exchange has no row yet
    std::optional<LogEntry> m_pendingFailure;
};

} // namespace zenta::monitoring
