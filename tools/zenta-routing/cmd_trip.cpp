// trip MANIFEST envia|resolve|cancela: the trip-monitoring form in load-manifest mode for the
// session's company, and that button; the form's log lines go to standard output.

#include "host/core/helpers.h"
#include "monitoring/core/monitoring_form.h"
#include "tools/zenta-routing/cli.h"
#include "tools/zenta-routing/monitoring_batch.h"

namespace zenta::cli {
namespace {

using namespace zenta::monitoring;

// The manifest's monitoring status (0 when none), or nothing when the company has no such
// manifest.
std::optional<int> monitoringStatus(Database& db, int company, double manifest) {
    // COALESCE turns a null status into 0, so an empty result can only mean that the company has
    // no such manifest. The caller depends on that difference: 0 is a valid status and lets the
    // command go on.
    const Result row =
        db.query("SELECT COALESCE(R.STATUS_MONITORAMENTO, 0) STATUS\n"
                 "  FROM ZENTA_VEN.ROMANEIO R\n"
                 " WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                 "   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                 {{"CODIGO_EMPRESA", double(company)}, {"SEQUENCIAL_ROMANEIO", manifest}});
    if (row.empty())
        return std::nullopt;
    return static_cast<int>(row.value(0, "STATUS").toDouble());
}

// Checks both arguments, reads the status, presses the button and reads the status again. The
// report shows the two values side by side, which tells what the press changed in the database.
int trip(Context& context, const std::vector<std::string>& args) {
    const char* const use = "uso: trip MANIFEST envia|resolve|cancela";
    if (args.size() != 2)
        throw UsageError(use);
    const std::vector<double> manifest = parseNumberList(args[0]);
    if (manifest.size() != 1)
        throw UsageError(use);
    // Starts as Envia, so the chain below needs no branch for "envia". Its last test only refuses
    // words that are none of the three.
    Operation operation = Operation::Envia;
    if (args[1] == "resolve")
        operation = Operation::Resolve;
    else if (args[1] == "cancela")
        operation = Operation::Cancela;
    else if (args[1] != "envia")
        throw UsageError(use);

    const int company = CurrentCompany(context.db);
    // Read before the form exists, both to refuse an unknown manifest and to keep the old value
    // for the report.
    const auto before = monitoringStatus(context.db, company, manifest.front());
    if (!before)
        throw Stopped("romaneio " + formatNumber(manifest.front()) + " não encontrado na empresa " +
                      std::to_string(company));
    // Declared before the form, whose services are built on it, so it is destroyed after the form.
    TerminalLog log(context.ui);
    MonitoringForm form(MonitoringServices::from(context.services, log));
    // The company and the manifest are set before FormShow, so the form opens with both in place.
    form.vCodigoEmpresa = company;
    form.vSequencialRomaneio = manifest.front();
    form.FormShow();
    const PressOutcome outcome = form.press(operation);
    // Falls back to the earlier status if the manifest can no longer be found, so the report
    // always has a number.
    const int after = monitoringStatus(context.db, company, manifest.front()).value_or(*before);
    Report& report = context.report;
    report.add("manifest", static_cast<std::int64_t>(manifest.front()));
    report.add("operation", args[1]);
    report.add("monitoring_status_before", *before);
    report.add("monitoring_status", after);
    report.say("romaneio " + formatNumber(manifest.front()) + ": " + args[1] +
               ", status de monitoramento " + std::to_string(*before) + " -> " +
               std::to_string(after));
    // The report above is filled in whatever the outcome. Only the exit code tells a completed
    // press from any other.
    return outcome == PressOutcome::Done ? kExitDone : kExitStopped;
}

const bool registeredTrip = registerCommand(
    {"trip",
     "trip MANIFEST envia|resolve|cancela",
     [](Context& context, const std::vector<std::string>& args) { return trip(context, args); },
     "o formulário de monitoramento de viagens no modo romaneio, para a empresa da sessão, e "
     "o botão Envia, Resolve ou Cancela; as linhas do log vão para a saída padrão",
     {"MANIFEST  o romaneio (SEQUENCIAL_ROMANEIO) da empresa",
      "envia|resolve|cancela  o botão pressionado"}});

} // namespace
} // namespace zenta::cli
