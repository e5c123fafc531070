#include "tools/zenta-routing/console_session.h"

#include "host/core/helpers.h"
#include "taxcheck/core/tax_check_batch.h"

#include <algorithm>

namespace zenta::cli {

void openConsole(Context& context, RoutingConsole& console) {
    console.openEmpresas();
    console.selectCompany(CurrentCompany(context.db));
    console.openParametros();
    console.applyDefaultPeriods();
    console.setPeriod(context.options.from.value_or(console.dataInicial()),
                      context.options.to.value_or(console.dataFinal()));
}

void tickOrders(RowSet& rows, const std::vector<double>& orders, std::string_view notListed) {
    for (const double order : orders) {
        bool listed = false;
        for (int row = 0; row < rows.rowCount() && !listed; ++row)
            listed = rows.value(row, "SEQUENCIAL_PEDIDO").toDouble() == order;
        if (!listed)
            throw UsageError("o pedido " + formatNumber(order) + " " + std::string(notListed));
    }
    for (int row = 0; row < rows.rowCount(); ++row) {
        const double order = rows.value(row, "SEQUENCIAL_PEDIDO").toDouble();
        rows.setTicked(row, std::find(orders.begin(), orders.end(), order) != orders.end());
    }
}

RowSet checkTaxRegistrations(Context& context, RowSet& pending) {
    TaxCheckBatch batch(context.services, pending, TaxCheckOptions::from(context.settings));
    batch.gerenciaConsultaClienteSefaz(runWithoutWindow);
    return batch.lines();
}

} // namespace zenta::cli
