/*
 * Adapts one MonitoringForm to the interface the initial load calls: mostra sets the company and
 * runs FormShow, and enviaCarga then puts a vehicle on that same form and presses its button.
 */
#include "monitoring/core/envio_carga.h"

#include <memory>

namespace zenta::monitoring {

namespace {

class EnvioCargaSemJanela final : public EnvioCargaMonitoramento {
public:
    EnvioCargaSemJanela(const Services& services, LogPort& log, ResultadoEnvioCarga resultado)
        : m_form(MonitoringServices::from(services, log)), m_resultado(std::move(resultado)) {}

    void mostra(int codigoEmpresa) override {
        m_form.vCodigoEmpresa = codigoEmpresa;
        m_form.FormShow();
    }
    void enviaCarga(const Value& codigoVeiculo) override {
        m_form.vCodigoVeiculo = codigoVeiculo.toDouble();
        const PressOutcome outcome = m_form.press(Operation::EnviaCarga);
        // The callback defaults to empty, and calling an empty std::function would throw.
        if (m_resultado)
            m_resultado(outcome);
    }
    // Nothing to show: the lines were written as they came.
    void mostraModal() override {}

private:
    MonitoringForm m_form;
    ResultadoEnvioCarga m_resultado;
};

} // namespace

CriaEnvioCargaMonitoramento envioCargaSemJanela(const Services& services, LogPort& log,
                                                ResultadoEnvioCarga resultado) {
    // The closure keeps its own resultado and copies it into each object, so one factory can make
    // several.
    return [services, &log,
            resultado = std::move(resultado)]() -> std::unique_ptr<EnvioCargaMonitoramento> {
        return std::make_unique<EnvioCargaSemJanela>(services, log, resultado);
    };
}

} // namespace zenta::monitoring
