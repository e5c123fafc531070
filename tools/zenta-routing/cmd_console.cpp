// list pending|inconsistent|sent|routed: "&Localizar" on that page of the console.

#include "console/core/routing_console.h"
#include "host/core/helpers.h"
#include "tools/zenta-routing/cli.h"

#include <fmt/format.h>

namespace zenta::cli {
namespace {

// The console as it stands after opening for the session's company, with the command line's
// period in place of the default one.
void openConsole(Context& context, RoutingConsole& console) {
    console.openEmpresas();
    console.selectCompany(CurrentCompany(context.db));
    console.openParametros();
    console.applyDefaultPeriods();
    console.setPeriod(context.options.from.value_or(console.dataInicial()),
                      context.options.to.value_or(console.dataFinal()));
}

int list(Context& context, const std::vector<std::string>& args) {
    static const std::pair<const char*, OrderPage> kPages[] = {
        {"pending", OrderPage::Pendentes},
        {"inconsistent", OrderPage::Inconsistentes},
        {"sent", OrderPage::Enviados},
        {"routed", OrderPage::Roteirizados},
    };
    if (args.size() != 1)
        throw UsageError("list precisa de uma lista: pending, inconsistent, sent ou routed");
    const auto page = std::find_if(std::begin(kPages), std::end(kPages),
                                   [&](const auto& p) { return args[0] == p.first; });
    if (page == std::end(kPages))
        throw UsageError("lista desconhecida: " + args[0]);

    RoutingConsole console(context.db, context.ui);
    openConsole(context, console);
    console.B_LocalizarClick(MainPage::Pedidos, page->second);

    const RowSet& rows = console.list(page->second).rows();
    RowWriter writer = context.rows();
    writer.header(rows.fields());
    for (int r = 0; r < rows.rowCount(); ++r) {
        std::vector<Value> values = rows.row(r);
        // A stored return file is bytes in the planner's code page: its size stands for it.
        for (Value& v : values)
            if (const Bytes* bytes = v.bytes())
                v = Value(fmt::format("{} bytes", bytes->size()));
        writer.row(values);
    }
    return 0;
}

const bool registered = registerCommand({"list", "list pending|inconsistent|sent|routed", list});

} // namespace
} // namespace zenta::cli
