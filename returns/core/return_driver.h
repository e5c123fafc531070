#pragma once
// "Processar Retorno" of the console (processReturns): confirmation, layout and
// company checks, the file dialog, the importer of the company's layout, its inconsistency
// window when the import is rejected, and the refresh of the returns list.

#include "returns/core/file_importer.h"
#include "returns/core/return_parameters.h"

#include <optional>

namespace zenta::returns {

namespace messages {
inline constexpr const char* kConfirmaRetorno = "Deseja Confirmar o Processo de Retorno?";
inline constexpr const char* kSelecioneEmpresa =
    "Atenção! Selecione a empresa que deseja fazer a importação.";
inline constexpr const char* kFiltroArquivoTexto = "Arquivos de Texto (*.txt)";
} // namespace messages

// What the driver asks of the console and of the windows around it.
class ReturnDriverPort {
public:
    virtual ~ReturnDriverPort() = default;
    // Shows the importer's inconsistency window, with the run's list, modally until the user
    // closes it.
    virtual void showInconsistencies(Importer importer, const InconsistencyLog& log) = 0;
    // Closes and opens the console's list of route returns.
    virtual void refreshReturns() = 0;
    // Moves the focus to the company selector when it can take it.
    virtual void focusCompany() = 0;
    // The layouts whose returns come through a web service: Visilog (2) and the route retrieval
    // of the trip-monitoring form (4). Called after the confirmation and the company check.
    virtual void processaRetornoVisilog() {}
    virtual void processaRetornoMonitoramento() {}
};

// What one import did, for callers that report it (the command line).
struct ImportOutcome {
    double result = 0;
    Importer importer = Importer::PathFind;
    InconsistencyLog inconsistencias;
    RunSummary summary;
};

// Reports an import through the port: the inconsistency window when it was rejected, then the
// refresh of the returns list. Returns the outcome.
ImportOutcome reportOutcome(ReturnDriverPort& port, ImportOutcome outcome);

// One click. `codigoEmpresa` is the console's company (null counts as 0). Returns what the
// import did, or nothing when no file import ran (no confirmation, another layout, no company,
// the dialog cancelled).
std::optional<ImportOutcome> processReturns(Database& db, Ui& ui,
                                            const ReturnParameters& parameters,
                                            const Value& codigoEmpresa, ReturnDriverPort& port,
                                            RunMode mode = RunMode::Import);

} // namespace zenta::returns
