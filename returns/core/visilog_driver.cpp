/*
 * Runs one Visilog import from the route query to the report: fetch the answer, stop with a
 * warning if it holds no routes, otherwise import it and pass the result on through the port.
 */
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
    // Must run before the report is built, since it fills the inconsistencies and the summary read
    // there. An answer of "[ ]" with a blank also gets here and imports zero routes.
    const double result = importer.processaRetorno(answer);
    return reportOutcome(
        port, {result, importer.importer(), importer.inconsistencias(), importer.summary()});
}

} // namespace zenta::returns
