/*
 * Reads caption translations from an INI file, looks them up by identifier, and sets the shared
 * connection's parameters from the settings. Until a file is loaded, lookups return the caller's
 * fallback.
 */
#include "host/gui/data_module.h"

#include "host/core/text.h"

#include <fstream>

namespace zenta {

bool GridLocalizer::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    int section = 0;
    m_texts.clear();
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            ++section;
            continue;
        }
        const auto eq = line.find('=');
        // Keys before the first section header or after the second are skipped. The first '='
        // splits, so a=b=c maps a to b=c, and a repeated key keeps its last value.
        if (section == 1 && eq != std::string::npos)
            m_texts[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    m_active = section >= 1;
    return m_active;
}

std::string GridLocalizer::translate(const std::string& id, const std::string& fallback) const {
    if (!m_active)
        return fallback;
    auto it = m_texts.find(id);
    // A key with an empty value yields empty text, not the fallback.
    return it == m_texts.end() ? fallback : it->second;
}

TDataModule_Library::TDataModule_Library(const Settings& settings) : m_settings(settings) {
    Database1.setParameters(designTimeParameters(m_settings));
}

void TDataModule_Library::DataModuleCreate(const std::filesystem::path& hostExecutableFolder) {
    const auto file = hostExecutableFolder / kGridTranslationFile;
    std::error_code ec;
    // With an error code, exists returns false on failure instead of throwing, so the module
    // starts without translations.
    if (std::filesystem::exists(file, ec))
        cxLocalizer.load(file);
}

} // namespace zenta
