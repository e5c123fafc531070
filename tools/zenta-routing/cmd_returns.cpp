// Route returns from the command line: import-return (with --check), return-details,
// cross-docking, return-file and undo-return, as the console's "Processar Retorno" and its
// "Roteirizados" page do them.

#include "host/core/helpers.h"
#include "returns/core/return_driver.h"
#include "returns/core/returns_page.h"
#include "returns/core/route_files.h"
#include "returns/core/visilog_routes.h"
#include "tools/zenta-routing/cli.h"
#include "tools/zenta-routing/console_session.h"
#include "tools/zenta-routing/monitoring_batch.h"

#include <algorithm>
#include <fstream>

namespace zenta::cli {
namespace {

using namespace zenta::returns;

// The console as a command opens it, with the company's sales parameters for the returns.
struct ConsoleState {
    // openConsole has to run first, because it selects the company and loads the sales parameters
    // that the next lines read. It throws Stopped when either is missing, so the fallback of 0 for
    // the company is not reached after a normal return. The largest-file value comes from the
    // settings and is set after read(), which replaces the whole parameters object and would
    // overwrite it.
    explicit ConsoleState(Context& context) : console(context.services) {
        openConsole(context, console);
        company = console.selectedCompany().value_or(0);
        parameters = ReturnParameters::read(console);
        parameters.maiorArquivo = ReturnParameters::maiorArquivoDe(context.settings);
    }
    RoutingConsole console;
    int company = 0;
    ReturnParameters parameters;
};

// Reuses the number-list parser and accepts its result only when it holds exactly one number: "12"
// gives 12, while "12,13" gives two and is refused as a usage error. The text in what names the
// kind of id in that message.
double parseId(const std::string& text, const char* what) {
    const auto numbers = parseNumberList(text);
    if (numbers.size() != 1)
        throw UsageError(std::string(what) + " inválido: '" + text + "'");
    return numbers.front();
}

void printInconsistencies(RowWriter rows, const RowSet& log) {
    rows.rowSet(log, {"SEQUENCIAL_PEDIDO", "PLACA", "DESCRICAO_INCONSISTENCIA"});
}

// Ravex 2.0: the trip-monitoring form fetches the routes and imports them as it reads; its log
// lines are printed.
class TerminalRouteRetrieval final : public returns::RouteRetrieval {
public:
    // importReturn builds this object for every layout, but it does nothing until processReturns
    // calls processaRetorno.
    TerminalRouteRetrieval(Context& context, bool check) : m_context(context), m_check(check) {}
    void processaRetorno(int codigoEmpresa) override {
        // The retrieval writes as it reads: there is nothing to check without importing.
        if (m_check)
            throw UsageError("import-return --check não se aplica à empresa Ravex 2.0");
        // The form lives only for this call, so everything importReturn needs later is copied into
        // the members before it goes away.
        HeadlessMonitoring monitoring(m_context);
        // The company is set before show(), so the form already has it when it opens.
        monitoring.form().vCodigoEmpresa = codigoEmpresa;
        monitoring.show();
        m_outcome = monitoring.form().press(monitoring::Operation::ProcessaRetorno);
        // The flag is sticky: one log line containing the text is enough, wherever it stands among
        // the others. importReturn uses it to choose the reason when no manifest was created.
        for (const auto& line : monitoring.log().lines())
            m_alreadyImported =
                m_alreadyImported || line.second.find(" já importada") != std::string::npos;
    }
    // What the retrieval did, when it ran.
    const std::optional<monitoring::PressOutcome>& outcome() const { return m_outcome; }
    // Whether it met routes imported before.
    bool metImportedRoutes() const { return m_alreadyImported; }

private:
    Context& m_context;
    bool m_check;
    // Stays empty until the button has been pressed. importReturn takes a value here as the sign
    // that the Ravex path ran, and then reports from the table counts instead of the import
    // outcome.
    std::optional<monitoring::PressOutcome> m_outcome;
    bool m_alreadyImported = false;
};

// The returns and the Ravex manifests of the company, counted before and after a route
// retrieval: what it created.
std::pair<double, double> ravexCounts(Database& db, int company) {
    // Returns the number of returns first and the number of manifests with a Ravex id second. The
    // caller subtracts two such pairs: {10, 4} before and {11, 7} after mean one return and three
    // manifests created. Rows of the same company added by someone else between the two reads
    // would be counted as well.
    const Result counts = db.query("SELECT (SELECT COUNT(*) FROM ZENTA_VEN.RETORNO_ROTEIRIZADOR R\n"
                                   "         WHERE R.CODIGO_EMPRESA = :EMPRESA) RETORNOS,\n"
                                   "       (SELECT COUNT(*) FROM ZENTA_VEN.ROMANEIO M\n"
                                   "         WHERE M.CODIGO_EMPRESA = :EMPRESA\n"
                                   "           AND M.ID_INTEGRACAO_RAVEX IS NOT NULL) ROMANEIOS",
                                   {{"EMPRESA", double(company)}});
    return {counts.value(0, "RETORNOS").toDouble(), counts.value(0, "ROMANEIOS").toDouble()};
}

// The first line of a return file must fit the company's layout: a file of another layout
// would otherwise stop at some field of its first line, in words that do not say so.
void requireLayoutFile(const std::filesystem::path& file, RoutingLayout layout) {
    // Binary mode keeps the carriage return of a CRLF file on every platform. It is then removed
    // by hand, so that the header length compares equal for CRLF and LF files.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Stays empty while the line fits. Both the explicit checks and the parser exceptions end up
    // here, so they share one message with the layout name and the file path.
    std::string problem;
    try {
        // The PathFind checks go from coarse to fine: the HEADER prefix, then the exact length,
        // then the fields. readHeader comes last and its result is dropped, as only the exception
        // it may throw matters here.
        if (layout == RoutingLayout::PathFind) {
            if (!pathfind::isHeader(line))
                problem = "a linha 1 não começa com HEADER";
            else if (line.size() != pathfind::kHeaderLength)
                problem = "a linha 1 tem " + std::to_string(line.size()) +
                          " caracteres, e o cabeçalho tem " +
                          std::to_string(pathfind::kHeaderLength);
            else
                pathfind::readHeader(line);
        } else if (layout == RoutingLayout::Roadnet) {
            // For Roadnet the first line is already read as a stop, so parsing it is the whole
            // test. The parsed stop is dropped, and the import reads the file again.
            roadnet::readStop(line);
        }
    } catch (const std::exception& error) {
        // The parser's own words are kept and prefixed with the line they refer to.
        problem = std::string("linha 1: ") + error.what();
    }
    // Thrown outside the try block, so the handler above cannot catch it and wrap the message a
    // second time.
    if (!problem.empty())
        throw Stopped(std::string("o arquivo não parece um retorno ") + layoutName(layout) + ": " +
                      problem + " (" + file.string() + ")");
}

// The inconsistency window of a rejected import is its rows on standard output.
class TerminalDriverPort : public ReturnDriverPort {
public:
    TerminalDriverPort(Context& context, bool check) : m_context(context), m_check(check) {}
    // In check mode nothing is printed here, because printCheck later lists the same
    // inconsistencies among its own rows and they would appear twice.
    void showInconsistencies(Importer, const InconsistencyLog& log) override {
        if (!m_check)
            printInconsistencies(m_context.rows(), log.rows());
    }
    // The command has no window with a returns list or a company field, so these two requests need
    // no work.
    void refreshReturns() override {}
    void focusCompany() override {}

private:
    Context& m_context;
    bool m_check;
};

// What a checked file would create, and every inconsistency, as one list.
void printCheck(RowWriter rows, const ImportOutcome& outcome) {
    // Four kinds of row share this one header, and TIPO tells them apart. Each row must fill all
    // ten positions in this order, with {} where a column does not apply; leaving one out would
    // shift the later values under the wrong names.
    rows.header({"TIPO", "ID_RETORNO", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_PEDIDO", "PLACA",
                 "CODIGO_VEICULO", "KM_FINAL", "VALOR_PEDAGIO", "ORDEM_CARREGAMENTO", "MENSAGEM"});
    const RunSummary& s = outcome.summary;
    // Written even when there are no manifests or orders, so the list always opens with the return
    // itself.
    rows.row({"retorno", s.idRetorno, {}, {}, {}, {}, {}, {}, {}, {}});
    // One row per manifest that would be created, with the vehicle, distance and toll values that
    // belong to the manifest and not to its orders.
    for (const auto& m : s.manifests)
        rows.row({"romaneio",
                  s.idRetorno,
                  m.record.sequencialRomaneio,
                  {},
                  m.placa,
                  m.record.codigoVeiculo,
                  m.record.kmFinal,
                  m.record.valorPedagio,
                  {},
                  {}});
    // Ties each order to its manifest through SEQUENCIAL_ROMANEIO and carries the loading
    // position, which exists only at order level.
    for (const auto& link : s.links)
        rows.row({"pedido",
                  s.idRetorno,
                  link.romaneio,
                  link.pedido,
                  link.placa,
                  {},
                  {},
                  {},
                  link.ordemCarregamento,
                  {}});
    // These rows leave ID_RETORNO blank and are the only ones that fill MENSAGEM.
    const RowSet& log = outcome.inconsistencias.rows();
    for (int r = 0; r < log.rowCount(); ++r)
        rows.row({"inconsistencia",
                  {},
                  log.value(r, "SEQUENCIAL_ROMANEIO"),
                  log.value(r, "SEQUENCIAL_PEDIDO"),
                  log.value(r, "PLACA"),
                  {},
                  {},
                  {},
                  {},
                  log.value(r, "DESCRICAO_INCONSISTENCIA")});
}

// Runs in stages: arguments, layout rules, the run through processReturns, then the report. The
// report has two branches, one for Ravex, measured by counting rows, and one for the other
// layouts, read from the import outcome. The exit code tells a complete import, a partial one and
// one that stopped.
int importReturn(Context& context, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const auto check = std::find(args.begin(), args.end(), "--check");
    // Worked out before the erase, which invalidates the iterator.
    const bool checkMode = check != args.end();
    if (checkMode)
        args.erase(check);
    // With --check taken out, what remains can only be the file, so a second argument is a usage
    // error.
    if (args.size() > 1)
        throw UsageError("import-return recebe no máximo um arquivo");
    if (!args.empty()) {
        std::error_code ec;
        // The overload with an error code returns false for a missing path instead of throwing. A
        // folder fails the test too. This happens before the console is opened, so a mistyped path
        // costs no database work.
        if (!std::filesystem::is_regular_file(args.front(), ec))
            throw Stopped("arquivo não encontrado: " + args.front());
    }
    ConsoleState session(context);
    const RoutingLayout layout = session.parameters.layout();
    const std::string company = std::to_string(session.company);
    // The generic layout and a company with no layout end here, before any source is built.
    if (layout != RoutingLayout::Visilog && layout != RoutingLayout::PathFind &&
        layout != RoutingLayout::Ravex && layout != RoutingLayout::Roadnet)
        throw Stopped("a empresa " + company + " usa o layout " + layoutName(layout) +
                      ", que não tem retorno de rotas: nada a importar");
    // These two layouts read a file and the other two fetch from a service, so ARQUIVO is required
    // in the first case and refused in the second.
    if (layout == RoutingLayout::PathFind || layout == RoutingLayout::Roadnet) {
        if (args.empty())
            throw Stopped(std::string("a empresa ") + company + " importa o retorno " +
                          layoutName(layout) + " de um arquivo: use import-return ARQUIVO");
        // Must come before queueFile and processReturns, so that a file of another layout is
        // refused with a clear reason and the import never starts.
        requireLayoutFile(args.front(), layout);
        // Leaves the path waiting in the UI. DialogReturnFileSource works on the same UI object
        // and gets the path as the dialog's answer.
        context.ui.queueFile(args.front());
    } else if (!args.empty()) {
        // The routes come from the platform's service: a file here would be left unread.
        throw UsageError(std::string("a empresa ") + company + " recebe as rotas do serviço " +
                         layoutName(layout) +
                         ", não de um arquivo: use import-return sem "
                         "ARQUIVO");
    }
    TerminalDriverPort port(context, checkMode);
    // The file answers the dialog; Visilog is asked for the console's period with the
    // company's credentials as its parameters row holds them at the moment of the call.
    DialogReturnFileSource arquivo(context.ui);
    // The lambda holds a reference to the context's UI and asks it anew on each call, so a cancel
    // requested during the fetch is noticed.
    VisilogRouteSource visilog(context.services.http, context.settings, session.console,
                               [&ui = context.ui] { return ui.cancelRequested(); });
    TerminalRouteRetrieval retrieval(context, checkMode);
    // Must be read before processReturns, since the difference is the only measure of what Ravex
    // created. It is taken for every layout but used only when the retrieval ran.
    const auto ravexBefore = ravexCounts(context.db, session.company);
    // All three sources are handed over whatever the layout is. The company goes in as a null
    // Value when none is selected, not as the 0 that session.company would hold.
    const auto outcome = processReturns(
        context.services, session.parameters,
        session.console.selectedCompany() ? Value(*session.console.selectedCompany()) : Value(),
        {&arquivo, &visilog, &retrieval}, port, checkMode ? RunMode::Check : RunMode::Import);
    // A failed run has no list to print. A rejected one does, as its inconsistencies are what the
    // check is for.
    if (checkMode && outcome && outcome->result != kRunFailed)
        printCheck(context.rows(), *outcome);

    Report& report = context.report;
    // Marks the report as a check, so that a reader of the counts does not take them for rows that
    // were saved.
    if (checkMode)
        report.add("check", true);
    // Only the Ravex retrieval fills this, so the branch handles that layout completely and
    // returns. The code below is for the other three.
    if (retrieval.outcome()) {
        const auto ravexAfter = ravexCounts(context.db, session.company);
        // The counts come back as doubles, and their difference is turned into an integer for the
        // report. With 4 manifests before and 7 after this gives 3.
        const auto manifests = static_cast<std::int64_t>(ravexAfter.second - ravexBefore.second);
        report.add("returns", static_cast<std::int64_t>(ravexAfter.first - ravexBefore.first));
        report.add("manifests", manifests);
        report.say(std::to_string(manifests) + " romaneio(s) criado(s) das rotas da Ravex");
        // The press did not finish normally. Since the retrieval writes as it reads, manifests may
        // exist all the same: with 3 created the exit is partial, with none it is stopped.
        if (*retrieval.outcome() != monitoring::PressOutcome::Done)
            return manifests > 0 ? kExitPartial : kExitStopped;
        // The press ended well but created nothing. The command still stops with a reason, which
        // tells routes that were imported earlier from having no new routes.
        if (manifests == 0)
            return context.stop(retrieval.metImportedRoutes()
                                    ? "as rotas encontradas na Ravex já foram importadas: nada "
                                      "a importar"
                                    : "a Ravex não tem rotas novas: nada a importar");
        return kExitDone;
    }
    // No run (no file chosen, no Visilog routes, a declined question): nothing was imported.
    if (!outcome || outcome->result == kRunFailed)
        return kExitStopped;
    const RunSummary& summary = outcome->summary;
    // Counts inconsistency rows, so it can differ from the number of distinct orders refused.
    const int refused = outcome->inconsistencias.rows().rowCount();
    // Decides whether the return id is shown. A positive result is enough. A Visilog import also
    // counts when it linked at least one order: rejected with 2 inconsistencies and 5 links, it
    // still left a return behind. In check mode only the positive result counts.
    const bool kept =
        outcome->result > 0 ||
        (!checkMode && outcome->importer == Importer::Visilog && !summary.links.empty());
    if (kept)
        report.add("return_id", static_cast<std::int64_t>(summary.idRetorno));
    report.add("manifests", summary.manifests.size());
    report.add("orders", summary.links.size());
    report.add("refused", refused);
    // The same sentence serves both modes. In a check the verb turns conditional, because nothing
    // stays saved.
    const char* verb = checkMode ? "seria(m) criado(s)" : "criado(s)";
    if (kept)
        report.say((checkMode ? "retorno (verificação) " : "retorno ") +
                   formatNumber(summary.idRetorno));
    report.say(std::to_string(summary.manifests.size()) + " romaneio(s) " + verb + " com " +
               std::to_string(summary.links.size()) + " pedido(s)");
    if (refused > 0)
        report.say(std::to_string(refused) + " inconsistência(s)");
    // The counts have already been added to the report, so a rejected run shows them along with
    // its reason.
    if (outcome->result == kRunRejected) {
        // Visilog keeps the routes it took and records the others.
        if (!checkMode && outcome->importer == Importer::Visilog && !summary.links.empty())
            return context.partly(std::to_string(refused) +
                                  " rota(s) ou pedido(s) recusado(s): veja as inconsistências");
        // Every other rejection is total. The text depends on the mode: a check says the file
        // would be rejected, an import says nothing was saved.
        return context.stop(std::to_string(refused) + " inconsistência(s): " +
                            (checkMode ? "o arquivo seria rejeitado"
                                       : "o retorno foi rejeitado e nada foi gravado"));
    }
    // Committed, with a step after it that failed (its warning says which).
    if (context.ui.endedAtStop())
        return kExitPartial;
    return kExitDone;
}

// The return must be one of the company's.
void requireReturn(Context& context, const ConsoleState& session, double id) {
    // scalar gives null when no row matches, which covers both an unknown id and a return of
    // another company. Later queries, such as the one in returnFile, filter by the id alone, so
    // this call is what keeps them within the company.
    const Value found = context.db.scalar("SELECT 1 FROM ZENTA_VEN.RETORNO_ROTEIRIZADOR R "
                                          "WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID "
                                          "AND R.CODIGO_EMPRESA = :EMPRESA",
                                          {{"ID", id}, {"EMPRESA", session.company}});
    if (found.isNull())
        throw Stopped("retorno " + formatNumber(id) + " não encontrado na empresa " +
                      std::to_string(session.company) + " (veja list routed)");
}

// The optional argument holds row positions within the orders, not order numbers. Without it every
// order of the open return is printed; crossDocking passes the rows of a single manifest.
void printOrders(RowWriter rows, const RoteirizadosDetalhes& details,
                 const std::optional<std::vector<int>>& which = std::nullopt) {
    rows.rowSet(details.pedidos(),
                {"SEQUENCIAL_ROMANEIO", "SEQUENCIAL_PEDIDO", "ID_INTEGRACAO_RAVEX", "DATA_EMISSAO",
                 "RAZAO_SOCIAL", "VALOR", "ORDEM_CARREGAMENTO"},
                which);
}

// Prints two tables, the manifests of the return and then all its orders. The ownership check runs
// before the details are opened, because abre receives only the id and the parameters.
int returnDetails(Context& context, const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw UsageError("uso: return-details ID");
    ConsoleState session(context);
    const double id = parseId(args[0], "retorno");
    requireReturn(context, session, id);
    RoteirizadosDetalhes details(context.db, context.ui);
    details.abre(id, session.parameters);
    context.rows().rowSet(details.romaneios(),
                          {"SEQUENCIAL_ROMANEIO", "CROSS_DOCKING", "ID_INTEGRACAO_RAVEX",
                           "DATA_SAIDA", "HORA_SAIDA", "NUMERO_PLACA", "MODELO", "PROPRIETARIO",
                           "CARREGAMENTO_INICIADO"});
    // The blank line separates the two tables for a person reading text. In JSON output it is left
    // out, as it belongs to neither set of rows.
    if (!context.options.json)
        context.out << '\n';
    printOrders(context.rows(), details);
    return 0;
}

// Works from a manifest number, while the details window opens by return. It therefore finds the
// return first, then the manifest's row within it, and changes the mark on that row.
int crossDocking(Context& context, const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[1] != "on" && args[1] != "off"))
        throw UsageError("uso: cross-docking MANIFEST on|off");
    ConsoleState session(context);
    // Checked before any lookup, so a company without the feature gets this reason and not one
    // about the manifest.
    if (!session.parameters.crossDocking())
        throw Stopped("a empresa " + std::to_string(session.company) +
                      " não usa cross docking (ROTEIRIZACAO_CROSSDOCKING nos Parâmetros Venda)");
    const double manifest = parseId(args[0], "romaneio");
    // The details window of the latest return that holds the manifest's orders.
    const Value id =
        context.db.scalar("SELECT MAX(R.ID_RETORNO_ROTEIRIZADOR)\n"
                          "  FROM ZENTA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO R, ZENTA_VEN.PEDIDO P\n"
                          " WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                          "   AND P.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
                          "   AND R.CODIGO_EMPRESA = :EMPRESA",
                          {{"ROMANEIO", manifest}, {"EMPRESA", session.company}});
    // MAX over no rows yields a null value, so a manifest without returned orders arrives here as
    // null. When its orders appear in returns 40 and 52, the query gives 52.
    if (id.isNull())
        throw Stopped("romaneio " + formatNumber(manifest) +
                      " não pertence a um retorno da empresa " + std::to_string(session.company));
    RoteirizadosDetalhes details(context.db, context.ui);
    details.abre(id.toDouble(), session.parameters);
    for (int r = 0; r < details.romaneios().rowCount(); ++r) {
        // The change call takes a row position, so the manifest number has to be matched to its
        // row first.
        if (details.romaneios().value(r, "SEQUENCIAL_ROMANEIO").toDouble() != manifest)
            continue;
        details.crossDockingAlterado(r, args[1] == "on");
        break;
    }
    // Printed after the change and limited to the orders of this manifest, even if the return
    // holds others.
    printOrders(context.rows(), details, details.pedidosDoRomaneio(manifest));
    context.report.add("manifest", static_cast<std::int64_t>(manifest));
    context.report.add("cross_docking", args[1] == "on");
    context.report.say("romaneio " + formatNumber(manifest) + ": cross docking " +
                       (args[1] == "on" ? "marcado" : "desmarcado"));
    return kExitDone;
}

// Writes the file stored with the return into an existing folder. Both the argument shape and the
// folder are checked before the console is opened.
int returnFile(Context& context, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    // takeOption removes the option from the local copy, so exactly one argument, the id, must be
    // left.
    const auto out = takeOption(args, "--out");
    if (args.size() != 1 || !out)
        throw UsageError("uso: return-file ID --out DIR");
    if (!std::filesystem::is_directory(*out))
        throw Stopped("--out: a pasta não existe: " + *out);
    ConsoleState session(context);
    const double id = parseId(args[0], "retorno");
    requireReturn(context, session, id);
    // requireReturn has just found this id, so row 0 can be read below without testing for an
    // empty result.
    const Result stored = context.db.query("SELECT R.ARQUIVO, R.NOME_ARQUIVO\n"
                                           "  FROM ZENTA_VEN.RETORNO_ROTEIRIZADOR R\n"
                                           " WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID",
                                           {{"ID", id}});
    const auto written =
        openReturnFile(stored.value(0, "ARQUIVO"), stored.text(0, "NOME_ARQUIVO"), nullptr, *out);
    // An empty result means that no file was written, so there is no path to report.
    if (!written)
        throw Stopped("o retorno " + formatNumber(id) + " não tem arquivo gravado");
    RowWriter rows = context.rows();
    rows.header({"ARQUIVO"});
    rows.row({written->string()});
    context.report.add("return_id", static_cast<std::int64_t>(id));
    context.report.add("file", written->string());
    context.report.say("arquivo " + written->string());
    return kExitDone;
}

// Undoes a return through the same list the console shows, so the return must be visible there.
// The call inside is written returns::undoReturn because this function has the same name. When the
// return is not undone, the last UI message becomes the reason, unless the UI had already ended at
// a stop.
int undoReturn(Context& context, const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw UsageError("uso: undo-return ID");
    ConsoleState session(context);
    const double id = parseId(args[0], "retorno");
    // The list has to be loaded before locate can search it. It covers only the console's period,
    // so a return of the company outside those dates is not found until --from and --to include
    // it.
    session.console.openList(OrderPage::Roteirizados);
    ConsoleReturnList list(session.console, 0);
    if (!list.locate(id))
        throw Stopped(
            "retorno " + formatNumber(id) + " não está na lista \"Roteirizados\" da empresa " +
            std::to_string(session.company) + " no período " + periodText(session.console) +
            " (veja list routed; outro período com "
            "--from e --to)");
    // Declined, refused for Ravex 2.0, or kept by the host: the return is still there.
    if (returns::undoReturn(context.db, context.ui, session.parameters, {}, list) !=
        UndoOutcome::Undone)
        return context.ui.endedAtStop() ? kExitStopped : context.stop(context.ui.lastMessage());
    context.report.add("return_id", static_cast<std::int64_t>(id));
    context.report.say("retorno " + formatNumber(id) + " desfeito");
    return kExitDone;
}

// The commands register themselves while this variable is initialised at program start. The calls
// are joined with &&, so each one runs only if the one before it returned true.
const bool registeredImportReturn =
    registerCommand(
        {"import-return",
         "import-return [--check] [ARQUIVO]",
         importReturn,
         "pressiona \"&Processar Retorno\": importa o retorno do layout da empresa (o arquivo "
         "PathFind ou Roadnet, as rotas do serviço Visilog no período, ou as rotas da Ravex) e "
         "cria os romaneios; um retorno rejeitado escreve as inconsistências",
         {"ARQUIVO  o arquivo de retorno (PathFind e Roadnet), em resposta ao diálogo",
          "--check  verifica cada pedido como a importação e desfaz tudo no fim (nada é "
          "gravado): escreve o que seria criado e cada inconsistência"}}) &&
    registerCommand({"return-details",
                     "return-details ID",
                     returnDetails,
                     "escreve os romaneios e os pedidos do retorno ID (de list routed)",
                     {},
                     false}) &&
    registerCommand({"cross-docking",
                     "cross-docking MANIFEST on|off",
                     crossDocking,
                     "marca (on) ou desmarca (off) o cross docking de um romaneio na janela de "
                     "detalhes do retorno",
                     {}}) &&
    registerCommand({"return-file",
                     "return-file ID --out PASTA",
                     returnFile,
                     "grava na PASTA o arquivo guardado do retorno ID (não abre aplicativo)",
                     {"--out PASTA  a pasta onde gravar"}}) &&
    registerCommand({"undo-return",
                     "undo-return ID",
                     undoReturn,
                     "seleciona o retorno ID em \"Roteirizados\" e o desfaz",
                     {}});

} // namespace
} // namespace zenta::cli
