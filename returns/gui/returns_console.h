#pragma once
// What the console's window plugs in for the route returns: "Processar Retorno" with the
// importers' windows, and the desktop's default application for the stored return file.

#include "host/core/ui.h"
#include "returns/core/return_driver.h"
#include "returns/core/returns_page.h"

#include <functional>
#include <memory>

class QWidget;

namespace zenta {

class TF_IntegracaoPedidosRoteirizacao;
class TF_RoteirizadosDetalhes;

// The warning of "Arquivo" when the desktop has no application for the stored file.
inline constexpr const char* kSemAplicativoParaArquivo =
    "Nenhum aplicativo está associado a este tipo de arquivo.\nO arquivo foi gravado em:\n";

// QDesktopServices behind the launcher port. When the desktop cannot open the file, the Ui
// that `ui` gives at that moment (when given) says so and where the file was written.
class QtDesktopLauncher : public returns::DesktopLauncher {
public:
    explicit QtDesktopLauncher(std::function<Ui&()> ui = {}) : m_ui(std::move(ui)) {}
    void openWithDefaultApplication(const std::filesystem::path& file) override;

private:
    std::function<Ui&()> m_ui;
};

// The driver's port on the desktop: the importer's inconsistency window, modal, owned by the
// console and released when closed; the console's refreshes and focus through callbacks.
class QtReturnDriverPort : public returns::ReturnDriverPort {
public:
    QtReturnDriverPort(QWidget* console, Ui& ui) : m_console(console), m_ui(ui) {}

    std::function<void()> onRefresh;
    std::function<void()> onFocusCompany;
    std::function<void()> onRefreshOrders;

    void showInconsistencies(returns::Importer importer,
                             const returns::InconsistencyLog& log) override;
    void refreshReturns() override;
    void focusCompany() override;
    void refreshOrders() override;

private:
    QWidget* m_console;
    Ui& m_ui;
};

// Makes the route retrieval of layout 4 for one click (the trip-monitoring form, owned by the
// console, lives as long as the click).
using RouteRetrievalFactory =
    std::function<std::unique_ptr<returns::RouteRetrieval>(TF_IntegracaoPedidosRoteirizacao&)>;

// Joins the route returns to a console: the details window (created now, owned by the console,
// reused at every showing) and the actions of "Processar Retorno", "Visualizar Detalhes" (and
// the double click on a route), "Excluir Rota" and "Visualizar Arquivo de Retorno". `launcher`
// opens the stored file (the desktop's default application when null); `monitoramento` makes
// the route retrieval of layout 4 (the trip-monitoring window when none is given). Returns the
// details window.
TF_RoteirizadosDetalhes*
attachRouteReturns(TF_IntegracaoPedidosRoteirizacao& console,
                   std::shared_ptr<returns::DesktopLauncher> launcher = nullptr,
                   RouteRetrievalFactory monitoramento = {});

// processReturns of the console with the layout's sources. While the file or answer
// is read the console repaints and its progress panel moves, but takes no clicks or keys.
// `cancel`: the person's stop, asked at the run's last safe point before the import.
void processarRetorno(const Services& services, const returns::ReturnParameters& parameters,
                      const Value& codigoEmpresa, const returns::RouteSources& sources,
                      QtReturnDriverPort& port, const CancelFlag* cancel = nullptr);

} // namespace zenta
