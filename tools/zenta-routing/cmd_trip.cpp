// trip MANIFEST envia|resolve|cancela: the trip-monitoring form in load-manifest mode for the
// session's company, and that button; the form's log lines go to standard output.

#include "host/core/helpers.h"
#include "monitoring/core/monitoring_form.h"
#include "tools/zenta-routing/cli.h"
#include "tools/zenta-routing/monitoring_batch.h"

#include <ostream>

namespace zenta::cli {
namespace {

using namespace zenta::monitoring;

int trip(Context& context, const std::vector<std::string>& args) {
    const char* const use = "uso: trip MANIFEST envia|resolve|cancela";
    if (args.size() != 2)
        throw UsageError(use);
    const std::vector<double> manifest = parseNumberList(args[0]);
    if (manifest.size() != 1)
        throw UsageError(use);
    Operation operation = Operation::Envia;
    if (args[1] == "resolve")
        operation = Operation::Resolve;
    else if (args[1] == "cancela")
        operation = Operation::Cancela;
    else if (args[1] != "envia")
        throw UsageError(use);

    TerminalLog log(context.out, context.ui);
    MonitoringForm form(MonitoringServices::from(context.services, log));
    form.vCodigoEmpresa = CurrentCompany(context.db);
    form.vSequencialRomaneio = manifest.front();
    form.FormShow();
    return form.press(operation) == PressOutcome::Done ? 0 : 3;
}

const bool registered = registerCommand(
    {"trip", "trip MANIFEST envia|resolve|cancela",
     [](Context& context, const std::vector<std::string>& args) { return trip(context, args); }});

} // namespace
} // namespace zenta::cli
