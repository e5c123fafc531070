/*
 * Loads the qtbase translation for a language code and installs it in the application. install
 * starts with remove, so this object has at most one translator active, and a failed load leaves
 * none.
 */
#include "host/gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zenta {

namespace {

QString qtbaseFile(int language) {
    switch (language) {
    case 1:
        return QStringLiteral("qtbase_pt_BR");
    case 2:
        return QStringLiteral("qtbase_es");
    default:
        return {};
    }
}

} // namespace

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() { remove(); }

bool QtTranslations::install(int language) {
    remove();
    const QString name = qtbaseFile(language);
    // A code without a file, such as 3, succeeds with nothing installed.
    if (name.isEmpty())
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(name, folder))
        return false;
    m_file = translator->filePath();
    if (QCoreApplication::instance())
        QCoreApplication::installTranslator(translator.get());
    // The application keeps a plain pointer, so this member must own the translator while it is
    // installed.
    m_translator = std::move(translator);
    return true;
}

void QtTranslations::remove() {
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_file.clear();
}

} // namespace zenta
