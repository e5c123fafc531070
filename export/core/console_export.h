#pragma once
// The routing console as the export and re-export runs see it.

#include "console/core/routing_console.h"
#include "export/core/export_console.h"

#include <functional>

namespace zenta {

class RoutingConsoleExport : public ExportConsole {
public:
    // `mainPage` and `orderPage` are the pages shown: "&Localizar" refreshes that page's list.
    RoutingConsoleExport(RoutingConsole& console, const RegionalSettings& regional,
                         MainPage mainPage = MainPage::Pedidos,
                         OrderPage orderPage = OrderPage::Pendentes);

    // The window's own "&Localizar" (which reads its period fields first) in place of the
    // state's.
    void setLocalizar(std::function<void()> localizar) { m_localizar = std::move(localizar); }

    ExportEnvironment& environment() override { return m_env; }
    double codigoEmpresa() const override;
    Value parametro(std::string_view column) const override;
    OrderListView pedidosPendentes() const override;
    OrderListView pedidosEnviados() const override;
    void localizar() override;

private:
    OrderListView view(OrderPage page) const;

    RoutingConsole& m_console;
    ExportEnvironment m_env;
    MainPage m_mainPage;
    OrderPage m_orderPage;
    std::function<void()> m_localizar;
};

} // namespace zenta
