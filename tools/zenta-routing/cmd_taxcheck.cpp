// tax-check --orders N,N,...: ticks those orders on "Pendentes" and runs only the customers'
// tax-registration check; prints its result lines.

#include "taxcheck/core/tax_check_batch.h"
#include "tools/zenta-routing/console_session.h"

#include <fmt/format.h>

namespace zenta::cli {
namespace {

// Takes the arguments by value because takeOption removes the option from them. Anything left over
// afterwards is a usage error.
int taxCheck(Context& context, std::vector<std::string> args) {
    const auto orderList = takeOption(args, "--orders");
    if (!orderList || !args.empty())
        throw UsageError("uso: tax-check --orders N,N,...");
    const std::vector<double> orders = parseNumberList(*orderList);

    // The order matters: openConsole sets the company and period, search loads the list for them,
    // and only then are there rows to tick.
    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, OrderPage::Pendentes);

    // Throws Stopped if any of the orders is not listed, so no customer is queried for a partly
    // valid request.
    tickOrders(context, console, OrderPage::Pendentes, orders);
    // The whole list is passed on; the ticks just set mark the orders that were asked for.
    const RowSet lines = checkTaxRegistrations(context, console.list(OrderPage::Pendentes).rows());
    context.rows().rowSet(lines);

    // An order that could not be queried is work not done; the reason is on its line.
    int queried = 0;
    int blocked = 0;
    std::string notQueried;
    std::string firstReason;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const std::string situation = lines.value(r, "SITUACAO").toString();
        // Both situations count as not queried. The order number joins a list such as "101, 105",
        // and only the first non-empty reason is kept for the final message.
        if (situation == tax_check::kNaoConsultado || situation == tax_check::kErro) {
            notQueried += (notQueried.empty() ? "" : ", ") + lines.value(r, "PEDIDO").toString();
            if (firstReason.empty())
                firstReason = lines.value(r, "MOTIVO").toString();
            continue;
        }
        ++queried;
        // The comparison adds 1 or 0. Blocked orders are therefore a subset of the queried ones.
        blocked += situation == tax_check::kBloqueado;
    }
    // With 5 lines and 3 queried this gives 2, matching the orders collected in notQueried.
    const int failed = lines.rowCount() - queried;
    Report& report = context.report;
    report.add("records", lines.rowCount());
    report.add("queried", queried);
    report.add("blocked", blocked);
    report.add("not_queried", failed);
    report.say(fmt::format("{} pedido(s) verificado(s), {} bloqueado(s), {} não consultado(s)",
                           queried, blocked, failed));
    if (failed == 0)
        return kExitDone;
    const std::string reason = fmt::format("pedido(s) {} não consultado(s): {}", notQueried,
                                           firstReason.empty() ? "sem resposta" : firstReason);
    // If no order was queried the command stops; if some were, the work is partial. The reason is
    // the same text in both cases.
    return queried == 0 ? context.stop(reason) : context.partly(reason);
}

// The lambda adapts the signature: the command receives a const reference, and taxCheck makes its
// own copy to modify.
const bool registeredTaxCheck = registerCommand(
    {"tax-check",
     "tax-check --orders N,N,...",
     [](Context& context, const std::vector<std::string>& args) { return taxCheck(context, args); },
     "marca os pedidos em \"Pendentes\" e faz só a consulta da inscrição estadual dos clientes "
     "na SEFAZ; escreve uma linha de resultado por pedido, com o motivo de cada \"NAO "
     "CONSULTADO\"",
     {"--orders N,N,...  os pedidos da lista \"Pendentes\" do período"}});

} // namespace
} // namespace zenta::cli
