#pragma once
// "Processar Retorno" under layout 2 (Visilog), once the click is confirmed and a company is
// chosen: the route query for the console's period, the warning when it found no routes, the
// import, the inconsistency window of a rejected import and the refresh of the returns list.

#include "returns/core/return_driver.h"
#include "returns/core/visilog_import.h"

#include <functional>
#include <optional>
#include <string>

namespace zenta::returns {

namespace messages {
inline constexpr const char* kSemRotasVisilog = "Não foi Encontrada rotas Ativas nesse Período!";
} // namespace messages

// The Visilog route query (consultaRotasVisilog) for the console's period: the answer text.
using RouteQuery = std::function<std::string()>;

// The routes of the period imported for the company; the window and the refresh go through
// the driver's port. Returns what the import did, or nothing when the service found no routes.
// An error of the route query is left to the caller (the application's error handling).
std::optional<ImportOutcome> processaRetornoVisilog(Database& db, Ui& ui,
                                                    const ReturnParameters& parameters,
                                                    double codigo_empresa,
                                                    const RouteQuery& consultaRotasVisilog,
                                                    ReturnDriverPort& port,
                                                    RunMode mode = RunMode::Import);

} // namespace zenta::returns
