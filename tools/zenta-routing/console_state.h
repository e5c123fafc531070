#pragma once
// The console's state as the commands open it: the session's company with its parameters and
// lists, and the command line's period in place of the default one.

#include "console/core/routing_console.h"
#include "tools/zenta-routing/cli.h"

namespace zenta::cli {

void openConsole(Context& context, RoutingConsole& console);

} // namespace zenta::cli
