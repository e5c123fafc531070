/*
 * Holds the plain-text side of HTTP: limits read from settings, address building and masking,
 * answer decoding and the status check. No connection is opened here and no state is kept between
 * calls. Encoding runs one way, queryString passing both sides of each pair through percentEncode.
 * Masking runs in two steps, urlWithoutCredentials cutting the user part and then handing the rest
 * to withoutQueryValues. requireSuccess relies on that masking for the error it throws.
 */
#include "host/core/http.h"

#include "host/core/cp1252.h"
#include "host/core/settings.h"
#include "host/core/text.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

namespace zenta {

const char* httpMethodName(HttpMethod method) {
    switch (method) {
    case HttpMethod::Get:
        return "GET";
    case HttpMethod::Post:
        return "POST";
    case HttpMethod::Put:
        return "PUT";
    }
    return "GET";
}

std::string HttpResponse::header(std::string_view name) const {
    const auto same = [&](const HttpHeader& h) { return iequals(h.name, name); };
    const auto found = std::find_if(headers.begin(), headers.end(), same);
    return found == headers.end() ? std::string() : found->value;
}

HttpSettings HttpSettings::from(const Settings& settings) {
    HttpSettings http;
    // A missing, unreadable, zero or negative value keeps the default.
    const auto positive = [&](const char* key, int fallback) {
        const int value = settings.intValue("http", key, fallback);
        return value > 0 ? value : fallback;
    };
    // The settings are whole seconds; the fields hold milliseconds, so 30 is stored as 30000.
    http.connectTimeout = std::chrono::seconds(positive("connect_timeout_seconds", 30));
    http.readTimeout = std::chrono::seconds(positive("timeout_seconds", 30));
    http.totalTimeout = std::chrono::seconds(positive("total_timeout_seconds", 120));
    http.lowSpeedBytes = static_cast<std::size_t>(positive("low_speed_bytes_per_second", 10));
    http.lowSpeedTime = std::chrono::seconds(positive("low_speed_seconds", 30));
    http.maxAnswerBytes = static_cast<std::size_t>(positive("max_answer_bytes", 4 * 1024 * 1024));
    http.caFile = settings.value("http", "ca_file");
    return http;
}

std::string percentEncode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    // Iterating as unsigned char keeps bytes from 0x80 up non-negative, which std::isalnum
    // requires. Each byte is encoded by itself: a space becomes %20 and a two-byte UTF-8 "é"
    // becomes %C3%A9.
    for (const unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string queryString(const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        // Every pair adds at least "=", so a non-empty string reliably means a pair came before,
        // even one with an empty name. The pairs (a, "1 2") and (b, "") give "a=1%202&b=".
        if (!out.empty())
            out.push_back('&');
        out += percentEncode(name) + "=" + percentEncode(value);
    }
    return out;
}

namespace {

// Query values can be secrets as well (a token, a key): only the names stay.
std::string withoutQueryValues(std::string url) {
    const auto query = url.find('?');
    if (query == std::string::npos)
        return url;
    const auto fragment = url.find('#', query);
    const std::string tail = fragment == std::string::npos ? "" : url.substr(fragment);
    // This view points into url, which must stay unmodified until the loop is done.
    const std::string_view parameters = std::string_view(url).substr(
        query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
    std::string masked = url.substr(0, query + 1);
    std::size_t start = 0;
    // The bound is inclusive so that an empty part after a trailing "&" is still visited and its
    // separator kept. On the last part end equals the size, so start becomes size + 1 and the loop
    // stops.
    while (start <= parameters.size()) {
        const auto end = std::min(parameters.find('&', start), parameters.size());
        const std::string_view parameter = parameters.substr(start, end - start);
        if (start > 0)
            masked += '&';
        // A part without "=" may itself be the secret, so it is masked whole: "id=7&tok&x="
        // becomes "id=***&***&x=***".
        const auto equals = parameter.find('=');
        if (equals != std::string_view::npos)
            masked += std::string(parameter.substr(0, equals)) + "=***";
        else if (!parameter.empty())
            masked += "***";
        start = end + 1;
    }
    return masked + tail;
}

} // namespace

std::string urlWithoutCredentials(std::string_view url) {
    const auto scheme = url.find("://");
    const std::size_t authorityStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    // The authority stops at the first "/", "?" or "#", so an "@" further on in a path or query is
    // not taken for the end of credentials.
    const auto authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string_view authority = url.substr(
        authorityStart, authorityEnd == std::string_view::npos ? std::string_view::npos
                                                               : authorityEnd - authorityStart);
    // The last "@" is the separator, so a password holding a raw "@" is removed in full:
    // "u:p@ss@host/a?k=1" comes out as "host/a?k=***".
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos)
        return withoutQueryValues(std::string(url));
    return withoutQueryValues(std::string(url.substr(0, authorityStart)) +
                              std::string(url.substr(authorityStart + at + 1)));
}

namespace {

// Whether the charset parameter of a media type ("text/plain; charset=\"latin1\"") names
// ISO-8859-1 or Windows-1252. A declared UTF-8 or US-ASCII needs nothing of its own: valid
// bytes stay as they are, and broken ones are read as undeclared text is.
bool declaresWindows1252(std::string_view contentType) {
    std::size_t start = contentType.find(';');
    while (start != std::string_view::npos) {
        const auto end = contentType.find(';', start + 1);
        const std::string parameter = trim(contentType.substr(
            start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1));
        // Advanced before the checks below, because their continue would otherwise examine the
        // same parameter forever.
        start = end;
        const auto equals = parameter.find('=');
        if (equals == std::string::npos || !iequals(trim(parameter.substr(0, equals)), "charset"))
            continue;
        std::string name = trim(parameter.substr(equals + 1));
        // The length check keeps a single quote character from counting as both the opening and
        // the closing one.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = trim(name.substr(1, name.size() - 2));
        for (const char* latin : {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1",
                                  "l1", "windows-1252", "cp1252", "x-cp1252"})
            if (iequals(name, latin))
                return true;
        // The first charset parameter settles the answer; later ones are not read.
        return false;
    }
    return false;
}

} // namespace

std::string decodeAnswerText(std::string_view body, std::string_view contentType) {
    // The declaration is tested before the bytes, so a declared Latin-1 body is converted even if
    // it happens to be valid UTF-8: bytes C3 A9 give "Ã©" when declared so and "é" when not.
    if (!declaresWindows1252(contentType) && isValidUtf8(body))
        return std::string(body);
    return fromWindows1252(body);
}

void requireSuccess(const HttpResponse& response, const std::string& url) {
    if (response.ok())
        return;
    // The masked address goes into both the message and the exception's url(), so neither repeats
    // the credentials.
    const std::string address = urlWithoutCredentials(url);
    throw HttpError(HttpError::Kind::Status,
                    fmt::format("O servidor respondeu HTTP {} para {}", response.status, address),
                    address, response.status);
}

} // namespace zenta
