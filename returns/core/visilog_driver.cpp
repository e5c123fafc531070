#include "returns/core/visilog_driver.h"

namespace zenta::returns {

std::optional<ImportOutcome> processaRetornoVisilog(Database& db, Ui& ui,
                                                    const ReturnParameters& parameters,
                                                    double codigo_empresa,
                                                    const RouteQuery& consultaRotasVisilog,
                                                    ReturnDriverPort& port, RunMode mode) {
    VisilogImporter importer(db, ui, parameters, codigo_empresa, mode);
    const std::string answer = consultaRotasVisilog();
    // Only the bare empty array means "no routes"; any other text goes to the import.
    if (answer == "[]") {
        ui.warning(messages::kSemRotasVisilog);
        return std::nullopt;
    }
    ImportOutcome outcome;
    outcome.importer = importer.importer();
    outcome.result = importer.processaRetorno(answer);
    outcome.inconsistencias = importer.inconsistencias();
    outcome.summary = importer.summary();
    if (outcome.result == kRunRejected)
        port.showInconsistencies(outcome.importer, outcome.inconsistencias);
    port.refreshReturns();
    return outcome;
}

} // namespace zenta::returns
