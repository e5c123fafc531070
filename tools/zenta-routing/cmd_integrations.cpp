// integrations, health and resolve-log: the integration log of the session's company as the
// "Integrações" window shows it, the health of each API row for a monitoring system or cron
// (status 3 when something awaits attention), and rows marked as dealt with.

#include "host/core/helpers.h"
#include "monitoring/core/integration_health.h"
#include "tools/zenta-routing/cli.h"

#include <fmt/format.h>

namespace zenta::cli {
namespace {

using namespace zenta::monitoring;

// Shows the integration log of one company in three ways: a health table per API, a filtered list
// of exchanges below that same table, and the marking of log rows as resolved. The commands check
// their arguments in full before they create the log object, which is bound to the current
// company. A single reading of the clock serves both the health calculation and the printed ages,
// so the two agree. Health and resolving build a reason text as they go, and an empty reason means
// success.
Value momentValue(const std::optional<DateTime>& moment) {
    return moment ? Value(*moment) : Value();
}

// Serves both health and integrations, so a change of columns shows up in both. The caller passes
// the moment it used for the health calculation, and the age of the last success is counted from
// that.
void writeHealth(Context& context, const std::vector<ApiHealth>& lines, const DateTime& now) {
    RowWriter rows = context.rows();
    rows.header({"API", "INTEGRACAO", "PLATAFORMA", "ENDERECO", "SAUDE", "ULTIMO_SUCESSO",
                 "SUCESSO_HA", "ULTIMA_FALHA", "RECURSO_FALHA", "SITUACAO_FALHA", "DESCRICAO_FALHA",
                 "FALHAS_JANELA", "AGUARDANDO_ATENCAO"});
    for (const ApiHealth& h : lines)
        rows.row({h.api.idApi, h.api.nome, platformName(h.api.platform), h.api.url,
                  healthColourName(h.colour), momentValue(h.lastSuccess),
                  howLongAgo(h.lastSuccess, now), momentValue(h.lastFailure),
                  textOrNull(h.lastFailureResource), textOrNull(h.lastFailureSituacao),
                  textOrNull(h.lastFailureIdentificador), h.failuresInWindow, h.awaiting});
}

// Why a health check alerts: the API rows with rows awaiting attention.
std::string attentionReason(const std::vector<ApiHealth>& lines, long& awaiting) {
    // Stays empty when no API has rows awaiting, and the caller takes an empty result as the sign
    // that all is well.
    std::string apis;
    // Reset here, so the total does not depend on what the caller's variable held.
    awaiting = 0;
    for (const ApiHealth& h : lines) {
        if (h.awaiting == 0)
            continue;
        awaiting += h.awaiting;
        // With 2 rows awaiting at API A (id 1) and 3 at API B (id 4), the list reads "2 A (1), 3 B
        // (4)" and the total is 5.
        apis += fmt::format("{}{} {} ({})", apis.empty() ? "" : ", ", h.awaiting, h.api.nome,
                            formatNumber(h.api.idApi));
    }
    return apis.empty()
               ? ""
               : fmt::format("{} registro(s) de integração aguardando atenção: {}", awaiting, apis);
}

int health(Context& context, std::vector<std::string> args) {
    const char* const use = "uso: health [--hours N]";
    // The settings supply the options, and --hours replaces just the window.
    HealthOptions options = HealthOptions::from(context.settings);
    if (const auto hours = takeOption(args, "--hours")) {
        const std::vector<double> value = parseNumberList(*hours);
        // Accepts exactly one number from 1 to 8784 (24 * 366). The size is tested first, so
        // front() is not called on an empty list. A fraction is cut off by the cast below: 1.5
        // becomes 1.
        if (value.size() != 1 || value.front() < 1 || value.front() > 24 * 366)
            throw UsageError(use);
        options.windowHours = static_cast<int>(value.front());
    }
    if (!args.empty())
        throw UsageError(use);
    const IntegrationLog log(context.db, CurrentCompany(context.db));
    const DateTime now = context.services.clock.localNow();
    const std::vector<ApiHealth> lines = log.health(now, options);
    writeHealth(context, lines, now);
    long awaiting = 0;
    const std::string reason = attentionReason(lines, awaiting);
    // The table has been written by now, so a monitoring job gets the rows as well as the alert.
    return reason.empty() ? kExitDone : context.stop(reason);
}

int integrations(Context& context, std::vector<std::string> args) {
    const char* const use = "uso: integrations [--platform P] [--since DD/MM/AAAA] [--attention]";
    ExchangeFilter filter;
    if (const auto platform = takeOption(args, "--platform")) {
        // An unknown name leaves the filter's platform unset, and the test turns that into a usage
        // error instead of a list without a platform filter.
        filter.platform = platformFromName(*platform);
        if (!filter.platform)
            throw UsageError(std::string(use) + " (P ou pathfind, T ou trafegus, X ou ravex)");
    }
    if (const auto since = takeOption(args, "--since")) {
        // Tested in the same way, so a date that cannot be read does not quietly widen the list.
        filter.from = DateTime::parseBrazilian(*since);
        if (!filter.from)
            throw UsageError(use);
    }
    // This flag has no value, so it is searched for and erased by hand. One occurrence is removed;
    // a second one stays behind and fails the check for leftovers.
    const auto attention = std::find(args.begin(), args.end(), "--attention");
    if (attention != args.end()) {
        filter.onlyAwaiting = true;
        args.erase(attention);
    }
    if (!args.empty())
        throw UsageError(use);
    const IntegrationLog log(context.db, CurrentCompany(context.db));
    const DateTime now = context.services.clock.localNow();
    // The health table does not take the filter, so it covers the company's APIs even when the
    // exchanges below are narrowed down.
    writeHealth(context, log.health(now, HealthOptions::from(context.settings)), now);
    RowWriter rows = context.rows();
    rows.header({"ID", "MOMENTO", "INTEGRACAO", "PLATAFORMA", "RECURSO", "IDENTIFICADOR", "CHAVE",
                 "SITUACAO", "AGUARDANDO_ATENCAO", "RESOLVIDO_POR", "RESOLVIDO_EM", "ENVIO",
                 "RETORNO"});
    for (const LoggedExchange& e : log.exchanges(filter)) {
        // The log keeps its moment as text. If it cannot be parsed as a date, the text itself is
        // shown, so the row still appears with what was logged.
        const auto moment = DateTime::parseBrazilian(e.timestampLog);
        rows.row({e.id, moment ? Value(*moment) : textOrNull(e.timestampLog), e.integracao,
                  platformName(e.platform), e.resource, e.identificador, textOrNull(e.chave),
                  e.situacao, e.awaiting ? 1 : 0, textOrNull(e.resolvidoPor),
                  momentValue(e.resolvidoEm), e.request, e.answer});
    }
    return kExitDone;
}

std::string numbers(const std::vector<double>& ids) {
    std::string text;
    for (double id : ids)
        text += (text.empty() ? "" : ", ") + formatNumber(id);
    return text;
}

int resolveLog(Context& context, std::vector<std::string> args) {
    // The ids must come as one argument, so a space after a comma on the command line makes a
    // second one and is refused.
    if (args.size() != 1)
        throw UsageError("uso: resolve-log ID,ID,...");
    const std::vector<double> ids = parseNumberList(args.front());
    const int company = CurrentCompany(context.db);
    IntegrationLog log(context.db, company);
    // The outcome splits the ids into resolved, already resolved and unknown, and the report gives
    // the size of each group even when it is zero.
    const ResolveOutcome outcome = log.resolve(ids);
    Report& report = context.report;
    report.add("resolved", static_cast<std::int64_t>(outcome.resolved.size()));
    report.add("already_resolved", static_cast<std::int64_t>(outcome.alreadyResolved.size()));
    report.add("not_found", static_cast<std::int64_t>(outcome.unknown.size()));
    report.say(fmt::format("{} registro(s) de integração marcado(s) como resolvido(s)",
                           outcome.resolved.size()));
    std::string reason;
    if (!outcome.unknown.empty())
        reason = fmt::format("registro(s) {} não encontrado(s) no log de integração da empresa {}",
                             numbers(outcome.unknown), company);
    // Appends to the text for unknown ids if there is one, with "; " between the two parts.
    if (!outcome.alreadyResolved.empty())
        reason += fmt::format("{}registro(s) {} já resolvido(s)", reason.empty() ? "" : "; ",
                              numbers(outcome.alreadyResolved));
    if (reason.empty())
        return kExitDone;
    // With id 5 resolved, 6 resolved earlier and 7 unknown, the run is partly done and the reason
    // names 7 and then 6. If no id was newly resolved, it ends as stopped.
    return outcome.resolved.empty() ? context.stop(reason) : context.partly(reason);
}

// The lambda bridges two signatures: commands receive a constant list, while integrations takes
// its own copy to remove options from.
const bool registeredIntegrations = registerCommand(
    {"integrations",
     "integrations [--platform P] [--since DD/MM/AAAA] [--attention]",
     [](Context& context, const std::vector<std::string>& args) {
         return integrations(context, args);
     },
     "o log de integração como a janela \"Integrações\" o mostra: a saúde de cada API da "
     "empresa, depois as trocas, as mais novas primeiro (senhas e tokens mascarados)",
     {"--platform P  só a plataforma P: P ou pathfind, T ou trafegus, X ou ravex",
      "--since DD/MM/AAAA  só as trocas desse dia em diante",
      "--attention  só as trocas que aguardam atenção"},
     false});

const bool registeredHealth = registerCommand(
    {"health",
     "health [--hours N]",
     [](Context& context, const std::vector<std::string>& args) { return health(context, args); },
     "uma linha por API de plataforma da empresa: último sucesso, última falha, falhas nas "
     "últimas horas e registros aguardando atenção; status 0 quando nada aguarda atenção, 3 "
     "quando algo aguarda",
     {"--hours N  as falhas contadas nas últimas N horas (padrão 24)"},
     false});

const bool registeredResolve = registerCommand(
    {"resolve-log",
     "resolve-log ID,ID,...",
     [](Context& context, const std::vector<std::string>& args) {
         return resolveLog(context, args);
     },
     "marca esses registros do log de integração como resolvidos (resolve_integracao 0), "
     "guardando quem e quando",
     {"ID,ID,...  os registros (ID_INTEGRACAO_LOG) da empresa"}});

} // namespace
} // namespace zenta::cli
