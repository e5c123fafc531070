#include "export/gui/gerar_action.h"

#include "console/gui/console_form.h"
#include "export/core/console_export.h"
#include "export/core/dispatch.h"
#include "taxcheck/gui/consulta_cliente_sefaz_form.h"

#include <QPushButton>
#include <QTableView>

namespace zenta {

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
            if (QTableView* view = console.listView(OrderPage::Pendentes))
                view->setUpdatesEnabled(!suspend);
        };
        generateOrSend(exportConsole, context);
    };
}

} // namespace zenta
