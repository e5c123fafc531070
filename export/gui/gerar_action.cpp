#include "export/gui/gerar_action.h"

#include "console/gui/console_form.h"
#include "export/core/console_export.h"
#include "export/core/dispatch.h"
#include "export/core/send_orders.h"
#include "monitoring/gui/monitoring_batch_window.h"
#include "taxcheck/gui/consulta_cliente_sefaz_form.h"

#include <QPushButton>

namespace zenta {

namespace {

// The trip-monitoring window in batch mode, owned by the console for one "Enviar".
class MonitoringWindowBatch : public MonitoringBatch {
public:
    explicit MonitoringWindowBatch(TF_IntegracaoPedidosRoteirizacao& console)
        : m_window(console.state().services(), &console) {}
    void setPedido(int codigoEmpresa, double sequencialPedido) override {
        m_window.form().vCodigoEmpresa = codigoEmpresa;
        m_window.form().vSequencialPedido = sequencialPedido;
    }
    void show() override { m_window.show(); }
    bool enviaPedidos() override {
        return m_window.window().press(monitoring::Operation::EnviaPedido) ==
               monitoring::PressOutcome::Done;
    }
    void showModal() override { m_window.showModal(); }

private:
    monitoring::MonitoringBatchWindow m_window;
};

} // namespace

void conectaGerar(TF_IntegracaoPedidosRoteirizacao& console) {
    console.actions().gerar = [&console] {
        RoutingConsoleExport exportConsole(console.state(),
                                           RegionalSettings::from(console.settings()),
                                           console.currentMainPage(), console.currentOrderPage());
        exportConsole.setLocalizar([&console] { console.B_LocalizarClick(); });

        GerarContext context;
        context.pagina = console.currentOrderPage();
        // The caption was fixed when the console was first shown ("Enviar" for Ravex 2.0).
        if (const auto* button = console.findChild<QPushButton*>("B_Gerar"))
            context.legendaGerar = button->text().toStdString();
        context.consultaClienteSefaz = [&console] {
            RoutingConsole& state = console.state();
            gerenciaConsultaClienteSefaz(&console, state.services(),
                                         state.list(OrderPage::Pendentes).rows());
        };
        context.suspendeListaPendentes = [&console](bool suspend) {
            console.freezeList(OrderPage::Pendentes, suspend);
        };
        context.enviarPedidos = [&console, &exportConsole] {
            enviarPedidosMonitoramento(exportConsole, [&console] {
                return std::make_unique<MonitoringWindowBatch>(console);
            });
        };
        generateOrSend(exportConsole, context);
    };
}

} // namespace zenta
