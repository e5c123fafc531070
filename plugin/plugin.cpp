#include "plugin/plugin.h"

#include "console/gui/console_form.h"
#include "export/gui/carga_inicial_page.h"
#include "export/gui/gerar_action.h"
#include "host/core/helpers.h"
#include "host/core/services.h"
#include "host/core/session.h"
#include "host/gui/data_module.h"
#include "host/gui/error_form.h"
#include "host/gui/error_handler.h"
#include "host/gui/qt_translations.h"
#include "host/gui/qt_ui.h"
#include "monitoring/gui/envio_carga_window.h"
#include "monitoring/gui/integracoes_window.h"
#include "returns/gui/returns_console.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <filesystem>

namespace zenta::plugin {

namespace {

bool g_stateAlive = false;

struct State {
    State() { g_stateAlive = true; }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        releaseWindows();
        g_stateAlive = false;
    }

    void releaseWindows() {
        qtTranslations.remove();
        services.reset();
        hostUi.reset();
        errorForm.reset();
        dataModule.reset();
        if (!ownApplication) {
            // Unloaded by a Qt host that lives on: our windows must go with our code.
            consoles.clear();
            return;
        }
        // A host without Qt of its own ends the process here (or never runs an event loop
        // again): Qt's globals, created after this object, are already gone, so the windows
        // and the application object stay with the process.
        for (auto& window : consoles)
            (void)window.release();
        consoles.clear();
        (void)ownApplication.release();
    }

    // Only set when the host process had no Qt application of its own.
    std::unique_ptr<QApplication> ownApplication;
    std::unique_ptr<TDataModule_Library> dataModule;
    std::unique_ptr<TF_Erro> errorForm;
    QtTranslations qtTranslations;
    // Non-modal consoles live as long as the library, as children of its application object.
    std::vector<std::unique_ptr<TF_IntegracaoPedidosRoteirizacao>> consoles;
    QPointer<TF_IntegracaoPedidosRoteirizacao> console;
    // The services every console is handed, built once when the library starts; their Ui is
    // the one of a window without owner (the clock warning), each console shows its own.
    std::unique_ptr<QtUi> hostUi;
    std::unique_ptr<HostServices> services;
    Clock* clock = nullptr;
    Ui* warningUi = nullptr;
    std::function<void(QWidget*)> modalProbe;
};

State& state() {
    static State s;
    return s;
}

// Unloading runs this before the library's static objects are destroyed, whatever order they
// were made in: the windows still read some of them (the base forms' state) as they go. In a
// program that links the library, the static objects go first and the state has gone too.
[[gnu::destructor]] void releaseWindowsOnUnload() {
    if (g_stateAlive)
        state().releaseWindows();
}

std::filesystem::path hostExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zenta-routing-plugin";
    static char* argv[] = {name, nullptr};
    state().ownApplication = std::make_unique<QApplication>(argc, argv);
}

} // namespace

void start() {
    State& s = state();
    if (s.dataModule)
        return;
    ensureApplication();
    // The error form works on the data module's connection, so the module exists first.
    s.dataModule = std::make_unique<TDataModule_Library>(Settings::load(Settings::defaultFile()));
    s.errorForm = std::make_unique<TF_Erro>(s.dataModule->Database1);
    s.dataModule->DataModuleCreate(hostExecutableFolder());
    s.hostUi = std::make_unique<QtUi>(nullptr);
    s.services = std::make_unique<HostServices>(s.dataModule->Database1, s.dataModule->settings(),
                                                *s.hostUi);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void dbSync(pg_conn* hostConnection) {
    start();
    State& s = state();
    setUnhandledErrorHandler([](const std::exception& error) {
        if (TF_Erro* form = state().errorForm.get())
            form->Translate(error);
    });
    s.dataModule->siLangDispatcher_Main.activeLanguage =
        attachHostSession(s.dataModule->Database1, hostConnection);
    s.qtTranslations.install(s.dataModule->siLangDispatcher_Main.activeLanguage);
}

void openConsole(bool modal) {
    State& s = state();
    const Services& host = s.services->services();
    const Services services{host.db, host.http, host.settings, s.clock ? *s.clock : host.clock,
                            s.warningUi ? *s.warningUi : host.ui};
    auto console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(services);
    s.console = console.get();
    conectaGerar(*console);
    conectaCargaInicial(*console, monitoring::envioCargaJanela(services, console.get()));
    attachRouteReturns(*console);
    console->actions().integracoes = [c = console.get()] {
        RoutingConsole& state = c->state();
        const Services own = state.services();
        monitoring::TF_Integracoes window(own.db, own.http, own.clock, own.settings,
                                          state.selectedCompany().value_or(0), c);
        window.showModal();
    };

    if (!modal) {
        console->FormShow();
        console->showMaximized();
        s.consoles.push_back(std::move(console));
        return;
    }

    if (!clocksAgree(services.clock.serverNow(), services.clock.localNow())) {
        services.ui.warning(kClockMismatchMessage);
    } else {
        console->FormShow();
        if (s.modalProbe)
            QTimer::singleShot(0, console.get(),
                               [c = console.get(), probe = s.modalProbe] { probe(c); });
        console->setWindowState(Qt::WindowMaximized);
        console->showModal();
    }
}

void exit() {
    State& s = state();
    setUnhandledErrorHandler(nullptr);
    s.qtTranslations.remove();
    s.services.reset();
    s.hostUi.reset();
    s.errorForm.reset();
    s.dataModule.reset();
}

bool started() { return state().dataModule != nullptr; }
TDataModule_Library* dataModule() { return state().dataModule.get(); }
TF_Erro* errorForm() { return state().errorForm.get(); }
TF_IntegracaoPedidosRoteirizacao* console() { return state().console.data(); }

void setClock(Clock* clock) { state().clock = clock; }
void setWarningUi(Ui* ui) { state().warningUi = ui; }
void setModalProbe(std::function<void(QWidget*)> probe) { state().modalProbe = std::move(probe); }

} // namespace zenta::plugin
