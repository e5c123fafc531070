#include "tools/zenta-routing/console_session.h"

#include "host/core/helpers.h"
#include "taxcheck/core/tax_check_batch.h"

#include <unordered_set>

namespace zenta::cli {

void openConsole(Context& context, RoutingConsole& console) {
    console.openEmpresas();
    const int company = CurrentCompany(context.db);
    console.selectCompany(company);
    // The window would open on an empty selector: a script asked for a company it cannot use.
    if (!console.selectedCompany())
        throw Stopped("empresa " + std::to_string(company) +
                      " não encontrada ou sem permissão para o usuário");
    console.openParametros();
    console.applyDefaultPeriods();
    console.setPeriod(context.options.from.value_or(console.dataInicial()),
                      context.options.to.value_or(console.dataFinal()));
}

void tickOrders(RowSet& rows, const std::vector<double>& orders, std::string_view notListed) {
    // Each row is looked at once whatever the number of orders: a day's list holds thousands.
    const int column = rows.fieldIndex("SEQUENCIAL_PEDIDO");
    std::vector<double> numbers(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; column >= 0 && row < rows.rowCount(); ++row)
        numbers[static_cast<std::size_t>(row)] =
            rows.row(row)[static_cast<std::size_t>(column)].toDouble();
    const std::unordered_set<double> listed(numbers.begin(), numbers.end());
    for (const double order : orders)
        if (column < 0 || !listed.count(order))
            throw UsageError("o pedido " + formatNumber(order) + " " + std::string(notListed));
    const std::unordered_set<double> wanted(orders.begin(), orders.end());
    for (int row = 0; row < rows.rowCount(); ++row)
        rows.setTicked(row, wanted.count(numbers[static_cast<std::size_t>(row)]) > 0);
}

RowSet checkTaxRegistrations(Context& context, RowSet& pending) {
    TaxCheckBatch batch(context.services, pending, TaxCheckOptions::from(context.settings));
    batch.gerenciaConsultaClienteSefaz(runWithoutWindow);
    return batch.lines();
}

} // namespace zenta::cli
