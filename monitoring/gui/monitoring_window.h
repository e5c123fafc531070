#pragma once
// The trip-monitoring window: the load manifest's header, the operations panel and the log
// pane memoRetorno; a thin shell over the operation driver, which writes to the pane through
// the log port.

#include "host/gui/background_run.h"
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

    // The person's buttons: a new run, whatever stopped the last one.
    void btnEnviaClick() { pressAnew(Operation::Envia); }
    void btnResolveClick() { pressAnew(Operation::Resolve); }
    void btnCancelaClick() { pressAnew(Operation::Cancela); }
    // Pressed by callers for each of their records: once the person stopped one, the records
    // after it are left for a new run.
    void btnEnviaCargaClick() { press(Operation::EnviaCarga); }
    void btnEnviaPedidosClick() { press(Operation::EnviaPedido); }
    void btnProcessaRetornoClick() { press(Operation::ProcessaRetorno); }

    // Runs the operation on a worker thread under the run panel while the window keeps
    // painting and its log takes the lines as they come. Stopped by "Cancelar": the log's red
    // line says where, and a message box says it again (once for the records a caller walks).
    PressOutcome press(Operation operation);

    QTextEdit* memoRetorno() const { return m_memo; }
    BackgroundRunner& runner() { return *m_runner; }

private:
    PressOutcome pressAnew(Operation operation);

    QGroupBox* m_header;
    QGroupBox* m_operations;
    QLabel* m_romaneio;
    QLabel* m_transportador;
    QLabel* m_placa;
    QTextEdit* m_memo;
    std::unique_ptr<MemoLog> m_memoLog;
    std::unique_ptr<BackgroundRunner> m_runner;
    std::unique_ptr<LogPort> m_log; // the pane's, reached from the worker
    std::unique_ptr<MonitoringForm> m_form;
    bool m_cancelShown = false; // the message box of the last stop was shown
};

} // namespace zenta::monitoring
