#pragma once
// The trip-monitoring window in batch mode, as the routing console opens it for one action
// (the Ravex order send, the route retrieval, the vehicle send): its own HTTP client and clocks,
// the manifest header and operations panel hidden, shown while the operation runs and then
// modally for the user to read the log.

#include "host/core/clock.h"
#include "host/core/curl_http.h"
#include "monitoring/gui/monitoring_window.h"

namespace zenta::monitoring {

class MonitoringBatchWindow {
public:
    MonitoringBatchWindow(Database& db, const Settings& settings, QWidget* parent);

    MonitoringForm& form() { return m_window.form(); }
    TF_IntegracaoMonitoramentoViagens& window() { return m_window; }
    // FormShow, then shown (not modal) so that the log paints while the operation runs.
    void show();
    // Hidden and shown again modally until the user closes it.
    void showModal();

private:
    CurlHttpClient m_http;
    SystemClock m_clock;
    TF_IntegracaoMonitoramentoViagens m_window;
};

} // namespace zenta::monitoring
