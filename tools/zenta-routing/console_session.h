#pragma once
// The console as a command opens it: the session's company, its sales parameters, and the
// command line's period in place of the default one.

#include "console/core/routing_console.h"
#include "tools/zenta-routing/cli.h"

namespace zenta::cli {

void openConsole(Context& context, RoutingConsole& console);

} // namespace zenta::cli
