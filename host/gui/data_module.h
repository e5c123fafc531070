#pragma once
// The plug-in's shared data module: the connection the host hands over, the language chosen by
// the host, and the translation of the list widgets' own texts.

#include "host/core/database.h"
#include "host/core/session.h"
#include "host/core/settings.h"

#include <filesystem>
#include <map>
#include <string>

namespace zenta {

// Translates the list widgets' own captions ("Arraste um cabeçalho...", and so on) from the
// translation file beside the host executable: INI sections are translations, each key an
// identifier of a caption; the first section is selected.
class GridLocalizer {
public:
    bool load(const std::filesystem::path& file);
    bool active() const { return m_active; }
    std::string translate(const std::string& id, const std::string& fallback) const;

private:
    bool m_active = false;
    std::map<std::string, std::string> m_texts;
};

class TDataModule_Library {
public:
    explicit TDataModule_Library(const Settings& settings);

    // Loads "traducaodevexpress.ini" from the host executable's folder when it is there.
    void DataModuleCreate(const std::filesystem::path& hostExecutableFolder);

    Database Database1;
    LanguageDispatcher siLangDispatcher_Main;
    GridLocalizer cxLocalizer;
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

inline constexpr const char* kGridTranslationFile = "traducaodevexpress.ini";

} // namespace zenta
