/*
 * Connects the monitoring form to the terminal: log lines are both printed and kept for later,
 * questions go to the interface, and sending presses the form's own operation.
 */
#include "tools/zenta-routing/monitoring_batch.h"

namespace zenta::cli {

void TerminalLog::line(const std::string& text, monitoring::LogColour colour) {
    m_ui.log(monitoring::logColourName(colour), text);
    m_lines.emplace_back(colour, text);
}

bool TerminalLog::confirm(const std::string& text) { return m_ui.confirm(text, {}); }

// The form's services are built on m_log, so m_log must stay declared before m_form.
HeadlessMonitoring::HeadlessMonitoring(Context& context)
    : m_log(context.ui), m_form(monitoring::MonitoringServices::from(context.services, m_log)) {}

void HeadlessMonitoring::setPedido(int codigoEmpresa, double sequencialPedido) {
    m_form.vCodigoEmpresa = codigoEmpresa;
    m_form.vSequencialPedido = sequencialPedido;
}

// Any outcome other than Done counts as failure.
bool HeadlessMonitoring::enviaPedidos() {
    return m_form.press(monitoring::Operation::EnviaPedido) == monitoring::PressOutcome::Done;
}

} // namespace zenta::cli
