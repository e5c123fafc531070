// list: "&Localizar" on a page of the console; export-grid: that list saved as a workbook.

#include "console/core/order_lists.h"
#include "console/core/routing_console.h"
#include "host/core/grid_export.h"
#include "tools/zenta-routing/console_session.h"

#include <unistd.h>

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
    const auto page =
        std::find_if(std::begin(kPages), end, [&](const auto& p) { return name == p.first; });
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

    context.rows().rowSet(console.list(page).rows());
    return kExitDone;
}

// The console's export buttons, without the dialog: the list as "&Localizar" leaves it.
int exportGrid(Context& context, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const auto out = takeOption(args, "--out");
    if (args.size() != 1 || !out)
        throw UsageError("export-grid precisa de uma lista (pending, inconsistent, sent) e --out");
    const OrderPage page = pageNamed(args[0], 3);
    const std::filesystem::path file = *out;
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw Stopped("--out: a pasta não existe: " + folder.string());
    if (::access(folder.c_str(), W_OK) != 0)
        throw Stopped("--out: sem permissão de escrita na pasta: " + folder.string());
    // As the console's dialog does: an existing file is replaced only when the user agrees.
    if (std::filesystem::exists(file, ec) && !context.ui.confirm(kReplaceSpreadsheetQuestion, {}))
        return kExitStopped;

    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, page);
    const RowSetView grid(console.list(page).rows(), listColumns(page));
    writeGridWorkbook(grid, file);
    context.ui.information(kGridExportDone);
    return kExitDone;
}

const bool registered = registerCommand({"list", "list pending|inconsistent|sent|routed", list});
const bool registeredExport = registerCommand(
    {"export-grid", "export-grid pending|sent|inconsistent --out FILE", exportGrid});

} // namespace
} // namespace zenta::cli
