#include "host/core/http.h"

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
    const int connect = settings.intValue("http", "connect_timeout_seconds", 30);
    const int read = settings.intValue("http", "timeout_seconds", 30);
    if (connect > 0)
        http.connectTimeout = std::chrono::seconds(connect);
    if (read > 0)
        http.readTimeout = std::chrono::seconds(read);
    http.caFile = settings.value("http", "ca_file");
    return http;
}

std::string percentEncode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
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
    const std::string_view parameters = std::string_view(url).substr(
        query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
    std::string masked = url.substr(0, query + 1);
    std::size_t start = 0;
    while (start <= parameters.size()) {
        const auto end = std::min(parameters.find('&', start), parameters.size());
        const std::string_view parameter = parameters.substr(start, end - start);
        if (start > 0)
            masked += '&';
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
    const auto authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string_view authority = url.substr(
        authorityStart, authorityEnd == std::string_view::npos ? std::string_view::npos
                                                               : authorityEnd - authorityStart);
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos)
        return withoutQueryValues(std::string(url));
    return withoutQueryValues(std::string(url.substr(0, authorityStart)) +
                              std::string(url.substr(authorityStart + at + 1)));
}

void requireSuccess(const HttpResponse& response, const std::string& url) {
    if (response.ok())
        return;
    const std::string address = urlWithoutCredentials(url);
    throw HttpError(HttpError::Kind::Status,
                    fmt::format("O servidor respondeu HTTP {} para {}", response.status, address),
                    address, response.status);
}

} // namespace zenta
