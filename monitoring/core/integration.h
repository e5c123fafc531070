#pragma once
// The integration console's tables as the monitoring form uses them: a resource resolved by
// name under an API row, the cached token, the integration log row, the platforms' login
// requests and token answers, and the field search over JSON answers.

#include "host/core/clock.h"
#include "host/core/database.h"
#include "host/core/http.h"
#include "monitoring/core/monitoring_types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenta::monitoring {

// One row of the resource query (Q_ParametrosIntegracao); text columns trimmed as the query
// reads them, a null column as nullopt.
struct IntegrationResource {
    double idApi = 0;
    std::string integracao;
    std::optional<std::string> operador;
    std::optional<std::string> usuario;
    std::optional<std::string> senha;
    std::optional<std::string> token;
    std::string nomeRecurso; // upper case
    std::string recurso;     // the API's url followed by the resource's path
    double idRecurso = 0;
    std::optional<std::string> dataInicial; // the pointer, "dd/mm/yyyy hh:mm:ss"
};

// The resource named `name` (any case) of API row `idApi`, or nullopt.
std::optional<IntegrationResource> queryIntegrationResource(Database& db, double idApi,
                                                            std::string_view name);

// The token query (Q_ValidaToken): the cached token and the end of its validity, the
// resource's pointer plus 120 minutes (nullopt when the pointer is null).
struct CachedToken {
    std::optional<std::string> token;
    std::optional<DateTime> validUntil;
};
CachedToken queryCachedToken(Database& db, double idApi, std::string_view name);

// True while `now` is not later than the token's validity; no token or no pointer is expired.
bool tokenReusable(const CachedToken& cached, const DateTime& now);

// The login exchange of a platform that hands out tokens: the body sent, its content type, and
// the request as the integration log records it (with the password masked).
struct LoginRequest {
    std::string body;
    std::string contentType;
    std::string recorded;
};
// PathFind: {"operationCode", "userCode", "uuid"} as JSON. Ravex: password, username and
// grant_type form-encoded (each value percent-encoded), recorded as an empty JSON object.
LoginRequest loginRequest(Platform platform, const IntegrationResource& resource);

// The token of a login answer: PathFind's "token", Ravex's "access_token"; nullopt when the
// answer is not a JSON object or has no such text field.
std::optional<std::string> tokenFromAnswer(Platform platform, std::string_view answer);

// What the log rows and lines show for a password or a token.
inline constexpr const char* kSecretMask = "********";
// The text with every occurrence of each non-empty secret (as it stands and as JSON writes it
// inside a string) replaced by the mask.
std::string maskSecrets(std::string text, const std::vector<std::string>& secrets);

// The documented default content type of the form's client, kept exactly as the host sends it.
inline constexpr const char* kDefaultContentType = "applicationx/www-form-urlencoded";

// The operation word of a log row's description: 0 "INCLUSÃO" ... 4 "PATCH".
const char* operationWord(int tipo);
// The description with its operation word, after a blank unless the description is empty.
std::string describeExchange(const std::string& description, int tipo);

// `situacao` and `resolve_integracao` of a log row from the exchange's status code.
struct Outcome {
    std::string situacao;
    int resolve = 1;
    bool operator==(const Outcome&) const = default;
};
Outcome outcomeOfStatus(int statusCode);
// The same for an exchange whose answer is known: a 2xx answer in which the platform refuses
// (a "success" of false, a non-empty "error" or "errors") needs the user's attention as a
// refusal of the client's request does.
Outcome outcomeOf(int statusCode, std::string_view answer);
// True when a JSON object answer says, at its top level, that the platform refused.
bool answerRefuses(std::string_view answer);

// One row of the integration log, as gravarLogIntegracao takes it.
struct LogEntry {
    std::string resourceName;
    int tipo = 0;
    std::string description;
    std::string answer;
    std::string request;
    std::string key;
    int statusCode = 0;
    double idApi = 0;
    // A row of a step that failed: never recorded as settled, whatever the status received.
    bool failure = false;
};

// Inserts the row for the named resource and, unless the resource is "obterRotas", moves its
// pointer to the clock's local time. Writes nothing when the resource is not configured.
void gravarLogIntegracao(Database& db, Clock& clock, const LogEntry& entry);
// The statements of one log row for a resolved resource, queued on the connection (one round
// trip inside a unit of work): the row, and the pointer unless the resource is "obterRotas".
void queueLogRow(Database& db, Clock& clock, const IntegrationResource& resource,
                 const LogEntry& entry);

// The text cut to `limit` bytes (on a character boundary) and marked with its full size.
std::string cutForLog(std::string text, std::size_t limit);

// The token texts of a login answer ("access_token", "token"), found also in an answer that
// does not parse as JSON, so that they can be masked wherever the answer is shown.
std::vector<std::string> tokensInAnswer(std::string_view answer);

// The text of the first scalar field named `value` (trimmed, any case) found depth first in a
// JSON object answer; arrays are searched in their first element only; "" when none, and for
// an answer nested deeper than kJsonMaxDepth.
std::string getCamposJsonString(std::string_view json, std::string_view value);

// "dd/mm/yyyy hh:mm:ss", the integration tables' time text.
std::string integrationTime(const DateTime& time);

} // namespace zenta::monitoring
