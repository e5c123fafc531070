/*
 * Shows the registration check in a modal window while the batch runs on a worker. The free
 * function at the end builds the batch and gives it an opener that creates the window. Once shown,
 * the window starts the batch through its BackgroundRunner, and the batch reports back through the
 * TaxCheckView methods, which move each update to the window's thread. A failure is stored in
 * m_failure and raised again by runModal after the window has closed.
 */
#include "taxcheck/gui/consulta_cliente_sefaz_form.h"

#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace zenta {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// The reset calls have to enclose the change, so that attached views drop their old row indexes.
void TaxCheckLinesModel::clear() {
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

// Copies the texts into the model's own strings, so painting never reads the batch's RowSet, which
// the worker goes on filling. MOTIVO is not taken over, so the grid does not show it.
void TaxCheckLinesModel::append(const RowSet& lines, int row) {
    const int at = static_cast<int>(m_lines.size());
    // First and last are the same index because one row is added: with three lines present, the
    // new one is row 3.
    beginInsertRows({}, at, at);
    m_lines.push_back(
        {qt(lines.value(row, "PEDIDO").toString()), qt(lines.value(row, "CLIENTE").toString()),
         qt(lines.value(row, "SITUACAO").toString()), qt(lines.value(row, "BLOQUEADO").toString()),
         qt(lines.value(row, "COR").toString())});
    endInsertRows();
}

// Returns 0 under a valid parent, as Qt expects of a flat table whose cells have no children.
int TaxCheckLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int TaxCheckLinesModel::columnCount(const QModelIndex& parent) const {
    // Four columns for five stored texts: the colour is used only for the foreground.
    return parent.isValid() ? 0 : 4;
}

QVariant TaxCheckLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Line& line = m_lines[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return line.pedido;
        case 1:
            return line.cliente;
        case 2:
            return line.situacao;
        case 3:
            return line.bloqueado;
        default:
            return {};
        }
    }
    // The column is not looked at, so the whole line takes the colour the batch chose.
    if (role == Qt::ForegroundRole) {
        if (line.cor == QLatin1String(tax_check::kGreen))
            return QBrush(Qt::darkGreen);
        if (line.cor == QLatin1String(tax_check::kRed))
            return QBrush(Qt::red);
        return QBrush(Qt::black);
    }
    return {};
}

QVariant TaxCheckLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[] = {"Pedido", "Cliente", "Situação Sefaz", "Bloqueado"};
    // fromUtf8 is needed for the accented caption, and the range test keeps section inside the
    // array.
    return section >= 0 && section < 4 ? QString::fromUtf8(captions[section]) : QVariant();
}

TF_ConsultaClienteSefazMultiSelecao::TF_ConsultaClienteSefazMultiSelecao(TaxCheckBatch& batch,
                                                                         QWidget* parent, Ui* ui)
    : TF_Single_Form5(parent), m_batch(batch) {
    setObjectName("F_ConsultaClienteSefazMultiSelecao");
    setWindowTitle(QStringLiteral("Consulta Cliente Sefaz"));
    // A dialog border: a fixed size, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(620, 420);

    m_label = new QLabel(QStringLiteral("Consultando Pedido..."), this);
    m_label->setObjectName("lblConsulta");
    m_label->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    body()->addWidget(m_label);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName("ProgressBar1");
    // An equal minimum and maximum makes Qt show a busy bar, which lasts until the batch reports
    // its row count.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    body()->addWidget(m_progress);

    m_model = new TaxCheckLinesModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("cxGridConsulta");
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 80);
    m_grid->setColumnWidth(1, 220);
    m_grid->setColumnWidth(2, 200);
    body()->addWidget(m_grid, 1);

    // The runner must exist before the batch is given its Ui, and before any report arrives, since
    // every view method goes through it.
    m_runner = std::make_unique<BackgroundRunner>(this, ui);
    m_batch.setView(this);
    m_batch.setUi(m_runner->ui());
}

TF_ConsultaClienteSefazMultiSelecao::~TF_ConsultaClienteSefazMultiSelecao() {
    // The batch outlives the window, so both links are undone here. The runner, a member, is
    // destroyed only after this body, so its Ui still exists while the batch is handed back its
    // own.
    m_batch.setView(nullptr);
    m_batch.setUi(m_batch.madeWithUi());
}

void TF_ConsultaClienteSefazMultiSelecao::runModal() {
    showModal();
    // The failure happened inside an event handler, and Qt does not support exceptions passing
    // through its event loop. It is therefore raised here, once showModal has returned.
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void TF_ConsultaClienteSefazMultiSelecao::showEvent(QShowEvent* event) {
    TF_Single_Form5::showEvent(event);
    // A window can receive more than one show event; the flag keeps the batch to one run.
    if (m_started)
        return;
    m_started = true;
    // The batch runs once the window is on screen, so that it repaints as the lines come in;
    // the worker keeps the window's events running while each query waits for its answer.
    QTimer::singleShot(0, this, [this] {
        try {
            // Clears an earlier stop request so that it cannot end this run at its first order.
            m_runner->cancelFlag().clear();
            m_runner->run("Consultando os clientes na Sefaz...",
                          [this](Ui&) { m_batch.consultarDadosSefaz(); });
            if (m_batch.cancelled())
                m_runner->ui().information(m_label->text().toStdString(),
                                           windowTitle().toStdString());
        } catch (...) {
            m_failure = std::current_exception();
            // Closing ends showModal, which lets runModal raise the stored failure. After a normal
            // or stopped run this code leaves the window open for the lines to be read.
            close();
        }
    });
}

// The batch reports from the worker: each report is carried to the window's thread, the batch
// waiting for it, so that the lines it hands over are not changed while the window reads them.
void TF_ConsultaClienteSefazMultiSelecao::setLabel(const std::string& text) {
    m_runner->onWindowThread([&] { m_label->setText(qt(text)); });
}

void TF_ConsultaClienteSefazMultiSelecao::setProgressMaximum(int maximum) {
    // Capturing by reference is sound only because the worker waits for the call to finish. This
    // also ends the busy state: 12 rows give a range from 0 to 12.
    m_runner->onWindowThread([&] { m_progress->setRange(0, maximum); });
}

void TF_ConsultaClienteSefazMultiSelecao::setProgressPosition(int position) {
    m_runner->onWindowThread([&] { m_progress->setValue(position); });
}

void TF_ConsultaClienteSefazMultiSelecao::linesCleared() {
    m_runner->onWindowThread([&] { m_model->clear(); });
}

void TF_ConsultaClienteSefazMultiSelecao::lineAdded(const RowSet& lines, int row) {
    m_runner->onWindowThread([&] {
        m_model->append(lines, row);
        // Has to follow the append, otherwise the newest line would remain out of sight.
        m_grid->scrollToBottom();
    });
}

void gerenciaConsultaClienteSefaz(QWidget* owner, const Services& services, RowSet& pending) {
    TaxCheckBatch batch(services, pending, TaxCheckOptions::from(services.settings));
    try {
        // The window lives inside the opener, so its destructor has detached it before the batch
        // tests for a stop. A failure raised by runModal passes through here unchanged unless it
        // is an OperationCancelled.
        batch.gerenciaConsultaClienteSefaz([owner, &services](TaxCheckBatch& running) {
            TF_ConsultaClienteSefazMultiSelecao window(running, owner, &services.ui);
            window.runModal();
        });
    } catch (const OperationCancelled&) {
        // Said in the window and its message: the export after the check stops quietly.
        throw SilentCancel();
    }
}

} // namespace zenta
