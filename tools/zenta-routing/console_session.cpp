#include "tools/zenta-routing/console_session.h"

#include "host/core/helpers.h"

namespace zenta::cli {

void openConsole(Context& context, RoutingConsole& console) {
    console.openEmpresas();
    console.selectCompany(CurrentCompany(context.db));
    console.openParametros();
    console.applyDefaultPeriods();
    console.setPeriod(context.options.from.value_or(console.dataInicial()),
                      context.options.to.value_or(console.dataFinal()));
}

} // namespace zenta::cli
