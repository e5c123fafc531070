/*
 * Connects the route-return actions of the console window to the import, undo, detail and
 * file-opening code. attachRouteReturns installs four callbacks; each reads parameters, selection
 * and company when it is triggered, not when it is attached. For an import, the callback builds
 * the port, the answer sources and a background runner on its stack and passes them to
 * processarRetorno, which wraps the Ui and starts the run. One cancel flag is shared by the query
 * and the run.
 */
#include "returns/gui/returns_console.h"

#include "console/gui/console_form.h"
#include "host/core/forwarding_ui.h"
#include "host/gui/background_run.h"
#include "monitoring/gui/monitoring_batch_window.h"
#include "returns/core/visilog_routes.h"
#include "returns/gui/inconsistency_window.h"
#include "returns/gui/roteirizados_detalhes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QTableView>
#include <QUrl>
#include <memory>

namespace zenta {

namespace {

// The Ui of an import run: everything as the console's, except that letting pending window
// messages run leaves the user's input waiting, so that no other action starts inside the run's
// transaction.
// Ravex 2.0: the trip-monitoring form, in batch mode, fetches the routes and shows its log
// until the user closes it.
class MonitoringWindowRetrieval final : public returns::RouteRetrieval {
public:
    MonitoringWindowRetrieval(RoutingConsole& state, QWidget* parent)
        : m_state(state), m_parent(parent) {}
    // The company is set before the processing starts, and the window is shown first so that it is
    // visible meanwhile. showModal then holds the call until the user closes it; the form lives on
    // the stack and ends with this method.
    void processaRetorno(int codigoEmpresa) override {
        monitoring::MonitoringBatchWindow form(m_state.services(), m_parent);
        form.form().vCodigoEmpresa = codigoEmpresa;
        form.show();
        form.window().btnProcessaRetornoClick();
        form.showModal();
    }

private:
    RoutingConsole& m_state;
    QWidget* m_parent;
};

// Forwards to the console's Ui except for the two methods below. The cancel flag may be null; then
// only the wrapped Ui can ask for a stop.
class RunUi : public ForwardingUi {
public:
    RunUi(Ui& ui, const CancelFlag* cancel) : ForwardingUi(ui), m_cancel(cancel) {}
    void processEvents() override {
        // Clicks and key presses stay queued and are delivered once normal event processing
        // resumes; other events are handled now.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool cancelRequested() override {
        return (m_cancel && m_cancel->requested()) || ForwardingUi::cancelRequested();
    }

private:
    const CancelFlag* m_cancel;
};

// The Visilog query on a worker thread: while the service answers, the console repaints and
// the run panel offers "Cancelar", which abandons the query; the import that follows runs on
// the window's thread, after the last point at which the run may stop.
class BackgroundRouteAnswer final : public returns::RouteAnswerSource {
public:
    BackgroundRouteAnswer(BackgroundRunner& runner, returns::RouteAnswerSource& source)
        : m_runner(runner), m_source(source) {}
    std::string consultaRotas() override {
        std::string answer;
        // The worker writes into a local variable by reference, so run must not return before the
        // work has ended.
        m_runner.run("Consultando as rotas no Visilog...",
                     [&](Ui&) { answer = m_source.consultaRotas(); });
        return answer;
    }

private:
    BackgroundRunner& m_runner;
    returns::RouteAnswerSource& m_source;
};

// The stored row the user stands on in the console's route list. Like the list's cursor, it
// is on the first row until the user moves it.
int currentRouteRow(TF_IntegracaoPedidosRoteirizacao& console) {
    // The view's index counts rows as the proxy shows them, while the stored rows have their own
    // order. With another sort order, the top line may be stored row 7, and 7 is what the callers
    // need.
    const QModelIndex current = console.listView(OrderPage::Roteirizados)->currentIndex();
    OrderListProxy* proxy = console.listProxy(OrderPage::Roteirizados);
    if (current.isValid())
        return proxy->mapToSource(current).row();
    const QModelIndex first = proxy->index(0, 0);
    // An empty list has no first row and gives -1, which routeValue turns into a null value.
    return first.isValid() ? proxy->mapToSource(first).row() : -1;
}

Value routeValue(TF_IntegracaoPedidosRoteirizacao& console, int row, std::string_view field) {
    const ConsoleList& routes = console.state().list(OrderPage::Roteirizados);
    // The row comes from the view's model and the values from the console's list, so the range is
    // checked against the latter before reading.
    if (row < 0 || row >= routes.rows().rowCount())
        return {};
    return routes.rows().value(row, field);
}

} // namespace

void QtDesktopLauncher::openWithDefaultApplication(const std::filesystem::path& file) {
    // The Ui is fetched only when opening fails. An empty function is allowed; then no warning is
    // shown.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string()))) &&
        m_ui)
        m_ui().warning(kSemAplicativoParaArquivo + file.string());
}

void QtReturnDriverPort::showInconsistencies(returns::Importer importer,
                                             const returns::InconsistencyLog& log) {
    // The window has both a parent and a unique_ptr. Destroying it here removes it from the
    // console's children, so it is not deleted twice and does not pile up there.
    const std::unique_ptr<TF_ImportacaoRotas> window(
        createInconsistencyWindow(importer, log, m_ui, m_console));
    window->showModal();
}

void QtReturnDriverPort::refreshReturns() {
    // The hooks are optional; an unset one makes the call do nothing.
    if (onRefresh)
        onRefresh();
}

void QtReturnDriverPort::focusCompany() {
    if (onFocusCompany)
        onFocusCompany();
}

void QtReturnDriverPort::refreshOrders() {
    if (onRefreshOrders)
        onRefreshOrders();
}

TF_RoteirizadosDetalhes* attachRouteReturns(TF_IntegracaoPedidosRoteirizacao& console,
                                            std::shared_ptr<returns::DesktopLauncher> launcher,
                                            RouteRetrievalFactory monitoramento) {
    RoutingConsole& state = console.state();
    // The default launcher receives a function, not a Ui, so it uses whichever Ui the console has
    // when a warning is due.
    if (!launcher)
        launcher = std::make_shared<QtDesktopLauncher>([&state]() -> Ui& { return state.ui(); });
    // The console is its parent and owns it, so the action below can keep the plain pointer.
    auto* detalhes = new TF_RoteirizadosDetalhes(state.db(), state.ui(), &console,
                                                 RegionalSettings::from(console.settings()));
    ConsoleActions& actions = console.actions();

    // The factory is captured by value because the parameter is gone by the time the action runs.
    actions.processarRetorno = [&console, &state, monitoramento] {
        QtReturnDriverPort port(&console, state.ui());
        port.onRefresh = [&state] { state.openList(OrderPage::Roteirizados); };
        port.onFocusCompany = [&console] {
            auto* empresa = console.findChild<QComboBox*>("cmbEmpresa");
            // The company box may be absent, hidden or disabled; the focus then stays where it is.
            if (empresa && empresa->isVisible() && empresa->isEnabled())
                empresa->setFocus();
        };
        port.onRefreshOrders = [&console] { console.B_LocalizarClick(); };
        // Without a selected company a null value is passed on, not a zero.
        const Value company = state.selectedCompany() ? Value(*state.selectedCompany()) : Value();
        returns::DialogReturnFileSource arquivo(state.ui());
        // Must be declared before the source below, whose cancel function refers to it. These
        // locals all stay alive until processarRetorno returns.
        BackgroundRunner runner(&console, &state.ui());
        VisilogRouteSource visilog(state.http(), state.settings(), state,
                                   [&runner] { return runner.cancelFlag().requested(); });
        BackgroundRouteAnswer consulta(runner, visilog);
        // A factory given by the caller replaces the monitoring window; otherwise the window opens
        // over the console.
        const std::unique_ptr<returns::RouteRetrieval> retrieval =
            monitoramento ? monitoramento(console)
                          : std::make_unique<MonitoringWindowRetrieval>(state, &console);
        auto parameters = returns::ReturnParameters::read(state);
        parameters.maiorArquivo = returns::ReturnParameters::maiorArquivoDe(state.settings());
        processarRetorno(state.services(), parameters, company,
                         {&arquivo, &consulta, retrieval.get()}, port, &runner.cancelFlag());
    };
    actions.detalhesRota = [&console, &state, detalhes] {
        const Value id = routeValue(console, currentRouteRow(console), "ID_RETORNO_ROTEIRIZADOR");
        // With no current route the id is null and becomes 0.
        detalhes->mostra(id.toDouble(0), returns::ReturnParameters::read(state));
    };
    actions.excluirRota = [&console, &state] {
        returns::ConsoleReturnList list(state, currentRouteRow(console));
        // The reverse of currentRouteRow: a stored row is mapped back to its place in the view
        // before it is selected.
        list.onLocate = [&console](int row) {
            OrderListProxy* proxy = console.listProxy(OrderPage::Roteirizados);
            console.listView(OrderPage::Roteirizados)
                ->setCurrentIndex(proxy->mapFromSource(proxy->sourceModel()->index(row, 0)));
        };
        returns::undoReturn(state.db(), state.ui(), returns::ReturnParameters::read(state),
                            console.windowTitle().toStdString(), list);
    };
    actions.visualizarArquivo = [&console, launcher] {
        // The row is determined once, so content and file name come from the same route.
        const int row = currentRouteRow(console);
        returns::openReturnFile(routeValue(console, row, "ARQUIVO"),
                                routeValue(console, row, "NOME_ARQUIVO").toString(),
                                launcher.get());
    };
    return detalhes;
}

void processarRetorno(const Services& services, const returns::ReturnParameters& parameters,
                      const Value& codigoEmpresa, const returns::RouteSources& sources,
                      QtReturnDriverPort& port, const CancelFlag* cancel) {
    // Only the run's services get the wrapped Ui; the port keeps the one it was built with. The
    // wrapper is local, so it serves this call alone.
    RunUi runUi(services.ui, cancel);
    returns::processReturns(services.withUi(runUi), parameters, codigoEmpresa, sources, port);
}

} // namespace zenta
