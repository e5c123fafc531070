#pragma once
// The plug-in's view of the outside web services: one request, one answer, clear errors. The
// libcurl adapter realises it (curl_http.h); tests talk to local stand-in servers through it.

#include <chrono>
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
    // Longest wait for the next byte of the answer; zero takes the client's default.
    std::chrono::milliseconds readTimeout{0};
    // Follows the server's redirections (http and https only); credentials go only to the
    // host first asked.
    bool followRedirects = false;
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
    enum class Kind { InvalidRequest, Connection, Tls, Timeout, Transfer, Status };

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

// Time-outs and certificate store for every request, from the [http] settings.
struct HttpSettings {
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds readTimeout{30000}; // when a request sets none
    std::string caFile;                           // extra trusted authorities; "" = system's

    static HttpSettings from(const Settings& settings);
};

// Every character but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX, so a
// value placed into a path segment or a query cannot change the address's structure.
std::string percentEncode(std::string_view value);

// "name=value&name=value" with both sides percent-encoded, in the order given.
std::string queryString(const std::vector<std::pair<std::string, std::string>>& parameters);

// The address with any "user:password@" removed, for messages and logs.
std::string urlWithoutCredentials(std::string_view url);

// Throws HttpError(Kind::Status) unless the answer's status is 2xx.
void requireSuccess(const HttpResponse& response, const std::string& url);

} // namespace zenta
