// export and reexport: tick orders on "Pendentes" or "Enviados" and press "&Gerar".

#include "console/core/routing_console.h"
#include "export/core/console_export.h"
#include "export/core/dispatch.h"
#include "export/core/send_orders.h"
#include "tools/zenta-routing/cli.h"
#include "tools/zenta-routing/console_session.h"
#include "tools/zenta-routing/monitoring_batch.h"

namespace zenta::cli {
namespace {

std::vector<double> ordersOption(const char* command, std::vector<std::string> args) {
    const auto orders = takeOption(args, "--orders");
    if (!orders || !args.empty())
        throw UsageError(std::string(command) + " precisa de --orders N,N,...");
    return parseNumberList(*orders);
}

int gerar(Context& context, const std::vector<std::string>& args, OrderPage page,
          const char* command) {
    const auto orders = ordersOption(command, args);
    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, page);
    tickOrders(console.list(page).rows(), orders, "não está na lista");

    GerarContext gerar;
    gerar.pagina = page;
    gerar.legendaGerar = layoutPresentation(console.layoutCode()).gerarCaption;
    // Before an export the ticked customers' registrations are checked; blocked orders come
    // back unticked and stay out of the files.
    gerar.consultaClienteSefaz = [&context, &console] {
        checkTaxRegistrations(context, console.list(OrderPage::Pendentes).rows());
    };
    RoutingConsoleExport exportConsole(console, RegionalSettings::from(context.settings),
                                       MainPage::Pedidos, page);
    // "Enviar" (Ravex 2.0): the ticked pending orders through the trip-monitoring form, whose
    // log lines are printed as they come.
    bool sent = true;
    gerar.enviarPedidos = [&context, &exportConsole, &sent] {
        sent = enviarPedidosMonitoramento(
            exportConsole, [&context] { return std::make_unique<HeadlessMonitoring>(context); });
    };
    generateOrSend(exportConsole, gerar);
    return sent ? 0 : 3;
}

int exportOrders(Context& context, const std::vector<std::string>& args) {
    return gerar(context, args, OrderPage::Pendentes, "export");
}

int reexportOrders(Context& context, const std::vector<std::string>& args) {
    return gerar(context, args, OrderPage::Enviados, "reexport");
}

const bool registeredExport = registerCommand({"export", "export --orders N,N,...", exportOrders});
const bool registeredReexport =
    registerCommand({"reexport", "reexport --orders N,N,...", reexportOrders});

} // namespace
} // namespace zenta::cli
