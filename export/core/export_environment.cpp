/*
 * Supports the runs with reusable binds, a stopping point and a throttled progress bar.
 */
#include "export/core/export_environment.h"

#include "export/core/messages.h"
#include "host/core/text.h"

#include <algorithm>
#include <cctype>

namespace zenta {

// Names match without regard to case: binding "empresa" after "EMPRESA" replaces the value and
// keeps the first spelling.
void Statement::bind(const std::string& name, Value value) {
    const auto same = [&](const Param& p) { return iequals(p.first, name); };
    const auto found = std::find_if(params.begin(), params.end(), same);
    if (found != params.end())
        found->second = std::move(value);
    else
        params.emplace_back(name, std::move(value));
}

void paraAntesDoArquivo(Ui& ui) {
    if (!ui.cancelRequested())
        return;
    ui.progressHide();
    ui.warning(msg::kExportacaoCancelada);
    throw OperationCancelled();
}

void RowProgress::position(int rowsDone) {
    const auto now = std::chrono::steady_clock::now();
    // The interval counts from the last draw, not the last row: at 1 ms a row and 100 ms, about
    // one row in 100 moves the bar.
    if (!m_started || rowsDone >= m_rows || now - m_last >= m_interval) {
        m_ui.progressPosition(rowsDone);
        m_last = now;
        m_started = true;
    }
    m_ui.processEvents();
}

} // namespace zenta
