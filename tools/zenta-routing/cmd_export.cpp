// export and reexport: tick orders on "Pendentes" or "Enviados" and press "&Gerar".

#include "console/core/routing_console.h"
#include "export/core/console_export.h"
#include "export/core/dispatch.h"
#include "export/core/send_orders.h"
#include "host/core/helpers.h"
#include "tools/zenta-routing/cli.h"
#include "tools/zenta-routing/console_session.h"
#include "tools/zenta-routing/monitoring_batch.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <set>

namespace zenta::cli {
namespace {

// Runs two commands that share one path and differ in the console page they work on. The order
// numbers are parsed first, then the console is opened and searched, the orders are ticked and the
// generate step runs. Success is not taken from that step alone but read back from the database:
// either the integration states before and after the run are compared, or, when the send callback
// ran, the orders that hold a Ravex id are looked up. The report and the exit code follow from how
// the orders split into done and refused.
std::vector<double> ordersOption(const char* command, std::vector<std::string> args) {
    const auto orders = takeOption(args, "--orders");
    if (!orders || !args.empty())
        throw UsageError(std::string(command) + " precisa de --orders N,N,...");
    return parseNumberList(*orders);
}

// The integration state of each order, as one text: a state written by the run differs.
std::map<double, std::string> states(Database& db, const std::vector<double>& orders) {
    // The numbers travel as one array parameter, so a single statement covers the whole list.
    const std::vector<Value> numbers(orders.begin(), orders.end());
    const Result rows =
        db.query("SELECT PI.SEQUENCIAL_PEDIDO, PI.ID_PEDIDO_INTEGRACAO, PI.SITUACAO_PEDIDO,\n"
                 "       PI.SITUACAO_INTEGRACAO, PI.NOME_ARQUIVO\n"
                 "  FROM ZENTA_VEN.PEDIDO_INTEGRACAO PI\n"
                 " WHERE PI.SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS NUMERIC[]))",
                 {{"PEDIDOS", arrayOf(numbers)}});
    // An order without a row gets no entry, which the caller tells apart from an entry whose
    // fields are empty. The four fields are joined with "|", so a change in one of them is enough
    // to make the text differ.
    std::map<double, std::string> found;
    for (int r = 0; r < rows.rowCount(); ++r)
        found[rows.value(r, "SEQUENCIAL_PEDIDO").toDouble()] =
            rows.text(r, "ID_PEDIDO_INTEGRACAO") + "|" + rows.text(r, "SITUACAO_PEDIDO") + "|" +
            rows.text(r, "SITUACAO_INTEGRACAO") + "|" + rows.text(r, "NOME_ARQUIVO");
    return found;
}

// The orders Ravex took: those it gave an id, read in one statement for the run.
std::set<double> acceptedByRavex(Database& db, const std::vector<double>& orders) {
    const Result rows =
        db.query("SELECT SEQUENCIAL_PEDIDO FROM ZENTA_VEN.PEDIDO"
                 " WHERE SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS NUMERIC[]))"
                 "   AND ID_INTEGRACAO_RAVEX IS NOT NULL",
                 {{"PEDIDOS", arrayOf(std::vector<Value>(orders.begin(), orders.end()))}});
    // A set, because the caller asks for each ordered number whether it is in here.
    std::set<double> accepted;
    for (int r = 0; r < rows.rowCount(); ++r)
        accepted.insert(rows.value(r, "SEQUENCIAL_PEDIDO").toDouble());
    return accepted;
}

// The separator is added once the text has content: 12 and 15 give "12, 15", and an empty list
// gives an empty text.
std::string numberList(const std::vector<double>& numbers) {
    std::string text;
    for (const double n : numbers)
        text += (text.empty() ? "" : ", ") + formatNumber(n);
    return text;
}

// The cast makes the report show 12 rather than 12.0. Starting from an explicit array makes an
// empty list come out as [] and not as null.
nlohmann::ordered_json numbersJson(const std::vector<double>& numbers) {
    auto list = nlohmann::ordered_json::array();
    for (const double n : numbers)
        list.push_back(static_cast<std::int64_t>(n));
    return list;
}

// Does the work of both commands and returns the exit code. The page decides how orders are ticked
// and which words the report uses; whether files are written or orders are sent shows later, in
// whether the send callback ran.
int gerar(Context& context, const std::vector<std::string>& args, OrderPage page,
          const char* command) {
    // Parsed before the console is opened, so a usage error ends the command without starting a
    // session.
    auto orders = ordersOption(command, args);
    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, page);
    std::vector<double> sentBefore;
    if (page == OrderPage::Pendentes) {
        // Orders that had been sent before are taken out of the list, so that they count neither
        // as done nor as refused. With 10, 11 and 12 requested and 11 sent before, the rest of the
        // run deals with 10 and 12.
        sentBefore = tickPendingOrders(context, console, orders);
        std::erase_if(orders, [&sentBefore](double order) {
            return std::find(sentBefore.begin(), sentBefore.end(), order) != sentBefore.end();
        });
    } else {
        tickOrders(context, console, page, orders);
    }
    if (!sentBefore.empty()) {
        context.report.add("already_sent", numbersJson(sentBefore));
        context.report.say("já enviado(s) antes: " + numberList(sentBefore));
    }

    // The callbacks set on this object capture locals of this function by reference, so they must
    // not be called after it returns.
    GerarContext gerar;
    gerar.pagina = page;
    gerar.legendaGerar = layoutPresentation(console.layoutCode()).gerarCaption;
    // Before an export the ticked customers' registrations are checked; blocked orders come
    // back unticked and stay out of the files.
    gerar.consultaClienteSefaz = [&context, &console] {
        checkTaxRegistrations(context, console.list(OrderPage::Pendentes).rows());
    };
    RoutingConsoleExport exportConsole(console, RegionalSettings::from(context.settings),
                                       MainPage::Pedidos, page);
    // "Enviar" (Ravex 2.0): the ticked pending orders through the trip-monitoring form, whose
    // log lines are printed as they come.
    std::optional<bool> sent;
    // The optional stays empty unless this callback runs, and that is how the code below tells
    // sending from writing files. A value of false still means that sending was tried.
    gerar.enviarPedidos = [&context, &exportConsole, &sent] {
        sent = enviarPedidosMonitoramento(
            exportConsole, [&context] { return std::make_unique<HeadlessMonitoring>(context); });
    };
    const std::filesystem::path folder = exportFolderOf(console);
    // The watch and the first reading of the states must both come before the generate step, since
    // they are the baseline its results are measured against.
    const FolderWatch watch(folder);
    const auto before = states(context.db, orders);
    generateOrSend(exportConsole, gerar);

    Report& report = context.report;
    if (sent) {
        // The chain stops at the first order Ravex refuses: what it took before stays taken.
        std::vector<double> taken;
        std::vector<double> missing;
        // Read after the sending, so the split into taken and missing rests on what the database
        // holds and not on the callback's result.
        const std::set<double> accepted = acceptedByRavex(context.db, orders);
        for (const double order : orders)
            (accepted.count(order) ? taken : missing).push_back(order);
        report.add("records", taken.size());
        report.add("orders", numbersJson(taken));
        report.add("refused", numbersJson(missing));
        // With nothing missing, the callback's own result still decides: false ends as stopped
        // although each order has its id.
        if (missing.empty()) {
            report.say(fmt::format("{} pedido(s) enviado(s) à Ravex: {}", taken.size(),
                                   numberList(taken)));
            return *sent ? kExitDone : kExitStopped;
        }
        report.say(fmt::format("{} pedido(s) enviado(s) à Ravex{}{}", taken.size(),
                               taken.empty() ? "" : ": ", numberList(taken)));
        const std::string reason = "pedido(s) não enviado(s): " + numberList(missing) +
                                   " (veja o log acima; uma nova execução envia só estes)";
        // Three orders with one missing end as partly done; with all three missing the run ends as
        // stopped.
        return taken.empty() ? context.stop(reason) : context.partly(reason);
    }
    const auto after = states(context.db, orders);
    std::vector<double> done;
    std::vector<double> refused;
    for (const double order : orders) {
        const auto now = after.find(order);
        const auto was = before.find(order);
        // An order counts as written if it has a row now and either had none before or had a
        // different text. A row that reads the same as before puts the order among the refused.
        const bool written =
            now != after.end() && (was == before.end() || was->second != now->second);
        (written ? done : refused).push_back(order);
    }
    const std::vector<std::string> files = watch.written();
    report.add("records", done.size());
    report.add("orders", numbersJson(done));
    report.add("files", files);
    report.add("refused", numbersJson(refused));
    report.say(fmt::format("{} pedido(s) {}", done.size(),
                           page == OrderPage::Pendentes ? "exportado(s)" : "reenviado(s)"));
    for (const auto& file : files)
        report.say("arquivo " + file);
    // Also reached when the orders requested for export had all been sent before, because the list
    // is then empty.
    if (done.empty()) {
        // The generic layout has never told of a folder it cannot write into.
        std::error_code ec;
        // The error code overload returns false instead of throwing, so a path that cannot be
        // examined is reported like a missing one. An empty path gets no hint and ends as a plain
        // stop.
        if (console.layoutCode() == RoutingLayout::Generic && !folder.empty() &&
            !std::filesystem::is_directory(folder, ec))
            return context.stop("a pasta de exportação não existe: " + folder.string() +
                                " (crie-a ou corrija \"Caminho Arquivo Exportação\" nos "
                                "Parâmetros Venda, aba \"Roteirização\")");
        return kExitStopped;
    }
    // At least one order was written at this point, so refusals make the run a partial one rather
    // than a stopped one.
    if (!refused.empty()) {
        report.say(fmt::format("{} recusado(s): {}", refused.size(), numberList(refused)));
        return context.partly(
            "pedido(s) não exportado(s): " + numberList(refused) +
            " (já enviados, ou bloqueados na consulta à SEFAZ: veja list inconsistent)");
    }
    return kExitDone;
}

int exportOrders(Context& context, const std::vector<std::string>& args) {
    return gerar(context, args, OrderPage::Pendentes, "export");
}

// On this page nothing is set aside as sent before, so the report has no "already_sent" entry.
int reexportOrders(Context& context, const std::vector<std::string>& args) {
    return gerar(context, args, OrderPage::Enviados, "reexport");
}

// The constant exists so that its initializer runs: registering happens while the program's static
// objects are set up, with no call from elsewhere.
const bool registeredExport = registerCommand(
    {"export",
     "export --orders N,N,...",
     exportOrders,
     "marca os pedidos em \"Pendentes\" e pressiona \"&Gerar\" (ou \"Enviar\" na Ravex 2.0): "
     "consulta a SEFAZ, grava os arquivos do layout e os estados de integração",
     {"--orders N,N,...  os pedidos da lista \"Pendentes\" do período"}});
const bool registeredReexport = registerCommand(
    {"reexport",
     "reexport --orders N,N,...",
     reexportOrders,
     "marca os pedidos em \"Enviados\" e pressiona \"&Gerar\": grava de novo os arquivos",
     {"--orders N,N,...  os pedidos da lista \"Enviados\" do período"}});

} // namespace
} // namespace zenta::cli
