#include "monitoring/core/ravex_exchange.h"

#include "host/core/database.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"

namespace zenta::monitoring::ravex {

bool succeeded(const Exchange& exchange) {
    return exchange.answered && exchange.status == 200 &&
           getCamposJsonString(exchange.answer, "success") == "true";
}

void recordAcceptance(MonitoringForm& form, const std::string& recurso,
                      const Acceptance& acceptance, const std::string& id,
                      const std::string& request, const Exchange& exchange) {
    form.db().execute(acceptance.update, {{"ID", textOrNull(id)}, {"CHAVE", acceptance.key}});
    if (!acceptance.line.empty())
        form.exibirLog(acceptance.line, LogColour::Green);
    form.gravarLog(recurso, 0, acceptance.description.value_or(id), exchange.answer, request,
                   acceptance.logKey.value_or(id), exchange.status);
}

} // namespace zenta::monitoring::ravex
