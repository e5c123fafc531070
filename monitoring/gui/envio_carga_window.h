#pragma once
// The initial load's vehicle send of a Ravex 2.0 company through the trip-monitoring window in
// batch mode: shown while "Envia Carga" runs for each ticked vehicle, so that its log paints,
// then modally until the user closes it; released with the object.

#include "export/core/initial_load.h"
#include "host/core/services.h"

class QWidget;

namespace zenta::monitoring {

// Each window made is owned by `parent` (the console) until its object goes.
CriaEnvioCargaMonitoramento envioCargaJanela(const Services& services, QWidget* parent);

} // namespace zenta::monitoring
