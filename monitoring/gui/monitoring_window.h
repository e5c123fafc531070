#pragma once
// The trip-monitoring window: the load manifest's header, the operations panel and the log
// pane memoRetorno; a thin shell over the operation driver, which writes to the pane through
// the log port.

#include "host/gui/base_forms.h"
#include "monitoring/core/monitoring_form.h"

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace zenta::monitoring {

// The log port on a rich-text pane: one paragraph per line followed by an empty one, in the
// line's colour, bold unless black; the pane repaints and pending input runs after each line.
class MemoLog : public LogPort {
public:
    explicit MemoLog(QTextEdit* memo) : m_memo(memo) {}
    void line(const std::string& text, LogColour colour) override;
    bool confirm(const std::string& text) override;

private:
    QTextEdit* m_memo;
};

class TF_IntegracaoMonitoramentoViagens : public TF_Single_Form5 {
    Q_OBJECT
public:
    TF_IntegracaoMonitoramentoViagens(Database& db, HttpClient& http, Clock& clock,
                                      const Settings& settings, QWidget* parent = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // The operation driver: callers set its fields (company, manifest, origin) before showing.
    MonitoringForm& form() { return *m_form; }

    // Batch mode hides the manifest header and the operations panel.
    void setBatchMode(bool batch);
    // Reads the parameters and the manifest and fills the header.
    void FormShow();

    void btnEnviaClick() { m_form->press(Operation::Envia); }
    void btnResolveClick() { m_form->press(Operation::Resolve); }
    void btnCancelaClick() { m_form->press(Operation::Cancela); }
    void btnEnviaCargaClick() { m_form->press(Operation::EnviaCarga); }
    void btnEnviaPedidosClick() { m_form->press(Operation::EnviaPedido); }
    void btnProcessaRetornoClick() { m_form->press(Operation::ProcessaRetorno); }

    QTextEdit* memoRetorno() const { return m_memo; }

private:
    QGroupBox* m_header;
    QGroupBox* m_operations;
    QLabel* m_romaneio;
    QLabel* m_transportador;
    QLabel* m_placa;
    QTextEdit* m_memo;
    std::unique_ptr<MemoLog> m_log;
    std::unique_ptr<MonitoringForm> m_form;
};

} // namespace zenta::monitoring
