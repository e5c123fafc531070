#pragma once
// Ravex 2.0 route retrieval ("Processa Retorno"): the routes Ravex planned in a one-day window,
// each turned into a route-return record, a load manifest and the links of its orders, in the
// tables the file importers fill. The window starts at the "obterRotas" resource's pointer,
// which moves only once every route of an answer is in.

#include "host/core/settings.h"
#include "host/core/value.h"

#include <optional>
#include <string>

namespace zenta::monitoring {

class MonitoringForm;

namespace ravex {

bool OperacaoRoteirizadorRetorno(MonitoringForm& form);

// The window's address: the resource's address followed by "pDataInicial=...&pDataFinal=...",
// the pointer's time and a day later as ISO text with milliseconds and "Z", percent-encoded.
// An empty pointer starts at the zero date (30/12/1899).
std::string routesAddress(const std::string& recurso, const std::optional<std::string>& pointer);

// A number as the workstation reads it (its decimal separator, no grouping); nullopt when the
// text is not one.
std::optional<double> readWorkstationNumber(const std::string& text,
                                            const RegionalSettings& regional);

} // namespace ravex
} // namespace zenta::monitoring
