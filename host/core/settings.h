#pragma once
// Deployment settings: one INI file ("[section]" and "key = value" lines, ";" or "#" comments),
// each value overridable by the environment variable ZENTA_<SECTION>_<KEY> (upper case).

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zenta {

class Settings {
public:
    Settings() = default;
    // Reads the file when it exists; a missing file leaves only the environment.
    static Settings load(const std::filesystem::path& file);
    // --settings, else $ZENTA_SETTINGS, else $XDG_CONFIG_HOME/zenta/routing.ini (or
    // ~/.config/zenta/routing.ini), else /etc/zenta/routing.ini.
    static std::filesystem::path defaultFile();
    static Settings parse(const std::string& text);

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    std::string value(const std::string& section, const std::string& key,
                      const std::string& fallback = {}) const;
    int intValue(const std::string& section, const std::string& key, int fallback) const;
    void set(const std::string& section, const std::string& key, std::string value);

private:
    std::map<std::string, std::string> m_values; // "section.key" in lower case
};

// Brazilian Portuguese by default; the [regional] section may change them.
struct RegionalSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longTimeFormat = "hh:nn:ss";

    static RegionalSettings from(const Settings& settings);
};

} // namespace zenta
