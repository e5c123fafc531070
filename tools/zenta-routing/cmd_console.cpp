// list: "&Localizar" on a page of the console; export-grid: that list saved as a workbook.

#include "console/core/order_lists.h"
#include "console/core/routing_console.h"
#include "host/core/grid_export.h"
#include "tools/zenta-routing/console_session.h"

#include <fmt/format.h>

namespace zenta::cli {
namespace {

const std::pair<const char*, OrderPage> kPages[] = {
    {"pending", OrderPage::Pendentes},
    {"inconsistent", OrderPage::Inconsistentes},
    {"sent", OrderPage::Enviados},
    {"routed", OrderPage::Roteirizados},
};

OrderPage pageNamed(const std::string& name, std::size_t choices) {
    const auto end = std::begin(kPages) + static_cast<long>(choices);
    const auto page = std::find_if(std::begin(kPages), end,
                                   [&](const auto& p) { return name == p.first; });
    if (page == end)
        throw UsageError("lista desconhecida: " + name);
    return page->second;
}

int list(Context& context, const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw UsageError("list precisa de uma lista: pending, inconsistent, sent ou routed");
    const OrderPage page = pageNamed(args[0], std::size(kPages));

    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, page);

    const RowSet& rows = console.list(page).rows();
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

// The console's export buttons, without the dialog: the list as "&Localizar" leaves it.
int exportGrid(Context& context, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const auto out = takeOption(args, "--out");
    if (args.size() != 1 || !out)
        throw UsageError("export-grid precisa de uma lista (pending, inconsistent, sent) e --out");
    const OrderPage page = pageNamed(args[0], 3);

    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, page);
    const RowSetView grid(console.list(page).rows(), listColumns(page));
    writeGridWorkbook(grid, *out);
    context.ui.information(kGridExportDone);
    return 0;
}

const bool registered = registerCommand({"list", "list pending|inconsistent|sent|routed", list});
const bool registeredExport =
    registerCommand({"export-grid", "export-grid pending|sent|inconsistent --out FILE", exportGrid});

} // namespace
} // namespace zenta::cli
