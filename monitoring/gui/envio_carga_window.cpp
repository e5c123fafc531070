/*
 * Wraps the batch monitoring window for the initial load's vehicle sends; the company set by
 * mostra stays in the form, so it comes before enviaCarga.
 */
#include "monitoring/gui/envio_carga_window.h"

#include "monitoring/gui/monitoring_batch_window.h"

#include <memory>

namespace zenta::monitoring {

namespace {

class EnvioCargaJanela final : public EnvioCargaMonitoramento {
public:
    EnvioCargaJanela(const Services& services, QWidget* parent) : m_window(services, parent) {}

    void mostra(int codigoEmpresa) override {
        m_window.form().vCodigoEmpresa = codigoEmpresa;
        m_window.show();
    }
    // Runs the button's own handler directly, with whatever company the form then holds.
    void enviaCarga(const Value& codigoVeiculo) override {
        m_window.form().vCodigoVeiculo = codigoVeiculo.toDouble();
        m_window.window().btnEnviaCargaClick();
    }
    void mostraModal() override { m_window.showModal(); }

private:
    MonitoringBatchWindow m_window;
};

} // namespace

CriaEnvioCargaMonitoramento envioCargaJanela(const Services& services, QWidget* parent) {
    // The closure copies services but keeps parent as a bare pointer, so parent must outlive it.
    return [services, parent]() -> std::unique_ptr<EnvioCargaMonitoramento> {
        return std::make_unique<EnvioCargaJanela>(services, parent);
    };
}

} // namespace zenta::monitoring
