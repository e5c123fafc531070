// initial-load: the "Carga Inicial" pages of the console: tick product groups or vehicles, or
// set the customer period, and press "Gerar Carga".

#include "export/core/initial_load.h"
#include "monitoring/core/envio_carga.h"
#include "tools/zenta-routing/cli.h"
#include "tools/zenta-routing/console_session.h"
#include "tools/zenta-routing/monitoring_batch.h"

#include <algorithm>

namespace zenta::cli {
namespace {

// Ticks rows or sets a period on one of three console pages, starts the matching load and reports
// what came of it. The first argument picks the page, and each page function builds a Session,
// which opens the console and refuses a page the company's layout does not offer. File loads are
// judged by the files that appear in the export folder, while vehicles under the Ravex layout are
// judged by counters that a callback fills. The function that lists a page goes through the same
// Session but generates nothing.
const char* const kUsage = "initial-load products --groups FAMILY:GROUP,...|"
                           "vehicles --vehicles CODE,...|customers [--from D --to D]";

// The pages a layout offers on "Carga Inicial".
bool offered(RoutingLayout layout, ListaCarga page) {
    // PathFind has all three pages, Roadnet has products and customers, and Ravex has vehicles
    // alone. Other layouts get false for each page.
    switch (page) {
    case ListaCarga::Produtos:
    case ListaCarga::Clientes:
        return layout == RoutingLayout::PathFind || layout == RoutingLayout::Roadnet;
    case ListaCarga::Veiculos:
        return layout == RoutingLayout::PathFind || layout == RoutingLayout::Ravex;
    }
    return false;
}

const char* pageName(ListaCarga page) {
    switch (page) {
    case ListaCarga::Produtos:
        return "Produtos";
    case ListaCarga::Veiculos:
        return "Veículos";
    case ListaCarga::Clientes:
        return "Clientes";
    }
    return "";
}

// Takes the option and its value out of the caller's arguments, so a later call of noMoreArguments
// sees just what nobody asked for.
std::string required(std::vector<std::string>& args, const char* option) {
    auto value = takeOption(args, option);
    if (!value)
        throw UsageError(std::string("initial-load precisa de ") + option);
    return *value;
}

// Has to come after all options of the page have been taken, or it would reject valid ones.
void noMoreArguments(const std::vector<std::string>& args) {
    if (!args.empty())
        throw UsageError("initial-load: argumento inesperado '" + args.front() + "'");
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// Rejecting them is left to the caller.
std::vector<std::string> items(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    // The piece after the last comma is added without a condition, so the result has at least one
    // element.
    parts.push_back(text.substr(start));
    return parts;
}

// "FAMILY:GROUP,..." into pairs of whole numbers.
std::vector<std::pair<std::int64_t, std::int64_t>> parseGroups(const std::string& text) {
    std::vector<std::pair<std::int64_t, std::int64_t>> groups;
    for (const std::string& item : items(text)) {
        // The first colon divides the item, and one without a colon is refused before the substr
        // calls below use the position.
        const auto colon = item.find(':');
        if (colon == std::string::npos)
            throw UsageError("grupo inválido '" + item + "' (use FAMILIA:GRUPO)");
        // The two halves are joined with a comma so that the number list parser can read them
        // together: "10:20" becomes "10,20". The item has no comma of its own, because items split
        // the text there.
        const auto numbers = parseNumberList(item.substr(0, colon) + "," + item.substr(colon + 1));
        // Casting to a whole number and back exposes a fraction: 2.5 becomes 2, which differs, so
        // the group is refused instead of being silently cut down to another one.
        for (double n : numbers)
            if (n != static_cast<double>(static_cast<std::int64_t>(n)))
                throw UsageError("grupo inválido '" + item + "' (use FAMILIA:GRUPO)");
        groups.emplace_back(static_cast<std::int64_t>(numbers[0]),
                            static_cast<std::int64_t>(numbers[1]));
    }
    return groups;
}

// Looks in three places in turn: the option given after the page name, then the program-wide
// option, then the page's own default.
DateTime periodDate(std::vector<std::string>& args, const char* option,
                    const std::optional<DateTime>& global, const DateTime& fallback) {
    if (const auto text = takeOption(args, option)) {
        // The length test insists on the full DD/MM/AAAA form, so a short form such as "1/2/2024",
        // with 8 characters, is refused whatever the parser makes of it.
        const auto date = DateTime::parseBrazilian(*text);
        if (!date || text->size() != 10)
            throw UsageError(std::string(option) + ": data inválida '" + *text +
                             "' (use DD/MM/AAAA)");
        return *date;
    }
    return global.value_or(fallback);
}

// Keeps the console and the load that works on it together. The console must stay declared first:
// members are built in declaration order, and the load's constructor is handed the console.
struct Session {
    RoutingConsole console;
    CargaInicial carga;

    // Throws Stopped for a page that the layout lacks, so code holding a Session can rely on an
    // opened console and an offered page. The layout is read after openConsole, as the check has
    // to be about the company that was opened.
    Session(Context& context, ListaCarga page)
        : console(context.services), carga(console, RegionalSettings::from(context.settings)) {
        openConsole(context, console);
        const RoutingLayout layout = console.layoutCode();
        if (!offered(layout, page))
            throw Stopped(std::string("a página \"") + pageName(page) +
                          "\" da carga inicial não existe para o layout " + layoutName(layout) +
                          " da empresa " + std::to_string(console.selectedCompany().value_or(0)));
        // A layout without a window caption of its own falls back to the design caption.
        const std::string caption = layoutPresentation(layout).windowCaption;
        carga.setTitulo(caption.empty() ? kDesignCaption : caption);
    }
};

// What a load wrote into the company's export folder, and how many rows it took.
int reportLoad(Context& context, const FolderWatch& watch, const char* what, std::size_t count) {
    // The count comes from the caller and is reported even if no file appeared; the exit code
    // depends on the files alone.
    const std::vector<std::string> files = watch.written();
    Report& report = context.report;
    report.add("records", count);
    report.add("files", files);
    report.say(std::to_string(count) + " " + what);
    for (const auto& file : files)
        report.say("arquivo " + file);
    if (files.empty())
        return kExitStopped;
    return kExitDone;
}

// The arguments are checked in full before the Session is built, so a mistake in them does not
// open the console.
int products(Context& context, std::vector<std::string> args) {
    const auto groups = parseGroups(required(args, "--groups"));
    noMoreArguments(args);
    Session session(context, ListaCarga::Produtos);
    session.carga.abreProdutos();
    // A reference, so the ticks set below land in the load's own list and not in a copy.
    RowSet& rows = session.carga.lista(ListaCarga::Produtos).rows();
    for (const auto& [family, group] : groups) {
        bool listed = false;
        // The loop goes on after a match, so each row with this family and group gets ticked.
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (rows.value(r, "CODIGO_FAMILIA").toInt() == family &&
                rows.value(r, "CODIGO_GRUPO").toInt() == group) {
                rows.setTicked(r, true);
                listed = true;
            }
        }
        // One unknown group stops the command here, before the load is generated, so no load runs
        // with part of the requested groups.
        if (!listed)
            throw Stopped("o grupo " + std::to_string(family) + ":" + std::to_string(group) +
                          " não está na lista de grupos ativos (veja list produtos)");
    }
    // Created just before the load is generated, since the files it reports are those written
    // after this point.
    const FolderWatch watch(exportFolderOf(session.console));
    session.carga.gerarCargaProdutos();
    return reportLoad(context, watch, "grupo(s) de produtos", groups.size());
}

int vehicles(Context& context, std::vector<std::string> args) {
    const auto codes = parseNumberList(required(args, "--vehicles"));
    noMoreArguments(args);
    Session session(context, ListaCarga::Veiculos);
    // Ravex 2.0: each ticked vehicle through the trip-monitoring form, whose log lines are
    // printed as they come; a vehicle that was not sent makes the load a partial one, or a stop
    // when none was sent.
    TerminalLog log(context.ui);
    // The callback below holds both counters by reference. They fill up while gerarCargaVeiculos
    // runs and are read after it returns.
    std::size_t enviados = 0;
    std::size_t recusados = 0;
    // Set whatever the layout is, and before the load is generated.
    session.carga.setMonitoramento(monitoring::envioCargaSemJanela(
        context.services, log, [&enviados, &recusados](monitoring::PressOutcome outcome) {
            // The conditional picks the counter to raise; an outcome other than Done counts as
            // refused.
            ++(outcome == monitoring::PressOutcome::Done ? enviados : recusados);
        }));
    session.carga.abreVeiculos();
    RowSet& rows = session.carga.lista(ListaCarga::Veiculos).rows();
    for (const double code : codes) {
        bool listed = false;
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (rows.value(r, "CODIGO").toDouble() == code) {
                rows.setTicked(r, true);
                listed = true;
            }
        }
        if (!listed)
            throw Stopped("o veículo " + formatNumber(code) +
                          " não está na lista de veículos ativos (veja list veiculos)");
    }
    // Nothing is looked for in the export folder here, because the counters tell the result. The
    // code after this block serves PathFind, the one other layout offered for vehicles.
    if (session.console.layoutCode() == RoutingLayout::Ravex) {
        session.carga.gerarCargaVeiculos();
        context.report.add("records", enviados);
        context.report.add("refused", recusados);
        context.report.say(std::to_string(enviados) + " veículo(s) enviado(s) à Ravex" +
                           (recusados ? ", " + std::to_string(recusados) + " recusado(s)" : ""));
        if (recusados == 0)
            return kExitDone;
        // Two sent and one refused end as partial; none sent and three refused end as stopped.
        return enviados > 0 ? kExitPartial : kExitStopped;
    }
    const FolderWatch watch(exportFolderOf(session.console));
    session.carga.gerarCargaVeiculos();
    return reportLoad(context, watch, "veículo(s)", codes.size());
}

int customers(Context& context, std::vector<std::string> args) {
    // The Session comes before the dates are parsed, unlike on the other two pages, because the
    // default period is read from the opened console.
    Session session(context, ListaCarga::Clientes);
    const DateTime from =
        periodDate(args, "--from", context.options.from, session.console.cargaDataInicial());
    const DateTime to =
        periodDate(args, "--to", context.options.to, session.console.cargaDataFinal());
    noMoreArguments(args);
    // Equal dates pass and give a period of a single day.
    if (to < from)
        throw UsageError("initial-load: --from é posterior a --to");
    // The period must be set before the list is refreshed, so that the rows counted below belong
    // to it.
    session.console.setCustomerPeriod(from, to);
    session.carga.atualizaCargaClientes();
    // Nothing is ticked on this page, so the count is the number of rows in the list.
    const std::size_t count =
        static_cast<std::size_t>(session.carga.lista(ListaCarga::Clientes).rows().rowCount());
    const FolderWatch watch(exportFolderOf(session.console));
    session.carga.gerarCargaClientes();
    return reportLoad(context, watch, "cliente(s)", count);
}

int initialLoad(Context& context, const std::vector<std::string>& arguments) {
    if (arguments.empty())
        throw UsageError(std::string("uso: ") + kUsage);
    // Skipping the first element relies on the check above that there is one. The copy lets the
    // page functions take options out of it.
    std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    const std::string& page = arguments.front();
    if (page == "products")
        return products(context, std::move(args));
    if (page == "vehicles")
        return vehicles(context, std::move(args));
    if (page == "customers")
        return customers(context, std::move(args));
    throw UsageError("initial-load: página desconhecida '" + page + "' (uso: " + kUsage + ")");
}

} // namespace

// The "Carga Inicial" lists as the page shows them once opened, with the codes initial-load
// takes.
void listInitialLoad(Context& context, ListaCarga page) {
    // Defined outside the unnamed namespace, so other source files can call it.
    Session session(context, page);
    if (page == ListaCarga::Produtos) {
        session.carga.abreProdutos();
    } else if (page == ListaCarga::Veiculos) {
        session.carga.abreVeiculos();
    } else {
        // Each end of the period falls back by itself, so giving just one of the two dates keeps
        // the page's default for the other.
        session.console.setCustomerPeriod(
            context.options.from.value_or(session.console.cargaDataInicial()),
            context.options.to.value_or(session.console.cargaDataFinal()));
        session.carga.atualizaCargaClientes();
    }
    context.rows().rowSet(session.carga.lista(page).rows());
}

namespace {

// Reopening the unnamed namespace continues the one above, which is why initialLoad is visible
// here.
const bool registeredInitialLoad = registerCommand(
    {"initial-load",
     kUsage,
     initialLoad,
     "a \"Carga Inicial\" do console: marca os grupos de produtos ou os veículos, ou define o "
     "período dos clientes, e pressiona \"Gerar Carga\" (\"Enviar\" na Ravex 2.0)",
     {"products --groups FAMILIA:GRUPO,...  os grupos (CODIGO_FAMILIA:CODIGO_GRUPO de list "
      "produtos)",
      "vehicles --vehicles CODIGO,...  os veículos (CODIGO de list veiculos)",
      "customers [--from D --to D]  os clientes faturados no período (padrão: o da página)"}});

} // namespace
} // namespace zenta::cli
