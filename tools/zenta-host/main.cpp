// zenta-host: a small desktop host. It logs in, writes its session rows, loads the plug-in and
// calls its entry points in the order the plug-in requires.

#include "tools/common/host_login.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <iostream>
#include <memory>
#include <string_view>

namespace {

using DBSyncFn = void (*)(void*, void*, void*);
using OpenConsoleFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

constexpr int kCaptionHeight = 30;
const QSize kPictureSize(1366, 768);

// A window as the user sees it: the caption bar of the desktop above its contents.
QImage withCaption(QWidget* window) {
    const QPixmap contents = window->grab();
    QImage image(contents.width(), contents.height() + kCaptionHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, image.width(), kCaptionHeight), QColor(0x0A, 0x24, 0x6A));
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(12, 0, image.width() - 60, kCaptionHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    painter.drawText(QRect(image.width() - 40, 0, 28, kCaptionHeight), Qt::AlignCenter,
                     QStringLiteral("✕"));
    painter.drawPixmap(0, kCaptionHeight, contents);
    painter.end();
    return image;
}

// Renders the console's main views and the windows its buttons open, each as one picture.
class ScreenshotTour {
public:
    ScreenshotTour(QWidget* console, QString folder, QString returnFile)
        : m_console(console), m_folder(std::move(folder)), m_returnFile(std::move(returnFile)) {}

    int run() {
        QDir().mkpath(m_folder);
        fit(m_console);
        showOrderPage(0);
        save(m_console, "pendentes");
        showOrderPage(2);
        save(m_console, "enviados");
        // The demo's return file, imported first, gives the returns list its rows; a second
        // import of the same file is refused and shows the inconsistency window.
        if (!m_returnFile.isEmpty()) {
            processarRetorno("");
            processarRetorno("inconsistencias");
        }
        showOrderPage(3);
        save(m_console, "roteirizados");
        if (auto* routes = m_console->findChild<QTableView*>("cxGridRetorno");
            routes && routes->model()->rowCount() > 0) {
            // The return imported above: its manifests hold orders.
            routes->setCurrentIndex(routes->model()->index(routes->model()->rowCount() - 1, 0));
            press("btnDetalhesRota", [this](QWidget* window) {
                if (window->objectName() != "F_RoteirizadosDetalhes")
                    return false;
                fit(window);
                save(window, "detalhes");
                return true;
            });
        }
        showOrderPage(1);
        press("SpeedButton3", [this](QWidget* window) {
            if (!qobject_cast<QPrintPreviewDialog*>(window))
                return false;
            fit(window);
            save(window, "impressao");
            return true;
        });
        // The tax check runs before an export: tick one pending order, and decline the export.
        showOrderPage(0);
        if (auto* pending = m_console->findChild<QTableView*>("cxGridPedidos");
            pending && pending->model()->rowCount() > 0) {
            pending->model()->setData(pending->model()->index(0, 0), Qt::Checked,
                                      Qt::CheckStateRole);
            press("B_Gerar", [this](QWidget* window) {
                if (window->objectName() != "F_ConsultaClienteSefazMultiSelecao")
                    return false;
                auto* lines = window->findChild<QAbstractItemView*>("cxGridConsulta");
                if (lines && lines->model() && lines->model()->rowCount() == 0 && ++m_waits < 60)
                    return false; // the answers are still coming
                fit(window);
                save(window, "consulta-sefaz");
                return true;
            });
        }
        return m_failed ? 1 : 0;
    }

private:
    void fit(QWidget* window) {
        window->setWindowState(Qt::WindowNoState);
        window->resize(kPictureSize.width(), kPictureSize.height() - kCaptionHeight);
        QApplication::processEvents();
    }

    void save(QWidget* window, const QString& name) {
        QApplication::processEvents();
        const QString file =
            QDir(m_folder).filePath(QString("%1-%2.png").arg(++m_written, 2, 10, QChar('0')).arg(name));
        if (!withCaption(window).save(file)) {
            std::cerr << "zenta-host: cannot write " << file.toStdString() << '\n';
            m_failed = true;
        }
    }

    void showOrderPage(int index) {
        if (auto* pages = m_console->findChild<QTabWidget*>("pgPedidos")) {
            pages->setCurrentIndex(index);
            if (auto* localizar = m_console->findChild<QPushButton*>("B_Localizar"))
                localizar->click();
        }
    }

    // Presses a button whose action opens modal windows: `picture` takes the one it wants
    // (true when done with it, which then closes); questions get `answer`, other boxes and
    // windows are closed, and a file dialog gets the demo's return file.
    void press(const char* buttonName, std::function<bool(QWidget*)> picture,
               QMessageBox::StandardButton answer = QMessageBox::No) {
        auto* button = m_console->findChild<QPushButton*>(buttonName);
        if (!button || !button->isVisible() || !button->isEnabled())
            return;
        QTimer watcher;
        watcher.setInterval(50);
        int ticks = 0;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* window = QApplication::activeModalWidget();
            // The details window is on screen before its modal loop starts.
            if (!window || window == m_console)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == "F_RoteirizadosDetalhes" && w->isVisible())
                        window = w;
            if (!window || window == m_console)
                return;
            if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                dialog->selectFile(m_returnFile);
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                if (box->button(answer))
                    box->button(answer)->click();
                else
                    box->accept();
                return;
            }
            if ((picture && picture(window)) || ++ticks > 100)
                window->close();
        });
        watcher.start();
        button->click();
        watcher.stop();
        QApplication::processEvents();
    }

    void processarRetorno(const char* pictureName) {
        const QString name = QString::fromUtf8(pictureName);
        press("B_ProcessarRetorno", [this, name](QWidget* window) {
            if (name.isEmpty())
                return true; // the first import: whatever it shows is closed
            if (!window->objectName().startsWith("F_Importacao"))
                return false;
            fit(window);
            save(window, name);
            return true;
        }, QMessageBox::Yes);
    }

    QWidget* m_console;
    QString m_folder;
    QString m_returnFile;
    int m_written = 0;
    int m_waits = 0;
    bool m_failed = false;
};

int writeScreenshots(const QString& folder, const QString& returnFile) {
    QWidget* console = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_IntegracaoPedidosRoteirizacao" && w->isVisible())
            console = w;
    if (!console) {
        std::cerr << "zenta-host: the console did not open\n";
        return 1;
    }
    return ScreenshotTour(console, folder, returnFile).run();
}

} // namespace

int main(int argc, char** argv) {
    // Answered before Qt looks for a display.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version") {
            std::cout << "zenta-host " << ZENTA_VERSION << '\n';
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(ZENTA_VERSION);
    QApplication::setApplicationName("zenta-host");
    QApplication::setApplicationDisplayName("ZENTA");

    QCommandLineParser parser;
    parser.setApplicationDescription("Host of the routing-integration plug-in");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dbOption("db", "libpq connection string (default $ZENTA_DB)", "conninfo");
    QCommandLineOption companyOption("company", "current company of the session", "code");
    QCommandLineOption languageOption("language", "host language (1 pt, 2 es, 3 en)", "n", "1");
    QCommandLineOption pluginOption("library", "path of libzenta_routing.so", "file");
    QCommandLineOption settingsOption("settings", "settings file", "file");
    QCommandLineOption modalOption("modal", "open the console modally");
    QCommandLineOption screenshotOption(
        "screenshot", "write pictures of the console and its windows as PNG files, then close",
        "dir");
    QCommandLineOption returnFileOption(
        "return-file", "with --screenshot: the return file that \"Processar Retorno\" imports",
        "file");
    parser.addOptions({dbOption, companyOption, languageOption, pluginOption, settingsOption,
                       modalOption, screenshotOption, returnFileOption});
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
        // The pictures are taken once the console shows, modal or not; then every window
        // closes, and a modal console returns.
        bool taken = false;
        int polls = 0;
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto windows = QApplication::topLevelWidgets();
            const bool shown = std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
                return w->objectName() == "F_IntegracaoPedidosRoteirizacao" && w->isVisible();
            });
            // A console that never shows (the clock guard refused it) ends the wait.
            if (!shown && ++polls > 600)
                poll.stop();
            if (taken || !shown)
                return;
            taken = true;
            poll.stop();
            status = writeScreenshots(parser.value(screenshotOption),
                                      parser.value(returnFileOption));
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
        });
        poll.start();
        openConsole(nullptr, parser.isSet(modalOption) ? 1 : 0);
        while (!taken && poll.isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!taken)
            status = 1;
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
