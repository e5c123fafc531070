// export and reexport: tick orders on "Pendentes" or "Enviados" and press "&Gerar".

#include "console/core/routing_console.h"
#include "export/core/console_export.h"
#include "export/core/dispatch.h"
#include "export/core/send_orders.h"
#include "host/core/helpers.h"
#include "tools/zenta-routing/cli.h"
#include "tools/zenta-routing/console_session.h"
#include "tools/zenta-routing/monitoring_batch.h"

#include <fmt/format.h>
#include <map>

namespace zenta::cli {
namespace {

std::vector<double> ordersOption(const char* command, std::vector<std::string> args) {
    const auto orders = takeOption(args, "--orders");
    if (!orders || !args.empty())
        throw UsageError(std::string(command) + " precisa de --orders N,N,...");
    return parseNumberList(*orders);
}

// The integration state of each order, as one text: a state written by the run differs.
std::map<double, std::string> states(Database& db, const std::vector<double>& orders) {
    const std::vector<Value> numbers(orders.begin(), orders.end());
    const Result rows =
        db.query("SELECT PI.SEQUENCIAL_PEDIDO, PI.ID_PEDIDO_INTEGRACAO, PI.SITUACAO_PEDIDO,\n"
                 "       PI.SITUACAO_INTEGRACAO, PI.NOME_ARQUIVO\n"
                 "  FROM ZENTA_VEN.PEDIDO_INTEGRACAO PI\n"
                 " WHERE PI.SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS NUMERIC[]))",
                 {{"PEDIDOS", arrayOf(numbers)}});
    std::map<double, std::string> found;
    for (int r = 0; r < rows.rowCount(); ++r)
        found[rows.value(r, "SEQUENCIAL_PEDIDO").toDouble()] =
            rows.text(r, "ID_PEDIDO_INTEGRACAO") + "|" + rows.text(r, "SITUACAO_PEDIDO") + "|" +
            rows.text(r, "SITUACAO_INTEGRACAO") + "|" + rows.text(r, "NOME_ARQUIVO");
    return found;
}

std::string numberList(const std::vector<double>& numbers) {
    std::string text;
    for (const double n : numbers)
        text += (text.empty() ? "" : ", ") + formatNumber(n);
    return text;
}

nlohmann::ordered_json numbersJson(const std::vector<double>& numbers) {
    auto list = nlohmann::ordered_json::array();
    for (const double n : numbers)
        list.push_back(static_cast<std::int64_t>(n));
    return list;
}

int gerar(Context& context, const std::vector<std::string>& args, OrderPage page,
          const char* command) {
    const auto orders = ordersOption(command, args);
    RoutingConsole console(context.services);
    openConsole(context, console);
    console.search(MainPage::Pedidos, page);
    tickOrders(context, console, page, orders);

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
    gerar.enviarPedidos = [&context, &exportConsole, &sent] {
        sent = enviarPedidosMonitoramento(
            exportConsole, [&context] { return std::make_unique<HeadlessMonitoring>(context); });
    };
    const std::filesystem::path folder = exportFolderOf(console);
    const FolderWatch watch(folder);
    const auto before = states(context.db, orders);
    generateOrSend(exportConsole, gerar);

    Report& report = context.report;
    if (sent) {
        report.add("orders", numbersJson(orders));
        report.say(
            fmt::format("{} pedido(s) enviado(s) à Ravex: {}", orders.size(), numberList(orders)));
        return *sent ? kExitDone : kExitStopped;
    }
    const auto after = states(context.db, orders);
    std::vector<double> done;
    std::vector<double> refused;
    for (const double order : orders) {
        const auto now = after.find(order);
        const auto was = before.find(order);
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
    if (done.empty()) {
        // The generic layout has never told of a folder it cannot write into.
        std::error_code ec;
        if (console.layoutCode() == RoutingLayout::Generic && !folder.empty() &&
            !std::filesystem::is_directory(folder, ec))
            return context.stop("a pasta de exportação não existe: " + folder.string() +
                                " (crie-a ou corrija \"Caminho Arquivo Exportação\" nos "
                                "Parâmetros Venda, aba \"Roteirização\")");
        return kExitStopped;
    }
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

int reexportOrders(Context& context, const std::vector<std::string>& args) {
    return gerar(context, args, OrderPage::Enviados, "reexport");
}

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
