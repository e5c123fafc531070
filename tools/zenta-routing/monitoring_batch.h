#pragma once
// The trip-monitoring form without a window: its log lines on standard output as
// "log COLOUR: TEXT", its question through the terminal, and the form in batch mode as the
// console's "Enviar" and return processing drive it.

#include "export/core/send_orders.h"
#include "monitoring/core/monitoring_form.h"
#include "tools/zenta-routing/cli.h"

#include <memory>
#include <ostream>

namespace zenta::cli {

class TerminalLog : public monitoring::LogPort {
public:
    explicit TerminalLog(TerminalUi& ui) : m_ui(ui) {}
    void line(const std::string& text, monitoring::LogColour colour) override;
    bool confirm(const std::string& text) override;

    // The lines written so far, for a command that reports what the form did.
    const std::vector<std::pair<monitoring::LogColour, std::string>>& lines() const {
        return m_lines;
    }

private:
    TerminalUi& m_ui;
    std::vector<std::pair<monitoring::LogColour, std::string>> m_lines;
};

// One form for one console action, on the run's services.
class HeadlessMonitoring : public MonitoringBatch {
public:
    explicit HeadlessMonitoring(Context& context);
    monitoring::MonitoringForm& form() { return m_form; }
    const TerminalLog& log() const { return m_log; }

    void setPedido(int codigoEmpresa, double sequencialPedido) override;
    void show() override { m_form.FormShow(); }
    bool enviaPedidos() override;
    void showModal() override {}

private:
    TerminalLog m_log;
    monitoring::MonitoringForm m_form;
};

} // namespace zenta::cli
