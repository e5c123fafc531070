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

void TaxCheckLinesModel::clear() {
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

void TaxCheckLinesModel::append(const RowSet& lines, int row) {
    const int at = static_cast<int>(m_lines.size());
    beginInsertRows({}, at, at);
    m_lines.push_back(
        {qt(lines.value(row, "PEDIDO").toString()), qt(lines.value(row, "CLIENTE").toString()),
         qt(lines.value(row, "SITUACAO").toString()), qt(lines.value(row, "BLOQUEADO").toString()),
         qt(lines.value(row, "COR").toString())});
    endInsertRows();
}

int TaxCheckLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int TaxCheckLinesModel::columnCount(const QModelIndex& parent) const {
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
    return section >= 0 && section < 4 ? QString::fromUtf8(captions[section]) : QVariant();
}

TF_ConsultaClienteSefazMultiSelecao::TF_ConsultaClienteSefazMultiSelecao(TaxCheckBatch& batch,
                                                                         QWidget* parent)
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

    m_batch.setView(this);
}

TF_ConsultaClienteSefazMultiSelecao::~TF_ConsultaClienteSefazMultiSelecao() {
    m_batch.setView(nullptr);
}

void TF_ConsultaClienteSefazMultiSelecao::runModal() {
    showModal();
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void TF_ConsultaClienteSefazMultiSelecao::showEvent(QShowEvent* event) {
    TF_Single_Form5::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The batch runs once the window is on screen, so that it repaints as the lines come in.
    QTimer::singleShot(0, this, [this] {
        try {
            m_batch.consultarDadosSefaz();
        } catch (...) {
            m_failure = std::current_exception();
            close();
        }
    });
}

void TF_ConsultaClienteSefazMultiSelecao::setLabel(const std::string& text) {
    m_label->setText(qt(text));
}

void TF_ConsultaClienteSefazMultiSelecao::setProgressMaximum(int maximum) {
    m_progress->setRange(0, maximum);
}

void TF_ConsultaClienteSefazMultiSelecao::setProgressPosition(int position) {
    m_progress->setValue(position);
}

void TF_ConsultaClienteSefazMultiSelecao::linesCleared() { m_model->clear(); }

void TF_ConsultaClienteSefazMultiSelecao::lineAdded(const RowSet& lines, int row) {
    m_model->append(lines, row);
    m_grid->scrollToBottom();
}

void gerenciaConsultaClienteSefaz(QWidget* owner, const Services& services, RowSet& pending) {
    TaxCheckBatch batch(services, pending, TaxCheckOptions::from(services.settings));
    batch.gerenciaConsultaClienteSefaz([owner](TaxCheckBatch& running) {
        TF_ConsultaClienteSefazMultiSelecao window(running, owner);
        window.runModal();
    });
}

} // namespace zenta
