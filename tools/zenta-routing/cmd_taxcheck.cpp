// tax-check --orders N,N,...: ticks those orders on "Pendentes" and runs only the customers'
// tax-registration check; prints its result lines.

#include "host/core/curl_http.h"
#include "taxcheck/core/tax_check_batch.h"
#include "tools/zenta-routing/console_session.h"

#include <algorithm>
#include <fmt/format.h>

namespace zenta::cli {
namespace {

int taxCheck(Context& context, std::vector<std::string> args) {
    const auto orderList = takeOption(args, "--orders");
    if (!orderList || !args.empty())
        throw UsageError("use: tax-check --orders N,N,...");
    const std::vector<double> orders = parseNumberList(*orderList);

    RoutingConsole console(context.db, context.ui);
    openConsole(context, console);
    console.B_LocalizarClick(MainPage::Pedidos, OrderPage::Pendentes);

    RowSet& pending = console.list(OrderPage::Pendentes).rows();
    for (const double order : orders) {
        bool listed = false;
        for (int row = 0; row < pending.rowCount(); ++row)
            listed = listed || pending.value(row, "SEQUENCIAL_PEDIDO").toDouble() == order;
        if (!listed)
            throw UsageError(
                fmt::format("o pedido {} não está entre os pendentes", formatNumber(order)));
    }
    for (int row = 0; row < pending.rowCount(); ++row) {
        const double order = pending.value(row, "SEQUENCIAL_PEDIDO").toDouble();
        pending.setTicked(row, std::find(orders.begin(), orders.end(), order) != orders.end());
    }

    CurlHttpClient http(HttpSettings::from(context.settings));
    TaxCheckBatch batch(context.db, context.ui, http, pending,
                        TaxCheckOptions::from(context.settings));
    batch.gerenciaConsultaClienteSefaz(runWithoutWindow);

    const RowSet& lines = batch.lines();
    RowWriter writer = context.rows();
    writer.header(lines.fields());
    for (int row = 0; row < lines.rowCount(); ++row)
        writer.row(lines.row(row));
    return 0;
}

const bool registered =
    registerCommand({"tax-check", "tax-check --orders N,N,...",
                     [](Context& context, const std::vector<std::string>& args) {
                         return taxCheck(context, args);
                     }});

} // namespace
} // namespace zenta::cli
