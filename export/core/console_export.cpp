/*
 * Answers an export run from the console's current state, forwarding each question to
 * RoutingConsole when asked, so a list fetched after localizar() reflects the new search.
 */
#include "export/core/console_export.h"

namespace zenta {

RoutingConsoleExport::RoutingConsoleExport(RoutingConsole& console,
                                           const RegionalSettings& regional, MainPage mainPage,
                                           OrderPage orderPage)
    : m_console(console), m_env{console.db(), console.ui(), regional, console.clock()},
      m_mainPage(mainPage), m_orderPage(orderPage) {}

double RoutingConsoleExport::codigoEmpresa() const {
    // No selected company reads as key 0.
    return m_console.selectedCompany().value_or(0);
}

Value RoutingConsoleExport::parametro(std::string_view column) const {
    return m_console.parametro(column);
}

OrderListView RoutingConsoleExport::view(OrderPage page) const {
    const ConsoleList& list = m_console.list(page);
    if (!list.isOpen())
        return {};
    // The rows are borrowed and the order is a separate vector, so the view must not outlive the
    // list's rows or be kept across a new search.
    return {&list.rows(), list.displayedRows()};
}

OrderListView RoutingConsoleExport::pedidosPendentes() const { return view(OrderPage::Pendentes); }

OrderListView RoutingConsoleExport::pedidosEnviados() const { return view(OrderPage::Enviados); }

void RoutingConsoleExport::localizar() {
    if (m_localizar)
        m_localizar();
    else
        m_console.search(m_mainPage, m_orderPage);
}

} // namespace zenta
