#pragma once
// The HTTP client port on libcurl: plain HTTP and TLS with the standard certificate checks,
// preemptive Basic or bearer authentication, and a read time-out that counts from the last
// byte received rather than from the start of the exchange.

#include "host/core/http.h"

namespace zenta {

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(HttpSettings settings = {});

    HttpResponse send(const HttpRequest& request) override;

private:
    HttpSettings m_settings;
};

} // namespace zenta
