/*
 * Wraps one monitoring window for a single batch action: show() fills it and leaves it open,
 * showModal() then waits on it.
 */
#include "monitoring/gui/monitoring_batch_window.h"

namespace zenta::monitoring {

MonitoringBatchWindow::MonitoringBatchWindow(const Services& services, QWidget* parent)
    : m_window(services.db, services.http, services.clock, services.settings, parent) {
    m_window.setBatchMode(true);
}

void MonitoringBatchWindow::show() {
    m_window.FormShow();
    m_window.show();
}

void MonitoringBatchWindow::showModal() {
    // Qt ignores a change of modality on a visible window.
    m_window.hide();
    m_window.showModal();
}

} // namespace zenta::monitoring
