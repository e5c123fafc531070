#include "taxcheck/core/tax_check_batch.h"

#include "host/core/settings.h"
#include "taxcheck/core/customer_records.h"
#include "taxcheck/core/registration.h"

#include <fmt/format.h>

namespace zenta {

namespace {

// Without a window the batch reports its progress on the Ui's progress panel.
class PanelView : public TaxCheckView {
public:
    // Holds a reference to the batch's pointer and not to the Ui, so a later setUi takes effect
    // here too. The argument must therefore be the member itself.
    explicit PanelView(Ui* const& ui) : m_ui(ui) {}
    void setLabel(const std::string& text) override { m_ui->progressCaption(text); }
    void setProgressMaximum(int maximum) override { m_ui->progressMaximum(maximum); }
    void setProgressPosition(int position) override { m_ui->progressPosition(position); }
    void linesCleared() override {}
    void lineAdded(const RowSet&, int) override {}

private:
    Ui* const& m_ui; // the batch's, as it is at each call
};

} // namespace

TaxCheckOptions TaxCheckOptions::from(const Settings& settings) {
    TaxCheckOptions options;
    options.query = SefazQueryOptions::from(settings);
    return options;
}

void runWithoutWindow(TaxCheckBatch& batch) { batch.consultarDadosSefaz(); }

std::string consultaCancelada(double lastCheckedOrder) {
    if (lastCheckedOrder == 0)
        return "Consulta cancelada pelo usuário antes do primeiro pedido: nenhum pedido foi "
               "consultado.";
    return "Consulta cancelada pelo usuário após o pedido " + formatNumber(lastCheckedOrder) +
           ": os pedidos seguintes não foram consultados.";
}

TaxCheckBatch::TaxCheckBatch(const Services& services, RowSet& pending, TaxCheckOptions options)
    : m_db(services.db), m_madeWithUi(services.ui), m_ui(&services.ui), m_clock(services.clock),
      m_pending(pending), m_options(std::move(options)),
      m_query(services.db, services.http, m_options.query) {
    // addLine fills rows by position, so the order of these fields and of its values must match.
    for (const char* field : {"PEDIDO", "CLIENTE", "SITUACAO", "BLOQUEADO", "COR", "MOTIVO"})
        m_lines.addField(field);
}

TaxCheckView& TaxCheckBatch::view() {
    if (m_view)
        return *m_view;
    // Made at first need and then kept. Since m_view is tested on each call, setting or removing a
    // window switches the output at once.
    if (!m_panelView)
        m_panelView = std::make_unique<PanelView>(m_ui);
    return *m_panelView;
}

bool TaxCheckBatch::asksForCheck(int row) const {
    return m_pending.value(row, "CONSULTA_SEFAZ").toDouble() > 0 && m_pending.ticked(row);
}

bool TaxCheckBatch::gerenciaConsultaClienteSefaz(const TaxCheckWindowOpener& open) {
    for (int row = 0; row < m_pending.rowCount(); ++row) {
        // The first order that asks is enough to open the window once; the run inside it then
        // covers every row.
        if (asksForCheck(row)) {
            open(*this);
            // Thrown only after the opener has returned, so the window is already gone when the
            // exception passes.
            if (m_cancelled)
                throw OperationCancelled();
            return true;
        }
    }
    return false;
}

void TaxCheckBatch::consultarDadosSefaz() {
    // The window's show step: an empty list, the bar at 0 and no label.
    m_lines.clear();
    m_cancelled = false;
    m_lastChecked = 0;
    view().linesCleared();
    view().setProgressPosition(0);
    view().setLabel("");
    if (m_pending.empty())
        return;
    progressMaximum(m_pending.rowCount());
    // Keeps one set of manager settings for the whole loop and lets it go on every way out, a stop
    // or an exception included.
    const TF_SEFAZ::Batch batch(m_query);
    for (int row = 0; row < m_pending.rowCount(); ++row) {
        const bool check = asksForCheck(row);
        // A stop is noticed only at a row that needs a check. If rows 2 and 4 of four need one, a
        // request made during row 2 still moves the bar over row 3 and takes effect at row 4.
        if (check && m_ui->cancelRequested()) {
            m_cancelled = true;
            view().setLabel(consultaCancelada(m_lastChecked));
            return;
        }
        // Skipped rows count too, so the bar reaches its maximum at the last row.
        progressPosition(row + 1);
        m_ui->processEvents();
        if (check) {
            checkOrder(row);
            m_lastChecked = m_pending.value(row, "SEQUENCIAL_PEDIDO").toDouble();
        }
    }
    view().setLabel(tax_check::kConsultaConcluida);
}

void TaxCheckBatch::progressMaximum(int maximum) {
    view().setProgressMaximum(maximum);
    // Without a window, the panel view has already passed the call to this same Ui, so it is
    // repeated only when a window is set.
    if (m_view)
        m_ui->progressMaximum(maximum);
}

void TaxCheckBatch::progressPosition(int position) {
    view().setProgressPosition(position);
    if (m_view)
        m_ui->progressPosition(position);
}

// Checks one order and adds one result line to the list. Ordinary failures become an error line
// here, so the loop carries on with the next order.
void TaxCheckBatch::checkOrder(int row) {
    const double order = m_pending.value(row, "SEQUENCIAL_PEDIDO").toDouble();
    view().setLabel("Consultando o Pedido... " + formatNumber(order));
    m_ui->processEvents();

    const std::string cgc = m_pending.value(row, "CGC").toString();
    const std::string uf = m_pending.value(row, "UF").toString();
    const std::string personType = m_pending.value(row, "TIPO_PESSOA").toString();
    const double company = m_pending.value(row, "CODIGO_EMPRESA").toDouble();
    const Value& customerValue = m_pending.value(row, "CODIGO_CLIENTE");
    const double customer = customerValue.toDouble();
    // The number is padded on the left to eight characters: customer 123 with representative 45
    // gives five spaces and then "123-45".
    const std::string customerText = fmt::format("{:8d}", customerValue.toInt()) + "-" +
                                     m_pending.value(row, "REPRESENTANTE").toString();
    using namespace tax_check;
    try {
        // These customers are marked as enabled without any query, and no occurrence is recorded
        // for them.
        if (personType != "J") {
            SetOrderTaxStatus(m_db, situacao_sintegra::kHabilitado, order);
            addLine(order, customerText, kHabilitado, kGreen, kNao);
            return;
        }
        // Asked before the transaction below opens, so no order rows are pending during the wait
        // for the network, and the cache store commits in a transaction of its own.
        const int result = m_query.ConsultaCNPJ(cgc, uf, company);
        const std::vector<std::string> xmlLines = textLines(m_query.cadastro().XML);
        const DateTime today = m_clock.localNow();

        // No answer at all is said so, rather than passed off as exempt.
        const bool answered =
            result == cadastro::kActive || result == cadastro::kNotActive || m_query.consultado();

        // The order's rows are written together: a failure leaves the order as it was.
        // Joins and ends: each checked order is committed before the next query is asked.
        Transaction work(m_db, TransactionMode::JoinAndEnd);
        RecordCustomerOccurrence(m_db, cgc, answered ? kHistorico : kHistoricoNaoConsultado,
                                 kTipoConsulta, xmlLines, customer, today);
        // These defaults serve the case of an answer with a status other than 111 or 112: the line
        // reads ISENTO in green although the order is stored as kHabilitado.
        const char* situation = kIsento;
        const char* colour = kGreen;
        bool blocked = false;
        std::string reason;
        if (result == cadastro::kActive) {
            SetOrderTaxStatus(m_db, situacao_sintegra::kHabilitado, order);
            situation = kHabilitado;
        } else if (result == cadastro::kNotActive) {
            RecordCustomerBlock(m_db, customer);
            SetOrderTaxStatus(m_db, situacao_sintegra::kBloqueado, order);
            situation = kBloqueado;
            colour = kRed;
            blocked = true;
        } else if (answered) {
            // The authority answered, without a registration for the CNPJ.
            SetOrderTaxStatus(m_db, situacao_sintegra::kHabilitado, order);
        } else {
            SetOrderTaxStatus(m_db, situacao_sintegra::kNaoConsultado, order);
            situation = kNaoConsultado;
            colour = kRed;
            reason = m_query.motivoFalha();
        }
        RecordOrderCheck(m_db, order, situation, reason);
        work.commit();
        addLine(order, customerText, situation, colour, blocked ? kSim : kNao, reason);
        // Unticked only after the commit, so an order whose rows could not be written keeps its
        // tick.
        if (blocked)
            m_pending.setTicked(row, false);
    } catch (const SilentCancel&) {
        // Caught ahead of the general handler so that it ends the whole run instead of turning
        // into an error line.
        throw;
    } catch (const std::exception& error) {
        addLine(order, customerText, kErro, kRed, kNao, error.what());
    }
}

void TaxCheckBatch::addLine(double order, const std::string& customer, const std::string& situation,
                            const std::string& colour, const std::string& blocked,
                            const std::string& reason) {
    // The values follow the order of the fields in m_lines, where blocked comes before colour,
    // unlike the parameters.
    m_lines.appendRow({order, customer, situation, blocked, colour, reason});
    view().lineAdded(m_lines, m_lines.rowCount() - 1);
}

} // namespace zenta
