#pragma once
// The trip-monitoring window in batch mode, as the routing console opens it for one action
// (the Ravex order send, the route retrieval, the vehicle send): on the host program's
// services, the manifest header and operations panel hidden, shown while the operation runs and
// then modally for the user to read the log.

#include "host/core/services.h"
#include "monitoring/gui/monitoring_window.h"

namespace zenta::monitoring {

class MonitoringBatchWindow {
public:
    MonitoringBatchWindow(const Services& services, QWidget* parent);

    MonitoringForm& form() { return m_window.form(); }
    TF_IntegracaoMonitoramentoViagens& window() { return m_window; }
    // FormShow, then shown (not modal) so that the log paints while the operation runs.
    void show();
    // Hidden and shown again modally until the user closes it.
    void showModal();

private:
    TF_IntegracaoMonitoramentoViagens m_window;
};

} // namespace zenta::monitoring
