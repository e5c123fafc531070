/*
 * Holds text settings in a map keyed by "section.key" and answers lookups from the environment
 * first, then from that map. parse fills the map from INI text and load feeds it a file's
 * contents. The typed readers and RegionalSettings::from go through get, so the environment takes
 * precedence for them too. Lower-casing on both storing and lookup makes names case-insensitive.
 */
#include "host/core/settings.h"

#include "host/core/text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zenta {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Section "database" and key "server_name" give ZENTA_DATABASE_SERVER_NAME. Other characters
// become underscores, so keys "a-b" and "a_b" share one variable.
std::string environmentName(const std::string& section, const std::string& key) {
    std::string name = "ZENTA_" + section + "_" + key;
    for (auto& c : name)
        c = std::isalnum(static_cast<unsigned char>(c))
                ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                : '_';
    return name;
}

} // namespace

// A repeated key keeps its last value, and keys ahead of the first section header are stored under
// an empty section name.
Settings Settings::parse(const std::string& text) {
    Settings settings;
    std::istringstream in(text);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        // Trimming also drops the carriage return that getline leaves from CRLF files.
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = lower(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // Only the first equals sign splits the line, so a value may contain more of them: "a=b=c"
        // stores "b=c".
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        settings.m_values[section + "." + lower(trim(line.substr(0, eq)))] =
            trim(line.substr(eq + 1));
    }
    return settings;
}

Settings Settings::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    Settings settings;
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        settings = parse(text.str());
    }
    return settings;
}

std::filesystem::path Settings::defaultFile() {
    if (const char* explicitFile = std::getenv("ZENTA_SETTINGS"); explicitFile && *explicitFile)
        return explicitFile;
    std::filesystem::path user;
    // When XDG_CONFIG_HOME is set, HOME is not tried, even if the file is absent from the first
    // directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        user = std::filesystem::path(xdg) / "zenta" / "routing.ini";
    else if (const char* home = std::getenv("HOME"); home && *home)
        user = std::filesystem::path(home) / ".config" / "zenta" / "routing.ini";
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    if (!user.empty() && std::filesystem::exists(user, ec))
        return user;
    return "/etc/zenta/routing.ini";
}

std::optional<std::string> Settings::get(const std::string& section, const std::string& key) const {
    // A variable that is set but empty still wins over the file and yields an empty string, not
    // nullopt.
    if (const char* env = std::getenv(environmentName(section, key).c_str()))
        return std::string(env);
    auto it = m_values.find(lower(section) + "." + lower(key));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::string Settings::value(const std::string& section, const std::string& key,
                            const std::string& fallback) const {
    return get(section, key).value_or(fallback);
}

int Settings::intValue(const std::string& section, const std::string& key, int fallback) const {
    const auto text = get(section, key);
    if (!text)
        return fallback;
    try {
        std::size_t used = 0;
        const int v = std::stoi(*text, &used);
        // stoi stops at the first non-digit, so "12x" uses 2 of 3 characters and gives the
        // fallback. Text without a number, or one too large for int, throws and ends there as
        // well.
        return used == text->size() ? v : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

// Changes only the map; a matching environment variable still hides the new value from get.
void Settings::set(const std::string& section, const std::string& key, std::string value) {
    m_values[lower(section) + "." + lower(key)] = std::move(value);
}

RegionalSettings RegionalSettings::from(const Settings& settings) {
    RegionalSettings r;
    // A separator must be exactly one byte, since it is kept in a char; anything else leaves the
    // default in place.
    if (auto v = settings.get("regional", "decimal_separator"); v && v->size() == 1)
        r.decimalSeparator = (*v)[0];
    if (auto v = settings.get("regional", "thousand_separator"); v && v->size() == 1)
        r.thousandSeparator = (*v)[0];
    if (auto v = settings.get("regional", "short_date_format"); v && !v->empty())
        r.shortDateFormat = *v;
    if (auto v = settings.get("regional", "long_time_format"); v && !v->empty())
        r.longTimeFormat = *v;
    return r;
}

} // namespace zenta
