#include "monitoring/gui/monitoring_batch_window.h"

namespace zenta::monitoring {

MonitoringBatchWindow::MonitoringBatchWindow(Database& db, const Settings& settings,
                                             QWidget* parent)
    : m_http(HttpSettings::from(settings)), m_clock(db),
      m_window(db, m_http, m_clock, settings, parent) {
    m_window.setBatchMode(true);
}

void MonitoringBatchWindow::show() {
    m_window.FormShow();
    m_window.show();
}

void MonitoringBatchWindow::showModal() {
    m_window.hide();
    m_window.showModal();
}

} // namespace zenta::monitoring
