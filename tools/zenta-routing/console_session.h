#pragma once
// The console as a command opens it: the session's company, its sales parameters, and the
// command line's period in place of the default one; the orders a command names, ticked.

#include "console/core/routing_console.h"
#include "tools/zenta-routing/cli.h"

#include <string_view>
#include <vector>

namespace zenta::cli {

void openConsole(Context& context, RoutingConsole& console);

// Ticks exactly these orders of a list. An order the list does not show is a mistake of the
// command line, told as "o pedido N " + notListed.
void tickOrders(RowSet& rows, const std::vector<double>& orders, std::string_view notListed);

// The customers' tax-registration check of the ticked pending orders, without a window;
// returns its result lines. Blocked orders come back unticked.
RowSet checkTaxRegistrations(Context& context, RowSet& pending);

} // namespace zenta::cli
