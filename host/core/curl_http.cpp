#include "host/core/curl_http.h"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <fmt/format.h>
#include <memory>
#include <mutex>

namespace zenta {

namespace {

using Clock = std::chrono::steady_clock;

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, SlistCleanup>;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// What one transfer collects; the callbacks below write into it.
struct Exchange {
    CURL* handle = nullptr;
    HttpResponse response;
    Clock::time_point started = Clock::now();
    Clock::time_point lastActivity = Clock::now();
    std::chrono::milliseconds readTimeout{0};
    curl_off_t uploaded = 0;
    bool timedOut = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    exchange->response.body.append(data, size * count);
    exchange->lastActivity = Clock::now();
    return size * count;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    exchange->lastActivity = Clock::now();
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after "100 Continue", say) starts the headers afresh.
        exchange->response.headers.clear();
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return size * count;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    exchange->response.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    return size * count;
}

// The read time-out: libcurl calls this at least once a second while a transfer waits.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadNow) {
    auto* exchange = static_cast<Exchange*>(user);
    const auto now = Clock::now();
    if (uploadNow != exchange->uploaded) {
        exchange->uploaded = uploadNow;
        exchange->lastActivity = now;
    }
    // The connection has its own time-out; the read time-out counts once the request is out.
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(exchange->handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    if (pretransfer <= 0)
        return 0;
    const auto connected = exchange->started + std::chrono::microseconds(pretransfer);
    const auto reference = std::max(exchange->lastActivity, connected);
    if (now - reference > exchange->readTimeout) {
        exchange->timedOut = true;
        return 1;
    }
    return 0;
}

template <class T> void setOption(CURL* handle, CURLoption option, T value) {
    if (curl_easy_setopt(handle, option, value) != CURLE_OK)
        throw HttpError(HttpError::Kind::InvalidRequest,
                        fmt::format("Opção HTTP não suportada ({})", static_cast<int>(option)),
                        std::string());
}

HttpError::Kind kindOf(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpError::Kind::InvalidRequest;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return HttpError::Kind::Connection;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::Kind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return HttpError::Kind::Tls;
    default:
        return HttpError::Kind::Transfer;
    }
}

std::string describe(HttpError::Kind kind, const std::string& url, const std::string& detail) {
    switch (kind) {
    case HttpError::Kind::InvalidRequest:
        return fmt::format("Endereço inválido: {} ({})", url, detail);
    case HttpError::Kind::Connection:
        return fmt::format("Não foi possível conectar a {}: {}", url, detail);
    case HttpError::Kind::Tls:
        return fmt::format("Falha na conexão segura com {}: {}", url, detail);
    case HttpError::Kind::Timeout:
        return fmt::format("Tempo de espera esgotado em {}: {}", url, detail);
    default:
        return fmt::format("Falha na comunicação com {}: {}", url, detail);
    }
}

} // namespace

CurlHttpClient::CurlHttpClient(HttpSettings settings) : m_settings(std::move(settings)) {
    globalInit();
}

HttpResponse CurlHttpClient::send(const HttpRequest& request) {
    const std::string address = urlWithoutCredentials(request.url);
    if (hasLineBreak(request.url))
        throw HttpError(HttpError::Kind::InvalidRequest, "Endereço inválido: " + address, address);

    EasyHandle easy(curl_easy_init());
    if (!easy)
        throw HttpError(HttpError::Kind::Transfer, "Falha ao iniciar a comunicação HTTP", address);
    CURL* handle = easy.get();

    HeaderList headers;
    const auto addHeader = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown)
            throw HttpError(HttpError::Kind::Transfer, "Memória insuficiente", address);
        static_cast<void>(headers.release());
        headers.reset(grown);
    };
    for (const auto& header : request.headers) {
        // A line break in a header would let data write further headers into the request.
        if (header.name.empty() || hasLineBreak(header.name) || hasLineBreak(header.value) ||
            header.name.find(':') != std::string::npos)
            throw HttpError(HttpError::Kind::InvalidRequest,
                            fmt::format("Cabeçalho HTTP inválido \"{}\" para {}",
                                        hasLineBreak(header.name) ? "?" : header.name, address),
                            address);
        addHeader(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    if (request.method != HttpMethod::Get)
        addHeader("Expect:");

    Exchange exchange;
    exchange.handle = handle;
    exchange.readTimeout =
        request.readTimeout.count() > 0 ? request.readTimeout : m_settings.readTimeout;
    char errorText[CURL_ERROR_SIZE] = {};

    setOption(handle, CURLOPT_URL, request.url.c_str());
    setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    setOption(handle, CURLOPT_VERBOSE, 0L);
    setOption(handle, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    if (request.followRedirects) {
        setOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        setOption(handle, CURLOPT_MAXREDIRS, 10L);
    }
    setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.empty())
        setOption(handle, CURLOPT_CAINFO, m_settings.caFile.c_str());
    setOption(handle, CURLOPT_CONNECTTIMEOUT_MS,
              static_cast<long>(m_settings.connectTimeout.count()));
    setOption(handle, CURLOPT_ERRORBUFFER, errorText);
    setOption(handle, CURLOPT_WRITEFUNCTION, &onBody);
    setOption(handle, CURLOPT_WRITEDATA, &exchange);
    setOption(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    setOption(handle, CURLOPT_HEADERDATA, &exchange);
    setOption(handle, CURLOPT_NOPROGRESS, 0L);
    setOption(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
    setOption(handle, CURLOPT_XFERINFODATA, &exchange);

    switch (request.method) {
    case HttpMethod::Get:
        setOption(handle, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Post:
    case HttpMethod::Put:
        setOption(handle, CURLOPT_POST, 1L);
        setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                  static_cast<curl_off_t>(request.body.size()));
        setOption(handle, CURLOPT_POSTFIELDS, request.body.data());
        if (request.method == HttpMethod::Put)
            setOption(handle, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    }

    if (request.basicAuth) {
        setOption(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        setOption(handle, CURLOPT_USERNAME, request.basicAuth->user.c_str());
        setOption(handle, CURLOPT_PASSWORD, request.basicAuth->password.c_str());
    } else if (request.bearerToken) {
        if (hasLineBreak(*request.bearerToken))
            throw HttpError(HttpError::Kind::InvalidRequest,
                            "Token de acesso inválido para " + address, address);
        setOption(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BEARER));
        setOption(handle, CURLOPT_XOAUTH2_BEARER, request.bearerToken->c_str());
    }
    if (headers)
        setOption(handle, CURLOPT_HTTPHEADER, headers.get());

    exchange.started = Clock::now();
    exchange.lastActivity = exchange.started;
    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        if (exchange.timedOut)
            throw HttpError(HttpError::Kind::Timeout,
                            fmt::format("Tempo de espera da resposta esgotado ({} ms) em {}",
                                        exchange.readTimeout.count(), address),
                            address);
        const std::string detail = errorText[0] ? errorText : curl_easy_strerror(code);
        const HttpError::Kind kind = kindOf(code);
        throw HttpError(kind, describe(kind, address, detail), address);
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    exchange.response.status = static_cast<int>(status);
    return std::move(exchange.response);
}

} // namespace zenta
