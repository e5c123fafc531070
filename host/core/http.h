#pragma once
// The plug-in's view of the outside web services: one request, one answer, clear errors. The
// libcurl adapter realises it (curl_http.h); tests talk to local stand-in servers through it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenta {

class Settings;

enum class HttpMethod { Get, Post, Put };

const char* httpMethodName(HttpMethod method); // "GET", "POST", "PUT"

struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

struct HttpBasicAuth {
    std::string user;
    std::string password;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url; // values in its path and query already percent-encoded
    std::vector<HttpHeader> headers;
    std::string body;
    // Sent with the first request, not after a challenge.
    std::optional<HttpBasicAuth> basicAuth;
    std::optional<std::string> bearerToken;
    // Limits of this request; zero takes the client's setting. Longest wait for the next byte
    // of the answer:
    std::chrono::milliseconds readTimeout{0};
    // Longest time for the whole exchange, redirections included:
    std::chrono::milliseconds totalTimeout{0};
    // Once the answer has begun, fewer than lowSpeedBytes a second over lowSpeedTime ends it:
    std::size_t lowSpeedBytes = 0;
    std::chrono::milliseconds lowSpeedTime{0};
    // Largest answer body (and, apart, largest header block) accepted:
    std::size_t maxAnswerBytes = 0;
    // Follows the server's redirections (http and https only, at most 10). A request that
    // carries credentials or a body stays on its own scheme, host and port: a redirection
    // elsewhere comes back as the answer, unfollowed.
    bool followRedirects = false;
    // Asked while the request waits or moves data: true aborts it (HttpError::Kind::Cancelled).
    // A request that may change something at the server is aborted only until it has gone out
    // in full; after that the server may have taken it, and its answer is awaited (within the
    // limits above) so that the caller keeps what the server gave.
    std::function<bool()> cancelled;
    // A request that changes nothing at the server although it carries a body (a query sent
    // as a POST): abandoned at the person's request at any time, like a GET.
    bool asksOnly = false;
};

struct HttpResponse {
    int status = 0;
    std::vector<HttpHeader> headers; // in the order received, names as the server wrote them
    std::string body;

    bool ok() const { return status >= 200 && status < 300; }
    // The first header of that name (case-insensitive), or "".
    std::string header(std::string_view name) const;
};

// A request that got no answer: no connection, a refused certificate, a time-out, an invalid
// request. The message names the address without any credentials in it.
class HttpError : public std::runtime_error {
public:
    // Cancelled: the person asked to stop and the request was abandoned; not a failure of the
    // server.
    enum class Kind {
        InvalidRequest,
        Connection,
        Tls,
        Timeout,
        Transfer,
        Status,
        TooLarge,
        Cancelled
    };

    HttpError(Kind kind, const std::string& message, std::string url, int status = 0)
        : std::runtime_error(message), m_kind(kind), m_url(std::move(url)), m_status(status) {}

    Kind kind() const { return m_kind; }
    const std::string& url() const { return m_url; }
    int status() const { return m_status; } // for Kind::Status

private:
    Kind m_kind;
    std::string m_url;
    int m_status;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends the request and returns the server's answer, whatever its status code; throws
    // HttpError when there is no answer.
    virtual HttpResponse send(const HttpRequest& request) = 0;
};

// Limits and certificate store for every request that sets none, from the [http] settings.
struct HttpSettings {
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds readTimeout{30000};
    std::chrono::milliseconds totalTimeout{120000};
    std::size_t lowSpeedBytes = 10; // a second, over lowSpeedTime
    std::chrono::milliseconds lowSpeedTime{30000};
    std::size_t maxAnswerBytes = 4 * 1024 * 1024;
    std::string caFile; // extra trusted authorities; "" = system's

    static HttpSettings from(const Settings& settings);
};

// Every character but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX, so a
// value placed into a path segment or a query cannot change the address's structure.
std::string percentEncode(std::string_view value);

// "name=value&name=value" with both sides percent-encoded, in the order given.
std::string queryString(const std::vector<std::pair<std::string, std::string>>& parameters);

// The address with any "user:password@" removed, for messages and logs.
std::string urlWithoutCredentials(std::string_view url);

// An answer's text as UTF-8. The charset of the Content-Type decides when it names UTF-8,
// ISO-8859-1, Windows-1252 or US-ASCII; otherwise text that is valid UTF-8 stays as it is and
// any other text is read as Windows-1252 (as is a declared UTF-8 that is not valid), so no
// byte is ever lost. ISO-8859-1 is read as Windows-1252, its superset, as browsers do.
std::string decodeAnswerText(std::string_view body, std::string_view contentType);

// Throws HttpError(Kind::Status) unless the answer's status is 2xx.
void requireSuccess(const HttpResponse& response, const std::string& url);

} // namespace zenta
