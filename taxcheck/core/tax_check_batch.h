#pragma once
// The batch registration check that runs before the pending orders are exported: every ticked
// order whose category asks for it has its customer looked up (TF_SEFAZ); the answer becomes
// a customer occurrence, an inactive customer is blocked and its order marked and unticked,
// and one result line per order tells the user what happened.

#include "host/core/database.h"
#include "host/core/http.h"
#include "host/core/row_set.h"
#include "host/core/services.h"
#include "host/core/ui.h"
#include "taxcheck/core/sefaz_query.h"

#include <functional>
#include <memory>

namespace zenta {

class Settings;

// Texts of the result lines.
namespace tax_check {
inline constexpr const char* kHabilitado = "HABILITADO";
inline constexpr const char* kBloqueado = "BLOQUEADO";
inline constexpr const char* kIsento = "ISENTO";
inline constexpr const char* kNaoConsultado = "NAO CONSULTADO";
inline constexpr const char* kErro = "***ERRO NA CONSULTA A SEFAZ***";
inline constexpr const char* kSim = "SIM";
inline constexpr const char* kNao = "NÃO";
inline constexpr const char* kGreen = "Green";
inline constexpr const char* kRed = "Red";
inline constexpr const char* kHistorico = "Consulta Automática Sefaz";
inline constexpr const char* kHistoricoNaoConsultado =
    "Não foi possível efetuar a consulta na Sefaz no momento da Expedição por problemas com "
    "conexão na Internet.";
inline constexpr const char* kTipoConsulta = "Z";
// The label once every row has been through.
inline constexpr const char* kConsultaConcluida = "Consulta concluída.";
} // namespace tax_check

// The label of a check the person stopped: after which order (0: before the first), and that
// the orders after it were left as they were.
std::string consultaCancelada(double lastCheckedOrder);

struct TaxCheckOptions {
    SefazQueryOptions query;

    static TaxCheckOptions from(const Settings& settings);
};

// What the batch window shows while the check runs: a label, a progress bar, the lines.
class TaxCheckView {
public:
    virtual ~TaxCheckView() = default;
    virtual void setLabel(const std::string& text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // The lines were emptied (a new run starts).
    virtual void linesCleared() = 0;
    // A line was added at the end of the batch's lines.
    virtual void lineAdded(const RowSet& lines, int row) = 0;
};

class TaxCheckBatch;

// Shows the batch window modally; its show step must call batch.consultarDadosSefaz(). The
// command line and tests run the batch at once instead (runWithoutWindow).
using TaxCheckWindowOpener = std::function<void(TaxCheckBatch& batch)>;
void runWithoutWindow(TaxCheckBatch& batch);

class TaxCheckBatch {
public:
    // `pending` is the console's pending list: CONSULTA_SEFAZ, SELECIONADO, SEQUENCIAL_PEDIDO,
    // CGC, UF, TIPO_PESSOA, CODIGO_EMPRESA, CODIGO_CLIENTE and REPRESENTANTE are read, and
    // blocked orders are unticked in it.
    // The date of the occurrences is the workstation's, as the services' clock tells it.
    TaxCheckBatch(const Services& services, RowSet& pending, TaxCheckOptions options = {});

    // Runs the check when some ticked order asks for it, through the window that `open` shows;
    // otherwise does nothing. Returns whether the window was opened. Raises OperationCancelled
    // once the window is gone when the person stopped the check: the orders after the stop
    // were not checked, so the export that follows must not take them.
    bool gerenciaConsultaClienteSefaz(const TaxCheckWindowOpener& open);
    // The batch itself (the window's show step): one result line per checked order. Asks
    // whether to stop before each order it checks (an order's rows are one unit); a stop leaves
    // the orders checked so far as stored and the rest untouched, and the label says where.
    void consultarDadosSefaz();
    bool cancelled() const { return m_cancelled; }

    // The result lines: PEDIDO, CLIENTE, SITUACAO, BLOQUEADO, COR ("Green" or "Red"), and
    // MOTIVO: why an order was not queried (empty when it was).
    const RowSet& lines() const { return m_lines; }
    // Where the label, progress and lines go; without one they go to the Ui's progress panel.
    // The Ui's panel follows the count either way: the console's panel behind the window
    // would otherwise stand at 0 while the check is done.
    void setView(TaxCheckView* view) { m_view = view; }
    const TF_SEFAZ& query() const { return m_query; }
    // The window that runs the batch off its own thread hands in the Ui that carries each call
    // back to it; the Ui the batch was made with stays the one to hand back.
    void setUi(Ui& ui) { m_ui = &ui; }
    Ui& madeWithUi() const { return m_madeWithUi; }

private:
    bool asksForCheck(int row) const;
    void checkOrder(int row);
    void addLine(double order, const std::string& customer, const std::string& situation,
                 const std::string& colour, const std::string& blocked,
                 const std::string& reason = {});
    TaxCheckView& view();
    void progressMaximum(int maximum);
    void progressPosition(int position);

    Database& m_db;
    Ui& m_madeWithUi;
    Ui* m_ui;
    Clock& m_clock;
    RowSet& m_pending;
    TaxCheckOptions m_options;
    TF_SEFAZ m_query;
    RowSet m_lines;
    TaxCheckView* m_view = nullptr;
    std::unique_ptr<TaxCheckView> m_panelView;
    bool m_cancelled = false;
    double m_lastChecked = 0;
};

} // namespace zenta
