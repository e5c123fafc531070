// zenta-host: a small desktop host. It logs in, writes its session rows, loads the plug-in and
// calls its entry points in the order the plug-in requires.

#include "tools/common/host_login.h"
#include "tools/zenta-host/modal_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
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

using zenta::hostdriver::ModalDriver;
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

// A window of its own size in front of the one it was opened from, centred, with a border and
// a shadow, the way a dialog sits on the screen.
QImage inFrontOf(const QImage& behind, QWidget* window) {
    const QImage front = withCaption(window);
    QImage image = behind;
    QPainter painter(&image);
    const QRect frame(
        QPoint((image.width() - front.width()) / 2, (image.height() - front.height()) / 2),
        front.size());
    for (int spread = 8; spread > 0; --spread)
        painter.fillRect(frame.adjusted(-spread + 6, -spread + 6, spread + 6, spread + 6),
                         QColor(0, 0, 0, 12));
    painter.drawImage(frame.topLeft(), front);
    painter.setPen(QColor(0x0A, 0x24, 0x6A));
    painter.drawRect(frame.adjusted(-1, -1, 0, 0));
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
        // Only the pages the company's layout shows are pictured.
        if (showOrderPage(0))
            save(m_console, "01-pendentes");
        if (showOrderPage(2))
            save(m_console, "02-enviados");
        if (showOrderPage(3))
            returnsPictures();
        if (showOrderPage(1)) {
            expect("06-impressao");
            press("SpeedButton3", [this](QWidget& window) {
                if (!qobject_cast<QPrintPreviewDialog*>(&window))
                    return false;
                fit(&window);
                save(&window, "06-impressao");
                return true;
            });
        }
        // The tax check runs before an export: tick one pending order, and decline the export.
        showOrderPage(0);
        if (auto* pending = m_console->findChild<QTableView*>("cxGridPedidos");
            pending && pending->model()->rowCount() > 0) {
            pending->model()->setData(pending->model()->index(0, 0), Qt::Checked,
                                      Qt::CheckStateRole);
            expect("07-consulta-sefaz");
            press("B_Gerar", [this](QWidget& window) {
                if (window.objectName() != "F_ConsultaClienteSefazMultiSelecao")
                    return false;
                // The batch goes through every pending row: the picture waits for its end.
                auto* progress = window.findChild<QProgressBar*>("ProgressBar1");
                if (progress &&
                    (progress->maximum() == 0 || progress->value() < progress->maximum()))
                    return false;
                saveInFront(&window, "07-consulta-sefaz");
                return true;
            });
        }
        initialLoadPicture();
        monitoringPictures();
        integracoesPicture();
        for (const QString& name : m_expected) {
            std::cerr << "zenta-host: no picture of " << name.toStdString() << '\n';
            m_failed = true;
        }
        return m_failed ? 1 : 0;
    }

private:
    static constexpr int kRavexCompany = 4;

    // "Roteirizados": the demo's return file, imported first, gives the returns list its rows;
    // a second import of the same file is refused and shows the inconsistency window.
    void returnsPictures() {
        if (!m_returnFile.isEmpty()) {
            press(
                "B_ProcessarRetorno", [](QWidget&) { return true; }, QMessageBox::Yes);
            expect("05-inconsistencias");
            press("B_ProcessarRetorno", dialogPicture("05-inconsistencias", "F_Importacao"),
                  QMessageBox::Yes);
        }
        // The return imported last stands selected: its manifests hold orders.
        auto* routes = m_console->findChild<QTableView*>("cxGridRetorno");
        const bool withRoutes = routes && routes->model()->rowCount() > 0;
        if (withRoutes)
            routes->setCurrentIndex(routes->model()->index(routes->model()->rowCount() - 1, 0));
        save(m_console, "03-roteirizados");
        if (withRoutes) {
            expect("04-detalhes");
            press("btnDetalhesRota", [this](QWidget& window) {
                if (window.objectName() != "F_RoteirizadosDetalhes")
                    return false;
                // A return without manifests (one still in progress) has nothing to show.
                auto* manifests = window.findChild<QTableView*>();
                if (manifests && manifests->model() && manifests->model()->rowCount() == 0) {
                    m_expected.removeAll("04-detalhes");
                    return true;
                }
                fit(&window);
                save(&window, "04-detalhes");
                return true;
            });
        }
    }

    // "Carga Inicial", on its first page, when the company's layout has it.
    void initialLoadPicture() {
        auto* principal = m_console->findChild<QTabWidget*>("pgPrincipal");
        auto* carga = m_console->findChild<QWidget*>("tbCargaInicial");
        const int index = principal && carga ? principal->indexOf(carga) : -1;
        if (index < 0 || !principal->isTabVisible(index))
            return;
        principal->setCurrentIndex(index);
        save(m_console, "09-carga-inicial");
        principal->setCurrentIndex(0);
    }

    // The Ravex company fetches its routes through the trip-monitoring window. While the
    // stand-in takes its time over the second route, the window's log shows the first one done
    // and the run panel in front counts the routes; at the end the user reads the whole log.
    void monitoringPictures() {
        if (!selectCompany(kRavexCompany))
            return;
        showOrderPage(0);
        expect("08-monitoramento");
        // Only a retrieval of several routes has a middle to picture (the demo's stand-in gives
        // two); without a stand-in the run ends before it counts any.
        auto midRunShown = std::make_shared<bool>(false);
        const auto finished =
            dialogPicture("08-monitoramento", "TF_IntegracaoMonitoramentoViagens");
        press(
            "B_ProcessarRetorno",
            [this, finished, midRunShown](QWidget& window) {
                if (window.objectName() != "pnlExecucao")
                    return finished(window);
                // The panel is left to the run: closing it would stop the retrieval.
                QWidget* monitoring = window.parentWidget();
                const auto* count = window.findChild<QLabel*>("lblRegistro");
                const auto* log =
                    monitoring ? monitoring->findChild<QTextEdit*>("memoRetorno") : nullptr;
                const QStringList words = count ? count->text().split(' ') : QStringList();
                const int done = words.size() == 4 ? words[1].toInt() : 0;
                const int routes = words.size() == 4 ? words[3].toInt() : 0;
                if (routes >= 2 && !*midRunShown && log) {
                    if (!m_expected.contains("10-monitoramento-em-andamento"))
                        expect("10-monitoramento-em-andamento");
                    if (done > 0 && done < routes) {
                        QApplication::processEvents();
                        write(inFrontOf(inFrontOf(withCaption(m_console), monitoring), &window),
                              "10-monitoramento-em-andamento");
                        *midRunShown = true;
                    }
                }
                return false;
            },
            QMessageBox::Yes);
    }

    // The "Integrações" window of the Ravex company, whose tile the demo's refused customer
    // turns red, with the newest row awaiting attention (shown in red) selected so that its
    // request, its answer and "Reenviar" show.
    void integracoesPicture() {
        if (!selectCompany(kRavexCompany))
            return;
        expect("11-integracoes");
        press("btnIntegracoes", [this](QWidget& window) {
            if (window.objectName() != "TF_Integracoes")
                return false;
            fit(&window);
            if (auto* exchanges = window.findChild<QTableWidget*>("gridTrocas")) {
                for (int row = 0; row < exchanges->rowCount(); ++row) {
                    const QTableWidgetItem* item = exchanges->item(row, 0);
                    if (item && item->foreground().color() == Qt::red) {
                        exchanges->selectRow(row);
                        break;
                    }
                }
            }
            save(&window, "11-integracoes");
            return true;
        });
    }

    // A maximised window at the picture's size.
    void fit(QWidget* window) {
        window->setWindowState(Qt::WindowNoState);
        window->resize(kPictureSize.width(), kPictureSize.height() - kCaptionHeight);
        QApplication::processEvents();
    }

    // A picture the next step should take; not taking it fails the run.
    void expect(const QString& name) { m_expected << name; }

    void save(QWidget* window, const QString& name) {
        QApplication::processEvents();
        write(withCaption(window), name);
    }

    // A window of its own size over the console.
    void saveInFront(QWidget* window, const QString& name) {
        QApplication::processEvents();
        write(inFrontOf(withCaption(m_console), window), name);
    }

    void write(const QImage& image, const QString& name) {
        m_expected.removeAll(name);
        const QString file = QDir(m_folder).filePath(name + ".png");
        if (!image.save(file)) {
            std::cerr << "zenta-host: cannot write " << file.toStdString() << '\n';
            m_failed = true;
        }
    }

    // A window handler that takes the picture `name` of the first window whose object name
    // starts with `window`, in front of the console.
    ModalDriver::WindowHandler dialogPicture(const QString& name, const QString& window) {
        return [this, name, window](QWidget& shown) {
            if (!shown.objectName().startsWith(window))
                return false;
            saveInFront(&shown, name);
            return true;
        };
    }

    // False when the company's layout hides that page.
    bool showOrderPage(int index) {
        auto* pages = m_console->findChild<QTabWidget*>("pgPedidos");
        if (!pages || !pages->isTabVisible(index))
            return false;
        pages->setCurrentIndex(index);
        if (auto* localizar = m_console->findChild<QPushButton*>("B_Localizar"))
            localizar->click();
        return true;
    }

    bool selectCompany(int company) {
        auto* empresas = m_console->findChild<QComboBox*>("cmbEmpresa");
        const int index = empresas ? empresas->findData(company) : -1;
        if (index < 0)
            return false;
        empresas->setCurrentIndex(index);
        emit empresas->activated(index);
        QApplication::processEvents();
        return true;
    }

    // Presses a button whose action opens modal windows: `handler` takes the one it wants,
    // questions get `answer`, other boxes are acknowledged and a file dialog gets the demo's
    // return file.
    void press(const char* buttonName, ModalDriver::WindowHandler handler,
               QMessageBox::StandardButton answer = QMessageBox::No) {
        auto* button = m_console->findChild<QPushButton*>(buttonName);
        if (!button || !button->isVisible() || !button->isEnabled())
            return;
        ModalDriver driver(m_console);
        driver.setFileToOpen(m_returnFile);
        driver.setAnswer(answer);
        driver.setWindowHandler(std::move(handler));
        driver.press(*button);
    }

    QWidget* m_console;
    QString m_folder;
    QString m_returnFile;
    QStringList m_expected;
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
    // Help is told without a display too: Qt would abort looking for one before its own
    // parser ran.
    QApplication::setApplicationName("zenta-host");
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "-?" ||
            argument == "--help-all") {
            std::cout << parser.helpText().toStdString();
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(ZENTA_VERSION);
    QApplication::setApplicationName("zenta-host");
    QApplication::setApplicationDisplayName("ZENTA");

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
            status =
                writeScreenshots(parser.value(screenshotOption), parser.value(returnFileOption));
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
