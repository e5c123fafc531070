#pragma once
// Watches the trip-monitoring window that a console action opens in batch mode: how it showed,
// and, once it shows modally, its log and panels before closing it as the user would.
// Header-only: the suites that use it link the monitoring window's library.

#include "monitoring/gui/monitoring_window.h"
#include "tests/support/qt_test.h"

#include <QTextEdit>
#include <string>
#include <vector>

namespace zenta::test {

class MonitoringWindowWatch {
public:
    using Window = monitoring::TF_IntegracaoMonitoramentoViagens;

    // Arms the closing: build it before the action starts.
    MonitoringWindowWatch() {
        closeShown<Window>(
            [this](Window& window) {
                m_log = window.memoRetorno()->toPlainText().toStdString();
                m_batch = window.findChild<QWidget*>("pnlRomaneio")->isHidden() &&
                          window.findChild<QWidget*>("pnlOperacoes")->isHidden();
            },
            [](Window& window) { return window.windowModality() != Qt::NonModal; });
    }

    // "not modal" / "modal" for each showing, in order.
    const std::vector<std::string>& showings() const { return m_showings.list(); }
    // The log pane's text when it showed modally.
    const std::string& log() const { return m_log; }
    // Whether the manifest header and the operations panel were hidden.
    bool batch() const { return m_batch; }

private:
    Showings<Window> m_showings;
    std::string m_log;
    bool m_batch = false;
};

} // namespace zenta::test
