/*
 * Shows an importer's inconsistencies in a modal window, destroyed on return from showModal, and
 * forwards the refresh to a callback that may be unset.
 */
#include "returns/gui/visilog_console.h"

#include "returns/gui/inconsistency_window.h"

#include <memory>

namespace zenta {

void QtVisilogDriverPort::showInconsistencies(const returns::VisilogImporter& importer) {
    const std::unique_ptr<TF_ImportacaoRotas> window(createInconsistencyWindow(
        importer.importer(), importer.inconsistencias(), m_ui, m_console));
    window->showModal();
}

void QtVisilogDriverPort::refreshReturns() {
    if (onRefresh)
        onRefresh();
}

} // namespace zenta
