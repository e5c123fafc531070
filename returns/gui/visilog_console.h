#pragma once
// What the console's window plugs in for the Visilog step of "Processar Retorno" (see
// attachRouteReturns): the route query it is given, TF_ImportacaoVisilogRotas modally for a
// rejected import, and the refresh.

#include "host/core/ui.h"
#include "returns/core/visilog_driver.h"

#include <functional>
#include <string>

class QWidget;

namespace zenta {

class QtVisilogDriverPort : public returns::VisilogDriverPort {
public:
    QtVisilogDriverPort(QWidget* console, Ui& ui, std::function<std::string()> consulta)
        : m_console(console), m_ui(ui), m_consulta(std::move(consulta)) {}

    std::function<void()> onRefresh;

    std::string consultaRotasVisilog() override { return m_consulta(); }
    // The window is owned by the console while it shows and released when it closes.
    void showInconsistencies(const returns::VisilogImporter& importer) override;
    void refreshReturns() override;

private:
    QWidget* m_console;
    Ui& m_ui;
    std::function<std::string()> m_consulta;
};

} // namespace zenta
