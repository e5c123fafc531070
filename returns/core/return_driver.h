#pragma once
// "Processar Retorno" of the console (processReturns): confirmation, layout and
// company checks, the routes from the layout's source, the importer of the company's layout, its
// inconsistency window when the import is rejected, and the refresh of the returns list.

#include "host/core/services.h"
#include "returns/core/file_importer.h"
#include "returns/core/return_parameters.h"
#include "returns/core/route_source.h"

#include <optional>

namespace zenta::returns {

namespace messages {
inline constexpr const char* kConfirmaRetorno = "Deseja Confirmar o Processo de Retorno?";
inline constexpr const char* kSelecioneEmpresa =
    "Atenção! Selecione a empresa que deseja fazer a importação.";
inline constexpr const char* kSemRotasVisilog = "Não foi Encontrada rotas Ativas nesse Período!";
// A stop asked for while the Visilog service answered: nothing of the answer was imported.
inline constexpr const char* kRetornoVisilogCancelado =
    "Operação cancelada pelo usuário antes da importação: nenhuma rota foi importada; execute "
    "novamente para buscar as rotas.";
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
    // Runs the console's order search again (after the route retrieval of layout 4).
    virtual void refreshOrders() {}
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

// One click. `codigoEmpresa` is the console's company (null counts as 0); the routes come from
// the layout's source in `sources`. Returns what the import did, or nothing when no import ran
// here (no confirmation, another layout, no company, no file chosen, no Visilog routes, the
// route retrieval of layout 4). An error of the Visilog route query is left to the caller
// (the application's error handling).
std::optional<ImportOutcome> processReturns(const Services& services,
                                            const ReturnParameters& parameters,
                                            const Value& codigoEmpresa, const RouteSources& sources,
                                            ReturnDriverPort& port, RunMode mode = RunMode::Import);

// The step of layout 2 once the click is confirmed and a company chosen: the route query, the
// warning when it found no routes, the import of the answer and its report through the port.
// Returns what the import did, or nothing when the service found no routes.
std::optional<ImportOutcome> processaRetornoVisilog(const Services& services,
                                                    const ReturnParameters& parameters,
                                                    double codigoEmpresa, RouteAnswerSource& source,
                                                    ReturnDriverPort& port,
                                                    RunMode mode = RunMode::Import);

} // namespace zenta::returns
