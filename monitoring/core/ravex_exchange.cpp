#include "monitoring/core/ravex_exchange.h"

#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"

namespace zenta::monitoring::ravex {

bool succeeded(const Exchange& exchange) {
    return exchange.answered && exchange.status == 200 &&
           getCamposJsonString(exchange.answer, "success") == "true";
}

void recordAcceptance(MonitoringForm& form, const std::string& recurso,
                      const Acceptance& acceptance, const std::string& id,
                      const std::string& request, const Exchange& exchange,
                      const std::function<void()>& alsoWrites) {
    // The id and the row that says where it came from are kept together: a rerun after a crash
    // finds the id and does not send the record again.
    const LogEntry entry =
        form.logEntry(recurso, 0, acceptance.description.value_or(id), exchange.answer, request,
                      acceptance.logKey.value_or(id), exchange.status);
    const StoredId stored{acceptance.update, acceptance.key, id};
    if (alsoWrites)
        form.gravarLog(entry, stored, alsoWrites);
    else
        form.gravarLog(entry, stored);
    if (!acceptance.line.empty())
        form.exibirLog(acceptance.line, LogColour::Green);
}

} // namespace zenta::monitoring::ravex
