#include "host/core/curl_http.h"

#include "host/core/text.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <curl/curl.h>
#include <deque>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zenta {

// Outside the file-local namespace: CurlHttpClient::Handles, a member of a class with external
// linkage, holds them.
struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kMaxRedirects = 10;

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;
using CurlText = std::unique_ptr<char, CurlFree>;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The limits of one request: its own where it sets them, the client's otherwise.
struct Limits {
    milliseconds readTimeout;
    milliseconds totalTimeout;
    std::size_t lowSpeedBytes;
    milliseconds lowSpeedTime;
    std::size_t maxAnswerBytes;

    Limits(const HttpRequest& request, const HttpSettings& settings)
        : readTimeout(pick(request.readTimeout, settings.readTimeout)),
          totalTimeout(pick(request.totalTimeout, settings.totalTimeout)),
          lowSpeedBytes(pick(request.lowSpeedBytes, settings.lowSpeedBytes)),
          lowSpeedTime(pick(request.lowSpeedTime, settings.lowSpeedTime)),
          maxAnswerBytes(pick(request.maxAnswerBytes, settings.maxAnswerBytes)) {}

private:
    template <class T> static T pick(T own, T fallback) { return own > T{} ? own : fallback; }
};

// Why a transfer was cut short by this side.
enum class Cut { None, ReadTimeout, TotalTimeout, LowSpeed, TooLarge, Cancelled };

// Bytes received by a moment, for the low-speed limit.
struct Sample {
    SteadyClock::time_point at;
    std::size_t received;
};

// Samples closer than this add nothing to the low-speed measure, only memory.
constexpr milliseconds kSampleStep{200};

// What one transfer collects; the callbacks below write into it.
struct Exchange {
    const Limits* limits = nullptr;
    const HttpRequest* request = nullptr;
    HttpMethod method = HttpMethod::Get; // of this hop
    SteadyClock::time_point deadline;
    HttpResponse response;
    std::optional<SteadyClock::time_point> requestOut; // the connection is up, the request leaves
    SteadyClock::time_point lastActivity;
    curl_off_t uploaded = 0;
    std::size_t received = 0; // header and body bytes of the answer
    std::size_t headerBytes = 0;
    std::deque<Sample> samples;
    Cut cut = Cut::None;

    void noteReceived(std::size_t bytes) {
        const auto now = SteadyClock::now();
        if (received == 0)
            samples.push_back({now, 0});
        received += bytes;
        lastActivity = now;
    }

    // Fewer than lowSpeedBytes a second over the last lowSpeedTime, once the answer has begun
    // (before its first byte the read time-out alone rules, so a server may think at length).
    bool tooSlow(SteadyClock::time_point now) {
        if (samples.empty())
            return false;
        if (now - samples.back().at >= kSampleStep)
            samples.push_back({now, received});
        const auto windowStart = now - limits->lowSpeedTime;
        while (samples.size() > 1 && samples[1].at <= windowStart)
            samples.pop_front();
        const Sample& first = samples.front();
        if (first.at > windowStart)
            return false;
        const auto expected = std::max<std::size_t>(
            1,
            limits->lowSpeedBytes * static_cast<std::size_t>(limits->lowSpeedTime.count()) / 1000);
        return received - first.received < expected;
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    exchange->noteReceived(bytes);
    // Stops reading at once: returning less than given ends the transfer.
    if (exchange->response.body.size() + bytes > exchange->limits->maxAnswerBytes) {
        exchange->cut = Cut::TooLarge;
        return 0;
    }
    exchange->response.body.append(data, bytes);
    return bytes;
}

std::optional<std::size_t> parseSize(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    exchange->noteReceived(bytes);
    exchange->headerBytes += bytes;
    if (exchange->headerBytes > exchange->limits->maxAnswerBytes) {
        exchange->cut = Cut::TooLarge;
        return 0;
    }
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after "100 Continue", say) starts the headers afresh.
        exchange->response.headers.clear();
        return bytes;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return bytes;
    const std::string_view name = line.substr(0, colon);
    const std::string value = trim(line.substr(colon + 1));
    // An announced size past the limit ends the exchange before its body is read.
    if (iequals(name, "Content-Length")) {
        const auto length = parseSize(value);
        if (length && *length > exchange->limits->maxAnswerBytes) {
            exchange->cut = Cut::TooLarge;
            return 0;
        }
    }
    exchange->response.headers.push_back({std::string(name), value});
    return bytes;
}

// Called once the connection is up (new or reused), right before the request goes out.
int onRequestOut(void* user, char*, char*, int, int) {
    auto* exchange = static_cast<Exchange*>(user);
    exchange->requestOut = SteadyClock::now();
    exchange->lastActivity = *exchange->requestOut;
    return CURL_PREREQFUNC_OK;
}

// The time limits: libcurl calls this at least once a second while a transfer waits, and after
// every piece of data.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow) {
    auto* exchange = static_cast<Exchange*>(user);
    if (exchange->request->cancelled && exchange->request->cancelled()) {
        // A reading asks nothing of the server; a writing one is dropped only while the server
        // cannot have it whole.
        const bool unsent = !exchange->requestOut || (uploadTotal > 0 && uploadNow < uploadTotal);
        if (exchange->method == HttpMethod::Get || exchange->request->asksOnly || unsent) {
            exchange->cut = Cut::Cancelled;
            return 1;
        }
    }
    const auto now = SteadyClock::now();
    if (now >= exchange->deadline) {
        exchange->cut = Cut::TotalTimeout;
        return 1;
    }
    // The connection has its own time-out; the read time-out counts once the request is out.
    if (!exchange->requestOut)
        return 0;
    if (uploadNow != exchange->uploaded) {
        exchange->uploaded = uploadNow;
        exchange->lastActivity = now;
    }
    if (now - exchange->lastActivity > exchange->limits->readTimeout) {
        exchange->cut = Cut::ReadTimeout;
        return 1;
    }
    if (exchange->tooSlow(now)) {
        exchange->cut = Cut::LowSpeed;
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

// The error for a transfer this side cut short.
HttpError cutError(Cut cut, const Limits& limits, const std::string& address) {
    switch (cut) {
    case Cut::ReadTimeout:
        return HttpError(HttpError::Kind::Timeout,
                         fmt::format("Tempo de espera da resposta esgotado ({} ms) em {}",
                                     limits.readTimeout.count(), address),
                         address);
    case Cut::TotalTimeout:
        return HttpError(HttpError::Kind::Timeout,
                         describe(HttpError::Kind::Timeout, address,
                                  fmt::format("a requisição não terminou em {} ms",
                                              limits.totalTimeout.count())),
                         address);
    case Cut::LowSpeed:
        return HttpError(HttpError::Kind::Timeout,
                         describe(HttpError::Kind::Timeout, address,
                                  fmt::format("menos de {} bytes por segundo durante {} ms",
                                              limits.lowSpeedBytes, limits.lowSpeedTime.count())),
                         address);
    case Cut::Cancelled:
        return HttpError(HttpError::Kind::Cancelled,
                         fmt::format("Requisição a {} interrompida pelo usuário", address),
                         address);
    case Cut::TooLarge:
    case Cut::None:
        break;
    }
    return HttpError(
        HttpError::Kind::TooLarge,
        fmt::format("A resposta de {} excede o limite de {} bytes", address, limits.maxAnswerBytes),
        address);
}

// Scheme, host and effective port of an absolute address: what a redirection may not change
// for a request that carries credentials or a body.
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;

    bool operator==(const Origin& other) const {
        return iequals(scheme, other.scheme) && iequals(host, other.host) && port == other.port;
    }
};

std::optional<std::string> urlPart(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return std::nullopt;
    const CurlText owned(text);
    return std::string(text);
}

UrlHandle parseUrl(const std::string& address) {
    UrlHandle url(curl_url());
    if (url && curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        url.reset();
    return url;
}

std::optional<Origin> originOf(const std::string& address) {
    const UrlHandle url = parseUrl(address);
    if (!url)
        return std::nullopt;
    auto scheme = urlPart(url.get(), CURLUPART_SCHEME);
    auto host = urlPart(url.get(), CURLUPART_HOST);
    auto port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port)
        return std::nullopt;
    return Origin{std::move(*scheme), std::move(*host), std::move(*port)};
}

bool isWebScheme(const std::string& address) {
    const UrlHandle url = parseUrl(address);
    const auto scheme = url ? urlPart(url.get(), CURLUPART_SCHEME) : std::nullopt;
    return scheme && (iequals(*scheme, "http") || iequals(*scheme, "https"));
}

// Whether a redirection elsewhere could hand something of the request to a stranger: a
// password or token (as fields, in the address or as a header) or a body (a login form, data).
bool carriesSecretsOrBody(const HttpRequest& request) {
    if (request.basicAuth || request.bearerToken || request.method != HttpMethod::Get ||
        !request.body.empty())
        return true;
    for (const auto& header : request.headers)
        for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie"})
            if (iequals(header.name, name))
                return true;
    const UrlHandle url = parseUrl(request.url);
    return url && (urlPart(url.get(), CURLUPART_USER) || urlPart(url.get(), CURLUPART_PASSWORD));
}

bool isRedirection(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One hop of a request: where it goes and with what method and body.
struct Hop {
    std::string url;
    HttpMethod method;
    std::string_view body;
};

struct HopResult {
    HttpResponse response;
    std::string redirectUrl; // the resolved Location of a redirection, or ""
};

} // namespace

// Easy handles kept between requests: each holds its live connections and TLS sessions, so the
// next request to the same origin goes out on the same connection.
struct CurlHttpClient::Handles {
    std::mutex mutex;
    std::vector<EasyHandle> idle;
};

namespace {

// One handle for the duration of a request, back to the idle list afterwards.
class Lease {
public:
    Lease(std::mutex& mutex, std::vector<EasyHandle>& idle) : m_mutex(mutex), m_idle(idle) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                m_handle = std::move(m_idle.back());
                m_idle.pop_back();
            }
        }
        if (!m_handle)
            m_handle.reset(curl_easy_init());
    }
    ~Lease() {
        if (!m_handle)
            return;
        // No option may point at this request's memory once it is over.
        curl_easy_reset(m_handle.get());
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(m_handle));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    CURL* get() const { return m_handle.get(); }

private:
    std::mutex& m_mutex;
    std::vector<EasyHandle>& m_idle;
    EasyHandle m_handle;
};

HopResult perform(CURL* handle, const HttpRequest& request, const Hop& hop,
                  const HttpSettings& settings, const Limits& limits,
                  SteadyClock::time_point deadline) {
    const std::string address = urlWithoutCredentials(hop.url);
    curl_easy_reset(handle);

    HeaderList headers;
    const auto addHeader = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown)
            throw HttpError(HttpError::Kind::Transfer, "Memória insuficiente", address);
        static_cast<void>(headers.release());
        headers.reset(grown);
    };
    for (const auto& header : request.headers)
        addHeader(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    if (hop.method != HttpMethod::Get)
        addHeader("Expect:");

    Exchange exchange;
    exchange.limits = &limits;
    exchange.request = &request;
    exchange.method = hop.method;
    exchange.deadline = deadline;
    char errorText[CURL_ERROR_SIZE] = {};

    setOption(handle, CURLOPT_URL, hop.url.c_str());
    setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    setOption(handle, CURLOPT_VERBOSE, 0L);
    // Redirections are followed by the caller, hop by hop, to check where each one leads.
    setOption(handle, CURLOPT_FOLLOWLOCATION, 0L);
    setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty())
        setOption(handle, CURLOPT_CAINFO, settings.caFile.c_str());
    setOption(handle, CURLOPT_CONNECTTIMEOUT_MS,
              static_cast<long>(settings.connectTimeout.count()));
    // The overall limit is kept by onProgress with its own message; libcurl's own time-out
    // stands behind it only should a wait ever pass without a progress call.
    const auto remaining = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now()) +
                           milliseconds(5000);
    setOption(handle, CURLOPT_TIMEOUT_MS, std::max(static_cast<long>(remaining.count()), 1L));
    setOption(handle, CURLOPT_ERRORBUFFER, errorText);
    setOption(handle, CURLOPT_WRITEFUNCTION, &onBody);
    setOption(handle, CURLOPT_WRITEDATA, &exchange);
    setOption(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    setOption(handle, CURLOPT_HEADERDATA, &exchange);
    setOption(handle, CURLOPT_PREREQFUNCTION, &onRequestOut);
    setOption(handle, CURLOPT_PREREQDATA, &exchange);
    setOption(handle, CURLOPT_NOPROGRESS, 0L);
    setOption(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
    setOption(handle, CURLOPT_XFERINFODATA, &exchange);

    switch (hop.method) {
    case HttpMethod::Get:
        setOption(handle, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Post:
    case HttpMethod::Put:
        setOption(handle, CURLOPT_POST, 1L);
        setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
        setOption(handle, CURLOPT_POSTFIELDS, hop.body.data());
        if (hop.method == HttpMethod::Put)
            setOption(handle, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    }

    if (request.basicAuth) {
        setOption(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        setOption(handle, CURLOPT_USERNAME, request.basicAuth->user.c_str());
        setOption(handle, CURLOPT_PASSWORD, request.basicAuth->password.c_str());
    } else if (request.bearerToken) {
        setOption(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BEARER));
        setOption(handle, CURLOPT_XOAUTH2_BEARER, request.bearerToken->c_str());
    }
    if (headers)
        setOption(handle, CURLOPT_HTTPHEADER, headers.get());

    exchange.lastActivity = SteadyClock::now();
    const CURLcode code = curl_easy_perform(handle);
    if (exchange.cut != Cut::None)
        throw cutError(exchange.cut, limits, address);
    if (code != CURLE_OK) {
        const std::string detail = errorText[0] ? errorText : curl_easy_strerror(code);
        const HttpError::Kind kind = kindOf(code);
        throw HttpError(kind, describe(kind, address, detail), address);
    }
    HopResult result;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    exchange.response.status = static_cast<int>(status);
    result.response = std::move(exchange.response);
    char* location = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        result.redirectUrl = location;
    return result;
}

} // namespace

CurlHttpClient::CurlHttpClient(HttpSettings settings)
    : m_settings(std::move(settings)), m_handles(std::make_unique<Handles>()) {
    globalInit();
}

CurlHttpClient::~CurlHttpClient() = default;

HttpResponse CurlHttpClient::send(const HttpRequest& request) {
    const std::string address = urlWithoutCredentials(request.url);
    if (hasLineBreak(request.url))
        throw HttpError(HttpError::Kind::InvalidRequest, "Endereço inválido: " + address, address);
    for (const auto& header : request.headers) {
        // A line break in a header would let data write further headers into the request.
        if (header.name.empty() || hasLineBreak(header.name) || hasLineBreak(header.value) ||
            header.name.find(':') != std::string::npos)
            throw HttpError(HttpError::Kind::InvalidRequest,
                            fmt::format("Cabeçalho HTTP inválido \"{}\" para {}",
                                        hasLineBreak(header.name) ? "?" : header.name, address),
                            address);
    }
    if (!request.basicAuth && request.bearerToken && hasLineBreak(*request.bearerToken))
        throw HttpError(HttpError::Kind::InvalidRequest, "Token de acesso inválido para " + address,
                        address);

    const Limits limits(request, m_settings);
    const auto deadline = SteadyClock::now() + limits.totalTimeout;
    const Lease lease(m_handles->mutex, m_handles->idle);
    if (!lease.get())
        throw HttpError(HttpError::Kind::Transfer, "Falha ao iniciar a comunicação HTTP", address);

    const bool staysHome = carriesSecretsOrBody(request);
    const std::optional<Origin> home = originOf(request.url);
    Hop hop{request.url, request.method, request.body};
    for (int redirects = 0;; ++redirects) {
        HopResult result = perform(lease.get(), request, hop, m_settings, limits, deadline);
        const int status = result.response.status;
        if (!request.followRedirects || !isRedirection(status) || result.redirectUrl.empty() ||
            !isWebScheme(result.redirectUrl))
            return std::move(result.response);
        // Elsewhere, a password, token or body would reach a server nobody chose: the caller
        // gets the redirection itself as the answer.
        if (staysHome && (!home || originOf(result.redirectUrl) != home))
            return std::move(result.response);
        if (redirects == kMaxRedirects)
            throw HttpError(HttpError::Kind::Transfer,
                            describe(HttpError::Kind::Transfer, address,
                                     fmt::format("mais de {} redirecionamentos", kMaxRedirects)),
                            address);
        // 307 and 308 repeat the request as it was; the others turn it into a plain GET.
        if (status != 307 && status != 308 && hop.method != HttpMethod::Get) {
            hop.method = HttpMethod::Get;
            hop.body = {};
        }
        hop.url = std::move(result.redirectUrl);
    }
}

} // namespace zenta
