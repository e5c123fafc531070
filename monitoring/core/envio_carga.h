#pragma once
// The initial load's vehicle send of a Ravex 2.0 company through a trip-monitoring form without
// a window, as the command line hands it to the initial load: the form in batch mode, "Envia
// Carga" for each ticked vehicle, its log lines written to the given port.

#include "export/core/initial_load.h"
#include "host/core/services.h"
#include "monitoring/core/monitoring_form.h"

#include <functional>

namespace zenta::monitoring {

// Hears how each vehicle's send ended.
using ResultadoEnvioCarga = std::function<void(PressOutcome)>;

// Each object made is one form on `services`; `log` outlives them.
CriaEnvioCargaMonitoramento envioCargaSemJanela(const Services& services, LogPort& log,
                                                ResultadoEnvioCarga resultado = {});

} // namespace zenta::monitoring
