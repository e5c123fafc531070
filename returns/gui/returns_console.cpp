#include "returns/gui/returns_console.h"

#include "console/gui/console_form.h"
#include "export/core/visilog_routes.h"
#include "host/core/forwarding_ui.h"
#include "returns/core/visilog_driver.h"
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
class RunUi : public ForwardingUi {
public:
    using ForwardingUi::ForwardingUi;
    void processEvents() override {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
};

// The stored row the user stands on in the console's route list. Like the list's cursor, it
// is on the first row until the user moves it.
int currentRouteRow(TF_IntegracaoPedidosRoteirizacao& console) {
    const QModelIndex current = console.listView(OrderPage::Roteirizados)->currentIndex();
    OrderListProxy* proxy = console.listProxy(OrderPage::Roteirizados);
    if (current.isValid())
        return proxy->mapToSource(current).row();
    const QModelIndex first = proxy->index(0, 0);
    return first.isValid() ? proxy->mapToSource(first).row() : -1;
}

Value routeValue(TF_IntegracaoPedidosRoteirizacao& console, int row, std::string_view field) {
    const ConsoleList& routes = console.state().list(OrderPage::Roteirizados);
    if (row < 0 || row >= routes.rows().rowCount())
        return {};
    return routes.rows().value(row, field);
}

} // namespace

void QtDesktopLauncher::openWithDefaultApplication(const std::filesystem::path& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void QtReturnDriverPort::showInconsistencies(returns::Importer importer,
                                             const returns::InconsistencyLog& log) {
    const std::unique_ptr<TF_ImportacaoRotas> window(
        createInconsistencyWindow(importer, log, m_ui, m_console));
    window->showModal();
}

void QtReturnDriverPort::refreshReturns() {
    if (onRefresh)
        onRefresh();
}

void QtReturnDriverPort::focusCompany() {
    if (onFocusCompany)
        onFocusCompany();
}

void QtReturnDriverPort::processaRetornoVisilog() {
    if (onVisilog)
        onVisilog();
}

void QtReturnDriverPort::processaRetornoMonitoramento() {
    if (onMonitoring)
        onMonitoring();
}

TF_RoteirizadosDetalhes* attachRouteReturns(TF_IntegracaoPedidosRoteirizacao& console,
                                            std::shared_ptr<returns::DesktopLauncher> launcher) {
    if (!launcher)
        launcher = std::make_shared<QtDesktopLauncher>();
    RoutingConsole& state = console.state();
    auto* detalhes = new TF_RoteirizadosDetalhes(state.db(), state.ui(), &console);
    ConsoleActions& actions = console.actions();

    actions.processarRetorno = [&console, &state] {
        QtReturnDriverPort port(&console, state.ui());
        port.onRefresh = [&state] { state.openList(OrderPage::Roteirizados); };
        port.onFocusCompany = [&console] {
            auto* empresa = console.findChild<QComboBox*>("cmbEmpresa");
            if (empresa && empresa->isVisible() && empresa->isEnabled())
                empresa->setFocus();
        };
        const Value company = state.selectedCompany() ? Value(*state.selectedCompany()) : Value();
        port.onVisilog = [&console, &state, &port] {
            RunUi runUi(state.ui());
            returns::processaRetornoVisilog(
                state.db(), runUi, returns::ReturnParameters::read(state),
                state.selectedCompany().value_or(0),
                [&console, &state] { return consultaRotasVisilog(state, console.settings()); },
                port);
        };
        auto parameters = returns::ReturnParameters::read(state);
        parameters.maiorArquivo = returns::ReturnParameters::maiorArquivoDe(console.settings());
        processarRetorno(state.db(), state.ui(), parameters, company, port);
    };
    actions.detalhesRota = [&console, &state, detalhes] {
        const Value id = routeValue(console, currentRouteRow(console), "ID_RETORNO_ROTEIRIZADOR");
        detalhes->mostra(id.toDouble(0), returns::ReturnParameters::read(state));
    };
    actions.excluirRota = [&console, &state] {
        returns::ConsoleReturnList list(state, currentRouteRow(console));
        list.onLocate = [&console](int row) {
            OrderListProxy* proxy = console.listProxy(OrderPage::Roteirizados);
            console.listView(OrderPage::Roteirizados)
                ->setCurrentIndex(proxy->mapFromSource(proxy->sourceModel()->index(row, 0)));
        };
        returns::undoReturn(state.db(), state.ui(), returns::ReturnParameters::read(state),
                            console.windowTitle().toStdString(), list);
    };
    actions.visualizarArquivo = [&console, launcher] {
        const int row = currentRouteRow(console);
        returns::openReturnFile(routeValue(console, row, "ARQUIVO"),
                                routeValue(console, row, "NOME_ARQUIVO").toString(),
                                launcher.get());
    };
    return detalhes;
}

void processarRetorno(Database& db, Ui& ui, const returns::ReturnParameters& parameters,
                      const Value& codigoEmpresa, QtReturnDriverPort& port) {
    RunUi runUi(ui);
    returns::processReturns(db, runUi, parameters, codigoEmpresa, port);
}

} // namespace zenta
