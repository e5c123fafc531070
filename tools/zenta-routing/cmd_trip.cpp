// trip MANIFEST envia|resolve|cancela: the trip-monitoring form in load-manifest mode for the
// session's company, and that button; the form's log lines go to standard output.

#include "host/core/clock.h"
#include "host/core/curl_http.h"
#include "host/core/helpers.h"
#include "monitoring/core/monitoring_form.h"
#include "tools/zenta-routing/cli.h"

#include <ostream>

namespace zenta::cli {
namespace {

using namespace zenta::monitoring;

// Each log line as "log COLOUR: TEXT"; the cancellation's question goes to the terminal Ui.
class TerminalLog : public LogPort {
public:
    TerminalLog(std::ostream& out, Ui& ui) : m_out(out), m_ui(ui) {}
    void line(const std::string& text, LogColour colour) override {
        m_out << "log " << logColourName(colour) << ": " << escapeLine(text) << '\n';
    }
    bool confirm(const std::string& text) override { return m_ui.confirm(text, {}); }

private:
    std::ostream& m_out;
    Ui& m_ui;
};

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

    CurlHttpClient http(HttpSettings::from(context.settings));
    SystemClock clock(context.db);
    TerminalLog log(context.out, context.ui);
    MonitoringForm form({context.db, http, clock, context.settings, log});
    form.vCodigoEmpresa = CurrentCompany(context.db);
    form.vSequencialRomaneio = manifest.front();
    form.FormShow();
    return form.press(operation) == PressOutcome::Done ? 0 : 3;
}

const bool registered =
    registerCommand({"trip", "trip MANIFEST envia|resolve|cancela",
                     [](Context& context, const std::vector<std::string>& args) {
                         return trip(context, args);
                     }});

} // namespace
} // namespace zenta::cli
