/*
 * Passes the ticked pending orders to the monitoring form and refreshes the console.
 * enviarPedidosMonitoramento stages the selection and stops with a warning when it is empty;
 * otherwise SendOrdersToMonitoring opens the form, sends, and shows it modally before searching
 * again.
 */
#include "export/core/send_orders.h"

#include "console/core/routing_console.h"

namespace zenta {

bool enviarPedidosMonitoramento(ExportConsole& console, const CreateMonitoringBatch& create) {
    const OrderListView pendentes = console.pedidosPendentes();
    std::vector<long long> orders;
    if (pendentes.rows)
        for (int r : pendentes.rows->tickedRows())
            orders.push_back(pendentes.rows->value(r, "SEQUENCIAL_PEDIDO").toInt());
    StageOrders(console.environment().db, orders);
    if (orders.empty()) {
        Ui& ui = console.environment().ui;
        ui.warning(kSelecionePedido);
        ui.progressHide();
        return false;
    }
    return SendOrdersToMonitoring(console, create);
}

bool SendOrdersToMonitoring(ExportConsole& console, const CreateMonitoringBatch& create) {
    bool done = false;
    {
        const std::unique_ptr<MonitoringBatch> form = create();
        // The form starts on the list's current row, which staging has left on its last one.
        const OrderListView pendentes = console.pedidosPendentes();
        double pedido = 0;
        if (pendentes.rows && pendentes.rows->rowCount() > 0) {
            // displayOrder holds row indexes in the order shown: 2, 0, 1 makes row 1 the last one.
            // When it is empty the result's own order counts.
            const int last = pendentes.displayOrder.empty() ? pendentes.rows->rowCount() - 1
                                                            : pendentes.displayOrder.back();
            pedido = pendentes.rows->value(last, "SEQUENCIAL_PEDIDO").toDouble();
        }
        form->setPedido(static_cast<int>(console.codigoEmpresa()), pedido);
        form->show();
        done = form->enviaPedidos();
        form->showModal();
    }
    // The block above has released the form before the list is searched again.
    console.localizar();
    return done;
}

} // namespace zenta
