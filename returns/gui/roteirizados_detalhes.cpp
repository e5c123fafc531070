#include "returns/gui/roteirizados_detalhes.h"

#include "host/gui/error_handler.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace zenta {

namespace {

constexpr int kTickColumn = 1;

QString cellText(const Value& value, const ColumnInfo& column) {
    if (value.kind() == Value::Kind::Timestamp && !column.displayFormat.empty())
        return QString::fromStdString(value.toDateTime()->format(column.displayFormat));
    if (value.isNumber() && column.displayFormat == ",0.00")
        return QString::number(value.toDouble(), 'f', 2);
    return QString::fromStdString(value.toString());
}

void fillOrders(QTableWidget* table, const RowSet& orders, const std::vector<int>& rows,
                const std::vector<ColumnInfo>& columns) {
    table->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t o = 0; o < rows.size(); ++o)
        for (std::size_t c = 0; c < columns.size(); ++c)
            table->setItem(static_cast<int>(o), static_cast<int>(c),
                           new QTableWidgetItem(
                               cellText(orders.value(rows[o], columns[c].field), columns[c])));
}

QStringList captions(const std::vector<ColumnInfo>& columns) {
    QStringList list;
    for (const auto& column : columns)
        list << QString::fromStdString(column.caption);
    return list;
}

} // namespace

TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(Database& db, Ui& ui, QWidget* parent)
    : TF_Single_Form5(parent), m_detalhes(db, ui) {
    setObjectName("F_RoteirizadosDetalhes");
    setWindowTitle(QStringLiteral("Pedidos Detalhes"));
    resize(1000, 600);

    m_retorno = new QLabel(QStringLiteral("Retorno: "), this);
    m_retorno->setObjectName("lblRetorno");
    body()->addWidget(m_retorno);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("cxGridPedidos");
    m_tree->setSortingEnabled(false);
    m_tree->setRootIsDecorated(true);
    m_tree->setHeaderLabels(captions(returns::RoteirizadosDetalhes::colunasRomaneios(true, true)));
    connect(m_tree, &QTreeWidget::itemChanged, this,
            guarded([this](QTreeWidgetItem* item, int column) { tickChanged(item, column); }));
    body()->addWidget(m_tree, 1);

    auto* buttons = new QHBoxLayout();
    m_todos = new QPushButton(QStringLiteral("Selecionar Todos"), this);
    m_todos->setObjectName("b_SelecionarTodos");
    m_nenhum = new QPushButton(QStringLiteral("Desmarcar Todos"), this);
    m_nenhum->setObjectName("b_DesmarcarTodos");
    m_inverter = new QPushButton(QStringLiteral("Inverter Seleção"), this);
    m_inverter->setObjectName("b_InverterSelecao");
    connect(m_todos, &QPushButton::clicked, this,
            [this] { runGuarded([this] { b_SelecionarTodosClick(); }); });
    connect(m_nenhum, &QPushButton::clicked, this,
            [this] { runGuarded([this] { b_DesmarcarTodosClick(); }); });
    connect(m_inverter, &QPushButton::clicked, this,
            [this] { runGuarded([this] { b_InverterSelecaoClick(); }); });
    buttons->addWidget(m_todos);
    buttons->addWidget(m_nenhum);
    buttons->addWidget(m_inverter);
    buttons->addStretch(1);
    body()->addLayout(buttons);
}

void TF_RoteirizadosDetalhes::abre(double idRetorno, const returns::ReturnParameters& parameters) {
    m_detalhes.abre(idRetorno, parameters);
    m_retorno->setText(QStringLiteral("Retorno: ") +
                       QString::fromStdString(formatNumber(idRetorno)));
    const auto columns = returns::RoteirizadosDetalhes::colunasRomaneios(
        m_detalhes.mostraIdRavex(), m_detalhes.mostraCrossDocking());
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_tree->setColumnHidden(static_cast<int>(c), !columns[c].visible);
    m_todos->setVisible(m_detalhes.mostraCrossDocking());
    m_nenhum->setVisible(m_detalhes.mostraCrossDocking());
    m_inverter->setVisible(m_detalhes.mostraCrossDocking());
    preenche();
}

void TF_RoteirizadosDetalhes::mostra(double idRetorno,
                                     const returns::ReturnParameters& parameters) {
    abre(idRetorno, parameters);
    showMaximized();
    showModal();
}

void TF_RoteirizadosDetalhes::preenche() {
    m_filling = true;
    m_tree->clear();
    const RowSet& manifests = m_detalhes.romaneios();
    const auto manifestColumns = returns::RoteirizadosDetalhes::colunasRomaneios(
        m_detalhes.mostraIdRavex(), m_detalhes.mostraCrossDocking());
    const auto orderColumns =
        returns::RoteirizadosDetalhes::colunasPedidos(m_detalhes.mostraIdRavex());
    for (int r = 0; r < manifests.rowCount(); ++r) {
        auto* item = new QTreeWidgetItem(m_tree);
        for (std::size_t c = 0; c < manifestColumns.size(); ++c) {
            const int column = static_cast<int>(c);
            if (column == kTickColumn)
                continue;
            item->setText(column, cellText(manifests.value(r, manifestColumns[c].field),
                                           manifestColumns[c]));
        }
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(kTickColumn, manifests.value(r, "CROSS_DOCKING").toInt(0) != 0
                                             ? Qt::Checked
                                             : Qt::Unchecked);

        // The manifest's orders as a list of their own under it.
        const std::vector<int> orders =
            m_detalhes.pedidosDoRomaneio(manifests.value(r, "SEQUENCIAL_ROMANEIO"));
        auto* child = new QTreeWidgetItem(item);
        child->setFirstColumnSpanned(true);
        child->setFlags(Qt::ItemIsEnabled);
        auto* table = new QTableWidget(static_cast<int>(orders.size()),
                                       static_cast<int>(orderColumns.size()), m_tree);
        table->setObjectName(QStringLiteral("cxGridPedidosDBTableView_%1").arg(r));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSortingEnabled(false);
        table->setHorizontalHeaderLabels(captions(orderColumns));
        fillOrders(table, m_detalhes.pedidos(), orders, orderColumns);
        for (std::size_t c = 0; c < orderColumns.size(); ++c)
            table->setColumnHidden(static_cast<int>(c), !orderColumns[c].visible);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setMinimumHeight(table->horizontalHeader()->height() +
                                table->verticalHeader()->length() + 4);
        m_tree->setItemWidget(child, 0, table);
    }
    m_tree->expandAll();
    for (int c = 0; c < m_tree->columnCount(); ++c)
        m_tree->resizeColumnToContents(c);
    m_filling = false;
}

void TF_RoteirizadosDetalhes::atualiza() {
    // Ticks and orders change in place: the manifests stay the same rows.
    m_filling = true;
    const RowSet& manifests = m_detalhes.romaneios();
    const auto orderColumns =
        returns::RoteirizadosDetalhes::colunasPedidos(m_detalhes.mostraIdRavex());
    for (int r = 0; r < manifests.rowCount() && r < m_tree->topLevelItemCount(); ++r) {
        m_tree->topLevelItem(r)->setCheckState(
            kTickColumn,
            manifests.value(r, "CROSS_DOCKING").toInt(0) != 0 ? Qt::Checked : Qt::Unchecked);
        if (QTableWidget* table = pedidosDoRomaneio(r))
            fillOrders(table, m_detalhes.pedidos(),
                       m_detalhes.pedidosDoRomaneio(manifests.value(r, "SEQUENCIAL_ROMANEIO")),
                       orderColumns);
    }
    m_tree->expandAll();
    m_filling = false;
}

QTableWidget* TF_RoteirizadosDetalhes::pedidosDoRomaneio(int manifestRow) const {
    QTreeWidgetItem* item = m_tree->topLevelItem(manifestRow);
    if (!item || item->childCount() == 0)
        return nullptr;
    return qobject_cast<QTableWidget*>(m_tree->itemWidget(item->child(0), 0));
}

std::vector<int> TF_RoteirizadosDetalhes::manifestosExibidos() const {
    std::vector<int> rows;
    for (int r = 0; r < m_tree->topLevelItemCount(); ++r)
        if (!m_tree->topLevelItem(r)->isHidden())
            rows.push_back(r);
    return rows;
}

void TF_RoteirizadosDetalhes::tickChanged(QTreeWidgetItem* item, int column) {
    if (m_filling || column != kTickColumn || item->parent())
        return;
    const int row = m_tree->indexOfTopLevelItem(item);
    m_detalhes.crossDockingAlterado(row, item->checkState(kTickColumn) == Qt::Checked);
    atualiza();
}

void TF_RoteirizadosDetalhes::b_SelecionarTodosClick() {
    m_tree->expandAll();
    m_detalhes.selectAll(manifestosExibidos());
    atualiza();
}

void TF_RoteirizadosDetalhes::b_DesmarcarTodosClick() {
    m_tree->expandAll();
    m_detalhes.clearAll(manifestosExibidos());
    atualiza();
}

void TF_RoteirizadosDetalhes::b_InverterSelecaoClick() {
    m_tree->expandAll();
    m_detalhes.invertSelection(manifestosExibidos());
    atualiza();
}

} // namespace zenta
