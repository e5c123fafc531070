/*
 * Prepares a console session for the commands and gives them the steps they share. openConsole
 * comes first: it selects the company, loads its parameters and sets the period, and it throws
 * Stopped if the company or the parameters are missing. The tick functions then mark orders on a
 * list that has already been loaded, and explain why when an order is not there. FolderWatch
 * compares a folder with its state at construction to tell which files were written. The rest
 * supplies texts for messages, the export folder and the tax-registration check over the ticked
 * rows.
 */
#include "tools/zenta-routing/console_session.h"

#include "export/core/file_names.h"
#include "export/core/integration_states.h"
#include "host/core/helpers.h"
#include "host/core/text.h"
#include "taxcheck/core/tax_check_batch.h"

#include <unordered_set>

namespace zenta::cli {

// Gives the caption used in messages. The empty string is reached only by a value outside the four
// listed.
const char* pageCaption(OrderPage page) {
    switch (page) {
    case OrderPage::Pendentes:
        return "Pendentes";
    case OrderPage::Inconsistentes:
        return "Inconsistentes";
    case OrderPage::Enviados:
        return "Enviados";
    case OrderPage::Roteirizados:
        return "Roteirizados";
    }
    return "";
}

// None leaves the switch and shares the "desconhecido" text with any value not listed.
const char* layoutName(RoutingLayout layout) {
    switch (layout) {
    case RoutingLayout::Generic:
        return "genérico";
    case RoutingLayout::Visilog:
        return "Visilog";
    case RoutingLayout::PathFind:
        return "PathFind";
    case RoutingLayout::Ravex:
        return "Ravex 2.0";
    case RoutingLayout::Roadnet:
        return "Roadnet";
    case RoutingLayout::None:
        break;
    }
    return "desconhecido";
}

std::string periodText(const RoutingConsole& console) {
    return console.dataInicial().format("dd/mm/yyyy") + " a " +
           console.dataFinal().format("dd/mm/yyyy");
}

void openConsole(Context& context, RoutingConsole& console) {
    // The companies must be loaded before one can be selected.
    console.openEmpresas();
    const int company = CurrentCompany(context.db);
    console.selectCompany(company);
    // The window would open on an empty selector: a script asked for a company it cannot use.
    if (!console.selectedCompany())
        throw Stopped("empresa " + std::to_string(company) +
                      " não encontrada ou sem permissão para o usuário");
    // Needs the selected company, which the check above guarantees.
    console.openParametros();
    // Without them the console knows neither the layout nor the export folder.
    if (!console.hasParametros())
        throw Stopped("a empresa " + std::to_string(company) +
                      " não tem parâmetros de venda: cadastre-os em Parâmetros Venda, aba "
                      "\"Roteirização\"");
    // The defaults go in first, and each option then replaces its own end of the period. With only
    // --from given, the default end date stays.
    console.applyDefaultPeriods();
    console.setPeriod(context.options.from.value_or(console.dataInicial()),
                      context.options.to.value_or(console.dataFinal()));
}

namespace {

// Why an order the command names is not on the list it ticks on.
std::string notListedReason(Context& context, const RoutingConsole& console, OrderPage page,
                            double order) {
    // Tests the reasons from the most basic on: the order is not the company's, it was already
    // sent, or it is simply not on this list in this period. The first that holds is returned.
    const std::string number = formatNumber(order);
    const int company = console.selectedCompany().value_or(0);
    const Value own = context.db.scalar("SELECT 1 FROM ZENTA_VEN.PEDIDO P "
                                        "WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO "
                                        "AND P.CODIGO_EMPRESA = :EMPRESA",
                                        {{"PEDIDO", order}, {"EMPRESA", double(company)}});
    if (own.isNull())
        return "o pedido " + number + " não existe na empresa " + std::to_string(company);
    // Asked only for the pending list, as having been sent explains an absence from that one
    // alone.
    if (page == OrderPage::Pendentes && !pedidosJaEnviados(context.db, {order}).empty())
        return "o pedido " + number + " já foi enviado: está na lista \"Enviados\" (use " +
               "reexport para enviá-lo de novo)";
    return "o pedido " + number + " não está na lista \"" + pageCaption(page) + "\" da empresa " +
           std::to_string(company) + " no período " + periodText(console) +
           " (veja a lista com list; outro período com --from e --to)";
}

} // namespace

std::vector<double> tickPendingOrders(Context& context, RoutingConsole& console,
                                      const std::vector<double>& orders) {
    // Splits the request into orders already sent and the rest, then ticks only the rest. For 10,
    // 11 and 12 with 11 already sent, it ticks 10 and 12 and returns 11 for the caller to report.
    const std::vector<double> sent = pedidosJaEnviados(context.db, orders);
    const std::unordered_set<double> already(sent.begin(), sent.end());
    std::vector<double> rest;
    std::vector<double> skipped;
    for (const double order : orders)
        (already.count(order) ? skipped : rest).push_back(order);
    // Every order was already sent, so there is nothing to tick. The reason given is that of the
    // first order.
    if (rest.empty())
        throw Stopped(notListedReason(context, console, OrderPage::Pendentes, orders.front()));
    tickOrders(context, console, OrderPage::Pendentes, rest);
    return skipped;
}

void tickOrders(Context& context, RoutingConsole& console, OrderPage page,
                const std::vector<double>& orders) {
    RowSet& rows = console.list(page).rows();
    // Each row is looked at once whatever the number of orders: a day's list holds thousands.
    const int column = rows.fieldIndex("SEQUENCIAL_PEDIDO");
    // Holds the order number of each row by position, so the ticking loop below need not read the
    // field again. If the field is missing, the column is negative and the loop is skipped.
    std::vector<double> numbers(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; column >= 0 && row < rows.rowCount(); ++row)
        numbers[static_cast<std::size_t>(row)] =
            rows.row(row)[static_cast<std::size_t>(column)].toDouble();
    const std::unordered_set<double> listed(numbers.begin(), numbers.end());
    // All orders are checked before any row is ticked, so a missing one leaves the ticks as they
    // were.
    for (const double order : orders)
        if (column < 0 || !listed.count(order))
            throw Stopped(notListedReason(context, console, page, order));
    const std::unordered_set<double> wanted(orders.begin(), orders.end());
    // Sets every row, not just the wanted ones, so ticks left from before are cleared and exactly
    // the requested orders stay marked.
    for (int row = 0; row < rows.rowCount(); ++row)
        rows.setTicked(row, wanted.count(numbers[static_cast<std::size_t>(row)]) > 0);
}

// scan() reads m_folder, so the class must declare m_folder before m_before; members are
// initialised in declaration order.
FolderWatch::FolderWatch(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_before(scan()) {}

std::map<std::string, FolderWatch::Seen> FolderWatch::scan() const {
    std::map<std::string, Seen> files;
    std::error_code ec;
    // An empty path or a missing folder gives an empty map. If the folder is created later, all
    // the files in it count as written.
    if (m_folder.empty() || !std::filesystem::is_directory(m_folder, ec))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        // Subfolders are skipped, and the iterator does not go down into them.
        if (!entry.is_regular_file(ec))
            continue;
        files[entry.path().string()] = {entry.file_size(ec), entry.last_write_time(ec)};
    }
    return files;
}

// Scans again on each call and compares with the state kept from construction. A file counts as
// written if it is new or if its size or modification time changed; a deleted file is not
// reported. Names come out sorted, as the map orders them.
std::vector<std::string> FolderWatch::written() const {
    std::vector<std::string> files;
    for (const auto& [name, seen] : scan()) {
        const auto before = m_before.find(name);
        if (before == m_before.end() || !(before->second == seen))
            files.push_back(name);
    }
    return files;
}

// A blank parameter, spaces included, gives an empty path, which FolderWatch treats as a folder
// with no files.
std::filesystem::path exportFolderOf(const RoutingConsole& console) {
    const std::string text = console.parametro("CAMINHO_GRAVACAO_ARQUIVO_EXP").toString();
    return trim(text).empty() ? std::filesystem::path() : exportFolder(text);
}

// The batch must run before lines() is read, since the run is what produces the results. It uses
// runWithoutWindow because a command has no window to show progress in.
RowSet checkTaxRegistrations(Context& context, RowSet& pending) {
    TaxCheckBatch batch(context.services, pending, TaxCheckOptions::from(context.settings));
    batch.gerenciaConsultaClienteSefaz(runWithoutWindow);
    return batch.lines();
}

} // namespace zenta::cli
