/*
 * Drives a return import from the user's confirmation to the final report. processReturns checks
 * the layout and the company, then hands over to a file import, an answer fetched from a route
 * service, or a monitoring source that does its own work. The file and fetched paths both end in
 * reportOutcome, which updates the screen through the port and passes the outcome on. An empty
 * optional means there is no outcome to show, while errors from the importers are not caught here
 * and reach the caller.
 */
#include "returns/core/return_driver.h"

#include "host/core/http.h"
#include "returns/core/pathfind_import.h"
#include "returns/core/roadnet_import.h"
#include "returns/core/visilog_import.h"

#include <memory>

namespace zenta::returns {

namespace {

std::optional<ImportOutcome> importaArquivo(const Services& services,
                                            const ReturnParameters& parameters, int empresa,
                                            ReturnFileSource& source, ReturnDriverPort& port,
                                            RunMode mode) {
    const auto caminho = source.escolheArquivo();
    if (!caminho)
        return std::nullopt;
    double result = 0;
    // Held through the base type and outside the branches, because the inconsistencies and the
    // summary are read from the importer after its run.
    std::unique_ptr<FileReturnImporter> importer;
    if (parameters.layout() == RoutingLayout::PathFind) {
        auto pathFind = std::make_unique<PathFindImporter>(services.db, services.ui, services.clock,
                                                           parameters, mode);
        // The run is started before the move: the monitoring entry point exists on the concrete
        // type, and pathFind is null once moved from.
        result = parameters.pathFindMonitoring() ? pathFind->processaRetorno14_6(*caminho, empresa)
                                                 : pathFind->processaRetorno(*caminho, empresa);
        importer = std::move(pathFind);
    } else {
        // Only Roadnet reaches this branch, since processReturns lets no other layout but PathFind
        // get this far.
        auto roadnet = std::make_unique<RoadnetImporter>(services.db, services.ui, services.clock,
                                                         parameters, mode);
        result = roadnet->processaRetorno(*caminho, empresa);
        importer = std::move(roadnet);
    }
    return reportOutcome(
        port, {result, importer->importer(), importer->inconsistencias(), importer->summary()});
}

} // namespace

std::optional<ImportOutcome> processaRetornoVisilog(const Services& services,
                                                    const ReturnParameters& parameters,
                                                    double codigoEmpresa, RouteAnswerSource& source,
                                                    ReturnDriverPort& port, RunMode mode) {
    VisilogImporter importer(services.db, services.ui, services.clock, parameters, codigoEmpresa,
                             mode);
    std::string answer;
    bool abandoned = false;
    try {
        answer = source.consultaRotas();
    } catch (const HttpError& error) {
        // Only a cancelled request is absorbed, to share the message and exception below; any
        // other HTTP error goes on to the caller.
        if (error.kind() != HttpError::Kind::Cancelled)
            throw;
        abandoned = true;
    }
    // The last safe point: the import is one unit, which a stop never enters.
    if (abandoned || services.ui.cancelRequested()) {
        services.ui.information(messages::kRetornoVisilogCancelado);
        throw OperationCancelled();
    }
    // Only the bare empty array means "no routes"; any other text goes to the import.
    if (answer == "[]") {
        services.ui.warning(messages::kSemRotasVisilog);
        return std::nullopt;
    }
    const double result = importer.processaRetorno(answer);
    return reportOutcome(
        port, {result, importer.importer(), importer.inconsistencias(), importer.summary()});
}

std::optional<ImportOutcome> processReturns(const Services& services,
                                            const ReturnParameters& parameters,
                                            const Value& codigoEmpresa, const RouteSources& sources,
                                            ReturnDriverPort& port, RunMode mode) {
    if (!services.ui.confirm(messages::kConfirmaRetorno))
        return std::nullopt;
    const RoutingLayout layout = parameters.layout();
    // Checked before the company, so an unsupported layout ends quietly without asking for one.
    if (layout != RoutingLayout::Visilog && layout != RoutingLayout::PathFind &&
        layout != RoutingLayout::Ravex && layout != RoutingLayout::Roadnet)
        return std::nullopt;
    const int empresa = static_cast<int>(codigoEmpresa.toInt(0));
    // Zero counts as no company selected: the user is told, the focus moves there and nothing is
    // imported.
    if (empresa == 0) {
        services.ui.information(messages::kSelecioneEmpresa);
        port.focusCompany();
        return std::nullopt;
    }
    switch (layout) {
    case RoutingLayout::Visilog:
        if (sources.visilog)
            return processaRetornoVisilog(services, parameters, empresa, *sources.visilog, port,
                                          mode);
        return std::nullopt;
    case RoutingLayout::Ravex:
        if (sources.monitoramento) {
            // This source returns no outcome, so reportOutcome is skipped and the orders are
            // refreshed instead; if it throws, they are not.
            sources.monitoramento->processaRetorno(empresa);
            port.refreshOrders();
        }
        return std::nullopt;
    default:
        if (sources.arquivo)
            return importaArquivo(services, parameters, empresa, *sources.arquivo, port, mode);
        return std::nullopt;
    }
}

ImportOutcome reportOutcome(ReturnDriverPort& port, ImportOutcome outcome) {
    // Only a rejected run opens the inconsistency list, but the returns are refreshed whatever the
    // result.
    if (outcome.result == kRunRejected)
        port.showInconsistencies(outcome.importer, outcome.inconsistencias);
    port.refreshReturns();
    return outcome;
}

} // namespace zenta::returns
