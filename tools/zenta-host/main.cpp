// zenta-host: a small desktop host. It logs in, writes its session rows, loads the plug-in and
// calls its entry points in the order the plug-in requires.

#include "tools/common/host_login.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <dlfcn.h>
#include <iostream>
#include <memory>

namespace {

using DBSyncFn = void (*)(void*, void*, void*);
using OpenConsoleFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

QString fileLeaf(QString text) {
    text.remove('&');
    QString leaf;
    for (QChar c : text)
        leaf += c.isLetterOrNumber() ? c.toLower() : QChar('-');
    return leaf;
}

// Saves every page of every page control of the console, then the console as it stands.
int writeScreenshots(const QString& folder) {
    QWidget* console = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_IntegracaoPedidosRoteirizacao" && w->isVisible())
            console = w;
    if (!console) {
        std::cerr << "zenta-host: the console did not open\n";
        return 1;
    }
    console->resize(1366, 768);
    QDir().mkpath(folder);
    int written = 0;
    auto save = [&](const QString& name) {
        QApplication::processEvents();
        const QString file = QDir(folder).filePath(QString("%1-%2.png").arg(++written, 2, 10, QChar('0')).arg(name));
        if (!console->grab().save(file))
            std::cerr << "zenta-host: cannot write " << file.toStdString() << '\n';
    };
    save("console");
    const auto pageControls = console->findChildren<QTabWidget*>();
    for (QTabWidget* pages : pageControls) {
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            // Bring the control itself into view through the pages that hold it: a page sits
            // in its control's stack, so the control is the page's grandparent. A control on
            // a hidden page is not shown to the user and has no picture.
            bool reachable = true;
            for (QWidget* w = pages; w && w != console; w = w->parentWidget()) {
                QWidget* stack = w->parentWidget();
                auto* holder = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
                if (holder && holder->indexOf(w) >= 0) {
                    reachable &= holder->isTabVisible(holder->indexOf(w));
                    holder->setCurrentWidget(w);
                }
            }
            if (!reachable)
                break;
            pages->setCurrentIndex(i);
            // The lists are empty until "Localizar": press it so that each page shows its rows.
            if (auto* localizar = console->findChild<QPushButton*>("B_Localizar"))
                localizar->click();
            save(pages->objectName() + "-" + fileLeaf(pages->tabText(i)));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("zenta-host");
    QApplication::setApplicationDisplayName("ZENTA");

    QCommandLineParser parser;
    parser.setApplicationDescription("Host of the routing-integration plug-in");
    parser.addHelpOption();
    QCommandLineOption dbOption("db", "libpq connection string (default $ZENTA_DB)", "conninfo");
    QCommandLineOption companyOption("company", "current company of the session", "code");
    QCommandLineOption languageOption("language", "host language (1 pt, 2 es, 3 en)", "n", "1");
    QCommandLineOption pluginOption("library", "path of libzenta_routing.so", "file");
    QCommandLineOption settingsOption("settings", "settings file", "file");
    QCommandLineOption modalOption("modal", "open the console modally");
    QCommandLineOption screenshotOption("screenshot", "write the console's pages as PNG files", "dir");
    parser.addOptions({dbOption, companyOption, languageOption, pluginOption, settingsOption,
                       modalOption, screenshotOption});
    parser.process(app);

    std::string conninfo = parser.value(dbOption).toStdString();
    if (conninfo.empty() && std::getenv("ZENTA_DB"))
        conninfo = std::getenv("ZENTA_DB");
    if (conninfo.empty()) {
        std::cerr << "zenta-host: give the host database with --db or $ZENTA_DB\n";
        return 2;
    }
    if (parser.isSet(settingsOption))
        qputenv("ZENTA_SETTINGS", parser.value(settingsOption).toLocal8Bit());
    const zenta::Settings settings = zenta::Settings::load(zenta::Settings::defaultFile());

    zenta::HostLogin login{conninfo, std::nullopt, parser.value(languageOption).toInt()};
    if (parser.isSet(companyOption))
        login.company = parser.value(companyOption).toInt();

    zenta::HostConnection connection;
    try {
        connection = zenta::hostLogin(login, settings);
    } catch (const std::exception& e) {
        std::cerr << "zenta-host: " << e.what() << '\n';
        if (!parser.isSet(screenshotOption))
            QMessageBox::critical(nullptr, "ZENTA", QString::fromUtf8(e.what()));
        return 1;
    }

    QString pluginPath = parser.value(pluginOption);
    if (pluginPath.isEmpty()) {
        const QDir exeDir(QApplication::applicationDirPath());
        pluginPath = QFileInfo::exists(exeDir.filePath("libzenta_routing.so"))
                         ? exeDir.filePath("libzenta_routing.so")
                         : exeDir.filePath("../plugin/libzenta_routing.so");
    }
    std::unique_ptr<void, LibraryCloser> library(
        dlopen(pluginPath.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        std::cerr << "zenta-host: cannot load the plug-in: " << dlerror() << '\n';
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(library.get(), "DBSync"));
    auto openConsole =
        reinterpret_cast<OpenConsoleFn>(dlsym(library.get(), "Ex_F_IntegracaoPedidosRoteirizacao"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(library.get(), "LibExit"));
    if (!dbSync || !openConsole || !libExit) {
        std::cerr << "zenta-host: the plug-in lacks an entry point\n";
        return 1;
    }

    dbSync(nullptr, connection.get(), nullptr);
    int status = 0;
    if (parser.isSet(screenshotOption)) {
        openConsole(nullptr, 0);
        status = writeScreenshots(parser.value(screenshotOption));
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
    } else if (parser.isSet(modalOption)) {
        openConsole(nullptr, 1);
    } else {
        openConsole(nullptr, 0);
        status = QApplication::exec();
    }
    libExit();
    library.reset();
    return status;
}
