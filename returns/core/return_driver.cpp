#include "returns/core/return_driver.h"

#include "returns/core/pathfind_import.h"
#include "returns/core/roadnet_import.h"

#include <memory>

namespace zenta::returns {

std::optional<ImportOutcome> processReturns(Database& db, Ui& ui,
                                            const ReturnParameters& parameters,
                                            const Value& codigoEmpresa, ReturnDriverPort& port,
                                            RunMode mode) {
    if (!ui.confirm(messages::kConfirmaRetorno))
        return std::nullopt;
    const RoutingLayout layout = parameters.layout();
    if (layout != RoutingLayout::Visilog && layout != RoutingLayout::PathFind &&
        layout != RoutingLayout::Ravex && layout != RoutingLayout::Roadnet)
        return std::nullopt;
    const int empresa = static_cast<int>(codigoEmpresa.toInt(0));
    if (empresa == 0) {
        ui.information(messages::kSelecioneEmpresa);
        port.focusCompany();
        return std::nullopt;
    }
    if (layout == RoutingLayout::Visilog) {
        port.processaRetornoVisilog();
        return std::nullopt;
    }
    if (layout == RoutingLayout::Ravex) {
        port.processaRetornoMonitoramento();
        return std::nullopt;
    }

    FileDialogRequest dialog;
    dialog.filters = {{messages::kFiltroArquivoTexto, "*.TXT"}};
    dialog.defaultExtension = "txt";
    const auto caminho = ui.chooseFileToOpen(dialog);
    if (!caminho)
        return std::nullopt;

    double result = 0;
    std::unique_ptr<FileReturnImporter> importer;
    if (layout == RoutingLayout::PathFind) {
        auto pathFind = std::make_unique<PathFindImporter>(db, ui, parameters, mode);
        result = parameters.pathFindMonitoring()
                     ? pathFind->processaRetorno14_6(*caminho, empresa)
                     : pathFind->processaRetorno(*caminho, empresa);
        importer = std::move(pathFind);
    } else {
        auto roadnet = std::make_unique<RoadnetImporter>(db, ui, parameters, mode);
        result = roadnet->processaRetorno(*caminho, empresa);
        importer = std::move(roadnet);
    }
    return reportOutcome(port, {result, importer->importer(), importer->inconsistencias(),
                                importer->summary()});
}

ImportOutcome reportOutcome(ReturnDriverPort& port, ImportOutcome outcome) {
    if (outcome.result == kRunRejected)
        port.showInconsistencies(outcome.importer, outcome.inconsistencias);
    port.refreshReturns();
    return outcome;
}

} // namespace zenta::returns
