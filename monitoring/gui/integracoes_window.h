#pragma once
// The "Integrações" window: the health strip of the company's API rows, the exchanges with
// their filters, "Marcar como resolvido" and "Reenviar", and the registration checks of the
// period. A thin shell over the integration log's reading (monitoring/core/integration_health).

#include "host/core/clock.h"
#include "host/core/http.h"
#include "host/gui/base_forms.h"
#include "monitoring/core/integration_health.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace zenta::monitoring {

class MemoLog;

class TF_Integracoes : public TF_Single_Form5 {
    Q_OBJECT
public:
    // The company's integrations; the clock tells "now" of the health strip, and "Reenviar"
    // sends through the same ports as the trip-monitoring form.
    TF_Integracoes(Database& db, HttpClient& http, Clock& clock, const Settings& settings,
                   int company, QWidget* parent = nullptr);
    ~TF_Integracoes() override;

    // Reads the health strip, the exchanges with the filters as they stand, and the checks.
    void B_LocalizarClick();
    void btnMarcarResolvidoClick();
    void btnReenviarClick();

    IntegrationLog& log() { return m_log; }
    // The exchanges on show, in the grid's order.
    const std::vector<LoggedExchange>& exchanges() const { return m_exchanges; }

private:
    void fillHealth();
    void fillExchanges();
    void fillTaxAnswers();
    void showCurrent();
    std::vector<int> selectedRows() const;
    int currentRow() const;

    Database& m_db;
    HttpClient& m_http;
    Clock& m_clock;
    const Settings& m_settings;
    IntegrationLog m_log;
    std::vector<LoggedExchange> m_exchanges;

    QHBoxLayout* m_tiles = nullptr;
    QComboBox* m_cmbPlataforma = nullptr;
    QLineEdit* m_edtRecurso = nullptr;
    QDateEdit* m_edtDataInicial = nullptr;
    QDateEdit* m_edtDataFinal = nullptr;
    QLineEdit* m_edtChave = nullptr;
    QCheckBox* m_chkAguardando = nullptr;
    QTableWidget* m_gridTrocas = nullptr;
    QPlainTextEdit* m_memoEnvio = nullptr;
    QPlainTextEdit* m_memoRetorno = nullptr;
    QPushButton* m_btnMarcar = nullptr;
    QPushButton* m_btnReenviar = nullptr;
    QTextEdit* m_memoReenvio = nullptr;
    QTableWidget* m_gridConsultas = nullptr;
    std::unique_ptr<MemoLog> m_reenvioLog;
};

} // namespace zenta::monitoring
