#pragma once
// Qt's own texts (standard buttons, file dialogs, the print preview, shortcut names) in the
// host's language, from the translations that ship with Qt.

#include <QString>
#include <memory>

class QTranslator;

namespace zenta {

class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // The host's language code: 1 Portuguese (Brazil), 2 Spanish, 3 English (Qt's own texts,
    // nothing to load). Replaces what an earlier call installed; false when the language's
    // file is missing (Qt's texts then stay in English).
    bool install(int language);
    void remove();
    // The file in use, empty when none.
    QString loadedFile() const { return m_file; }

private:
    std::unique_ptr<QTranslator> m_translator;
    QString m_file;
};

} // namespace zenta
