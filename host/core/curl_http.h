#pragma once
// The HTTP client port on libcurl: plain HTTP and TLS with the standard certificate checks,
// preemptive Basic or bearer authentication, and bounds on every exchange: a read time-out that
// counts from the last byte received rather than from the start, a low-speed limit, an overall
// limit and a largest answer, so that no server can keep a request or its memory forever.
// Consecutive requests reuse the kept-alive connection (and TLS session) of the last one.

#include "host/core/http.h"

#include <memory>

namespace zenta {

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(HttpSettings settings = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // Safe to call from several threads; each request in flight has its own connection.
    HttpResponse send(const HttpRequest& request) override;

private:
    struct Handles;

    HttpSettings m_settings;
    std::unique_ptr<Handles> m_handles; // libcurl state kept between requests
};

} // namespace zenta
