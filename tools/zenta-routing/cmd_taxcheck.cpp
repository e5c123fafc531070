// tax-check --orders N,N,...: ticks those orders on "Pendentes" and runs only the customers'
// tax-registration check; prints its result lines.

#include "tools/zenta-routing/console_session.h"

namespace zenta::cli {
namespace {

int taxCheck(Context& context, std::vector<std::string> args) {
    const auto orderList = takeOption(args, "--orders");
    if (!orderList || !args.empty())
        throw UsageError("use: tax-check --orders N,N,...");
    const std::vector<double> orders = parseNumberList(*orderList);

    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, OrderPage::Pendentes);

    RowSet& pending = console.list(OrderPage::Pendentes).rows();
    tickOrders(pending, orders, "não está entre os pendentes");
    context.rows().rowSet(checkTaxRegistrations(context, pending));
    return 0;
}

const bool registered =
    registerCommand({"tax-check", "tax-check --orders N,N,...",
                     [](Context& context, const std::vector<std::string>& args) {
                         return taxCheck(context, args);
                     }});

} // namespace
} // namespace zenta::cli
