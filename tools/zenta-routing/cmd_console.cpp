// list: "&Localizar" on a page of the console (or a "Carga Inicial" list); export-grid: that
// list saved as a workbook.

#include "console/core/order_lists.h"
#include "console/core/routing_console.h"
#include "host/core/grid_export.h"
#include "host/core/text.h"
#include "tools/zenta-routing/console_session.h"

#include <unistd.h>

namespace zenta::cli {
namespace {

// One console page under its two accepted names, either of which pageNamed matches exactly, case
// included.
struct PageName {
    const char* name;
    const char* alias; // Portuguese
    OrderPage page;
};

// The order matters: export-grid searches only the first three entries, which is what keeps
// "routed" out of it. A new page placed among those three would change what can be exported.
const PageName kPages[] = {
    {"pending", "pendentes", OrderPage::Pendentes},
    {"inconsistent", "inconsistentes", OrderPage::Inconsistentes},
    {"sent", "enviados", OrderPage::Enviados},
    {"routed", "roteirizados", OrderPage::Roteirizados},
};

// Runs parallel to kLoadLists: the index of the matching name picks the list, so both arrays must
// keep the same order and length.
const std::pair<const char*, const char*> kLoadNames[] = {
    {"products", "produtos"}, {"vehicles", "veiculos"}, {"customers", "clientes"}};
const ListaCarga kLoadLists[] = {ListaCarga::Produtos, ListaCarga::Veiculos, ListaCarga::Clientes};

const char* const kListUsage =
    "list precisa de uma lista: pending|pendentes, inconsistent|inconsistentes, "
    "sent|enviados, routed|roteirizados, products|produtos, vehicles|veiculos ou "
    "customers|clientes";

// Searches only the first `choices` entries of kPages, which must not exceed the table's size. A
// name further down gives nullopt just like an unknown one: "routed" with 3 choices is not found.
std::optional<OrderPage> pageNamed(const std::string& name, std::size_t choices) {
    const auto end = std::begin(kPages) + static_cast<long>(choices);
    const auto page = std::find_if(std::begin(kPages), end, [&](const PageName& p) {
        return name == p.name || name == p.alias;
    });
    if (page == end)
        return std::nullopt;
    return page->page;
}

int list(Context& context, const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw UsageError(kListUsage);
    // Initial-load names are tried first and return before a RoutingConsole is built here; only
    // the order pages need one.
    for (std::size_t i = 0; i < std::size(kLoadNames); ++i) {
        if (args[0] == kLoadNames[i].first || args[0] == kLoadNames[i].second) {
            listInitialLoad(context, kLoadLists[i]);
            return kExitDone;
        }
    }
    const auto page = pageNamed(args[0], std::size(kPages));
    if (!page)
        throw UsageError("lista desconhecida: " + args[0] + "\n" + kListUsage);

    // The console has to be opened and searched before its list is read, and the page searched
    // must be the page printed.
    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, *page);

    context.rows().rowSet(console.list(*page).rows());
    return kExitDone;
}

// The console's export buttons, without the dialog: the list as "&Localizar" leaves it.
int exportGrid(Context& context, const std::vector<std::string>& arguments) {
    // A copy, because takeOption removes the option and its value; what is left must be exactly
    // the page name, wherever --out stood on the line.
    std::vector<std::string> args = arguments;
    const auto out = takeOption(args, "--out");
    const char* const use =
        "uso: export-grid pending|sent|inconsistent --out ARQUIVO.xlsx|ARQUIVO.xls";
    if (args.size() != 1 || !out)
        throw UsageError(use);
    const auto page = pageNamed(args[0], 3);
    if (!page)
        throw UsageError("lista desconhecida para export-grid: " + args[0] + "\n" + use);
    const std::filesystem::path file = *out;
    // Upper-casing lets .xlsx and .XLSX pass alike.
    const std::string extension = upperAscii(file.extension().string());
    if (extension != ".XLSX" && extension != ".XLS")
        throw UsageError("--out: a planilha é um arquivo .xlsx ou .xls: " + file.string());
    // A bare file name has an empty parent path, which would fail the folder check, so the current
    // folder stands in for it.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // With an error code the file queries report failure as false instead of throwing, so an
    // unreadable path ends in the Stopped message below.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw Stopped("--out: a pasta não existe: " + folder.string());
    // Checked before the console is opened and searched, so a folder that can't be written to
    // stops the command before that work and before the replace question.
    if (::access(folder.c_str(), W_OK) != 0)
        throw Stopped("--out: sem permissão de escrita na pasta: " + folder.string());
    // As the console's dialog does: an existing file is replaced only when the user agrees.
    if (std::filesystem::exists(file, ec) && !context.ui.confirm(kReplaceSpreadsheetQuestion, {}))
        return kExitStopped;

    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, *page);
    // Uses the same page for rows and columns, after the search has filled the list; the workbook
    // gets the columns of listColumns, where the list command prints every field.
    const RowSetView grid(console.list(*page).rows(), listColumns(*page));
    writeGridWorkbook(grid, file);
    context.ui.information(kGridExportDone);
    // Reached only once writeGridWorkbook has returned, so an exception there leaves no record
    // count in the report.
    context.report.add("records", console.list(*page).rows().rowCount());
    context.report.add("file", file.string());
    context.report.say(std::to_string(console.list(*page).rows().rowCount()) +
                       " pedido(s) na planilha " + file.string());
    return kExitDone;
}

// The constant exists for its initialiser, which adds the command to the table during static
// initialisation. The final false sets doesWork, since listing changes nothing and needs no
// summary; export-grid below leaves the default true.
const bool registeredList = registerCommand(
    {"list",
     "list pending|inconsistent|sent|routed|products|vehicles|customers",
     list,
     "\"&Localizar\" na página e escreve as linhas da lista com todas as colunas; products, "
     "vehicles e customers são as listas da \"Carga Inicial\", com os códigos que "
     "initial-load recebe",
     {"pendentes, inconsistentes, enviados, roteirizados, produtos, veiculos, clientes  os "
      "mesmos nomes em português"},
     false});
const bool registeredExportGrid = registerCommand(
    {"export-grid",
     "export-grid pending|sent|inconsistent --out ARQUIVO",
     exportGrid,
     "grava a lista da página como planilha, como os botões de exportação do console",
     {"--out ARQUIVO  a planilha a gravar, .xlsx ou .xls (pergunta antes de substituir)"}});

} // namespace
} // namespace zenta::cli
