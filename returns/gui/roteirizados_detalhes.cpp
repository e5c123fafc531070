/*
 * Shows one imported route return as a tree, with a top-level row for each load manifest and a
 * table of its orders in a child row beneath. abre loads the data object, adapts columns and
 * buttons to what it reports, then has preenche build the tree; mostra does the same and shows the
 * window modally. A tick or bulk button changes the data object first, and atualiza then copies
 * its state back into the existing rows. Two things hold this together: a top-level row's position
 * is the manifest's row number, and m_filling keeps the code's own writes from being taken for
 * clicks.
 */
#include "returns/gui/roteirizados_detalhes.h"

#include "console/core/display_format.h"
#include "host/gui/error_handler.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>

namespace zenta {

namespace {

// Position of the cross-docking tick in the list from colunasRomaneios; if that list is reordered,
// this index must follow, since preenche leaves the column without text and tickChanged reacts to
// it alone.
constexpr int kTickColumn = 1;

QString cellText(const Value& value, const ColumnInfo& column, const RegionalSettings& regional) {
    return QString::fromStdString(displayText(value, column, regional));
}

// Numbers read from the right, as in the console's lists.
Qt::Alignment cellAlignment(const Value& value) {
    return Qt::AlignVCenter | (value.isNumber() ? Qt::AlignRight : Qt::AlignLeft);
}

void fillOrders(QTableWidget* table, const RowSet& orders, const std::vector<int>& rows,
                const std::vector<ColumnInfo>& columns, const RegionalSettings& regional) {
    table->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t o = 0; o < rows.size(); ++o)
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Value& value = orders.value(rows[o], columns[c].field);
            auto* item = new QTableWidgetItem(cellText(value, columns[c], regional));
            item->setTextAlignment(cellAlignment(value));
            table->setItem(static_cast<int>(o), static_cast<int>(c), item);
        }
}

// The customer's name takes the width left over; the other columns their content's.
void sizeOrderColumns(QTableWidget* table, const std::vector<ColumnInfo>& columns) {
    // The last section must not stretch by itself, or it would compete with RAZAO_SOCIAL for the
    // spare width.
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    for (std::size_t c = 0; c < columns.size(); ++c)
        header->setSectionResizeMode(static_cast<int>(c), columns[c].field == "RAZAO_SOCIAL"
                                                              ? QHeaderView::Stretch
                                                              : QHeaderView::ResizeToContents);
}

QStringList captions(const std::vector<ColumnInfo>& columns) {
    QStringList list;
    for (const auto& column : columns)
        list << QString::fromStdString(column.caption);
    return list;
}

} // namespace

TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(Database& db, Ui& ui, QWidget* parent,
                                                 RegionalSettings regional)
    : TF_Single_Form5(parent), m_detalhes(db, ui), m_regional(std::move(regional)) {
    setObjectName("F_RoteirizadosDetalhes");
    setWindowTitle(QStringLiteral("Pedidos Detalhes"));
    resize(1000, 600);

    m_retorno = new QLabel(QStringLiteral("Retorno: "), this);
    m_retorno->setObjectName("lblRetorno");
    body()->addWidget(m_retorno);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("cxGridPedidos");
    // Sorting stays off because row positions serve as manifest row numbers in tickChanged,
    // atualiza and manifestosExibidos; a sorted tree would tick the wrong manifest.
    m_tree->setSortingEnabled(false);
    m_tree->setRootIsDecorated(true);
    // Headers are set once, with both optional columns asked for. abre later hides columns by
    // index, so colunasRomaneios must give the same columns in the same order whatever its flags,
    // varying only in `visible`.
    m_tree->setHeaderLabels(captions(returns::RoteirizadosDetalhes::colunasRomaneios(true, true)));
    // itemChanged also fires when code sets a text, colour or tick, not just on a click;
    // tickChanged sorts these out through m_filling.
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
    // Opening comes first: the mostra... flags read below, and the rows preenche reads, belong to
    // the return just opened.
    m_detalhes.abre(idRetorno, parameters);
    m_retorno->setText(QStringLiteral("Retorno: ") +
                       QString::fromStdString(formatNumber(idRetorno)));
    const auto columns = returns::RoteirizadosDetalhes::colunasRomaneios(
        m_detalhes.mostraIdRavex(), m_detalhes.mostraCrossDocking());
    // Every column is set to hidden or shown, not just hidden, because the window is reused and an
    // earlier return may have left a different choice.
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_tree->setColumnHidden(static_cast<int>(c), !columns[c].visible);
    // The bulk buttons act on the cross-docking tick alone, so they appear only together with it.
    m_todos->setVisible(m_detalhes.mostraCrossDocking());
    m_nenhum->setVisible(m_detalhes.mostraCrossDocking());
    m_inverter->setVisible(m_detalhes.mostraCrossDocking());
    preenche();
}

void TF_RoteirizadosDetalhes::mostra(double idRetorno,
                                     const returns::ReturnParameters& parameters) {
    abre(idRetorno, parameters);
    // Maximised and modal from its first show: a window already on screen does not take a
    // modality set afterwards.
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

void TF_RoteirizadosDetalhes::preenche() {
    // Raised before the first change and lowered after the last, since each text, flag and tick
    // set below raises itemChanged and would otherwise reach tickChanged as a person's choice.
    m_filling = true;
    m_tree->clear();
    const RowSet& manifests = m_detalhes.romaneios();
    const auto manifestColumns = returns::RoteirizadosDetalhes::colunasRomaneios(
        m_detalhes.mostraIdRavex(), m_detalhes.mostraCrossDocking());
    const auto orderColumns =
        returns::RoteirizadosDetalhes::colunasPedidos(m_detalhes.mostraIdRavex());
    // One top-level item per manifest, in data order and with none skipped; this is what makes
    // tree position and manifest row number the same.
    for (int r = 0; r < manifests.rowCount(); ++r) {
        auto* item = new QTreeWidgetItem(m_tree);
        for (std::size_t c = 0; c < manifestColumns.size(); ++c) {
            const int column = static_cast<int>(c);
            // The tick column shows a check box only; its value is set through setCheckState
            // below.
            if (column == kTickColumn)
                continue;
            const Value& value = manifests.value(r, manifestColumns[c].field);
            item->setText(column, cellText(value, manifestColumns[c], m_regional));
            item->setTextAlignment(column, cellAlignment(value));
        }
        if (manifests.value(r, "CARREGAMENTO_INICIADO").toInt(0) > 0)
            marcaCarregamentoIniciado(item, static_cast<int>(manifestColumns.size()));
        // The row can be ticked but its texts cannot be edited in place.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(kTickColumn, manifests.value(r, "CROSS_DOCKING").toInt(0) != 0
                                             ? Qt::Checked
                                             : Qt::Unchecked);

        // The manifest's orders as a list of their own under it.
        const std::vector<int> orders =
            m_detalhes.pedidosDoRomaneio(manifests.value(r, "SEQUENCIAL_ROMANEIO"));
        // The child row exists only to carry the table. It spans all columns so that the table
        // gets the full width, and is enabled but neither selectable nor checkable. Spanning works
        // only for an item already in a tree, which holds here because its parent is.
        auto* child = new QTreeWidgetItem(item);
        child->setFirstColumnSpanned(true);
        child->setFlags(Qt::ItemIsEnabled);
        auto* table = new QTableWidget(static_cast<int>(orders.size()),
                                       static_cast<int>(orderColumns.size()), m_tree);
        table->setObjectName(QStringLiteral("cxGridPedidosDBTableView_%1").arg(r));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSortingEnabled(false);
        table->setHorizontalHeaderLabels(captions(orderColumns));
        fillOrders(table, m_detalhes.pedidos(), orders, orderColumns, m_regional);
        for (std::size_t c = 0; c < orderColumns.size(); ++c)
            table->setColumnHidden(static_cast<int>(c), !orderColumns[c].visible);
        // Though hidden, the vertical header still governs the row heights, and its length() is
        // the sum used for the table's height below.
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(20);
        // The table is made tall enough for all its rows, so scrolling is left to the tree.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sizeOrderColumns(table, orderColumns);
        // As tall as its rows: the tree gives a row widget the height the widget asks for.
        table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                              table->verticalHeader()->length() + 2 * table->frameWidth());
        // The tree takes ownership of the table. pedidosDoRomaneio finds it again by this same
        // place, first child and column 0, so both must change together.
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
    // Bounded by both counts, so a tree with fewer rows than the data is not read past its end.
    for (int r = 0; r < manifests.rowCount() && r < m_tree->topLevelItemCount(); ++r) {
        // The tick is taken from the data, not from the click, so a change that the data object
        // did not keep disappears from the screen here.
        m_tree->topLevelItem(r)->setCheckState(
            kTickColumn,
            manifests.value(r, "CROSS_DOCKING").toInt(0) != 0 ? Qt::Checked : Qt::Unchecked);
        // The table is refilled in place, which keeps its column setup and its link to the tree
        // row.
        if (QTableWidget* table = pedidosDoRomaneio(r))
            fillOrders(table, m_detalhes.pedidos(),
                       m_detalhes.pedidosDoRomaneio(manifests.value(r, "SEQUENCIAL_ROMANEIO")),
                       orderColumns, m_regional);
    }
    m_tree->expandAll();
    m_filling = false;
}

// Called only from preenche while m_filling is raised, because every background, tooltip and icon
// set here raises itemChanged.
void TF_RoteirizadosDetalhes::marcaCarregamentoIniciado(QTreeWidgetItem* item, int columns) {
    // The bulk buttons pass such a manifest by without a word: the row says why beforehand.
    const QColor shade(0xFF, 0xE8, 0xB0);
    // All cells get the tooltip, so it appears wherever the pointer rests on the row.
    for (int c = 0; c < columns; ++c) {
        item->setBackground(c, shade);
        item->setToolTip(c, QString::fromUtf8(kCarregamentoIniciadoHint));
    }
    item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
}

// Gives null for a row number outside the tree or a manifest without a child row, so callers must
// test the result.
QTableWidget* TF_RoteirizadosDetalhes::pedidosDoRomaneio(int manifestRow) const {
    QTreeWidgetItem* item = m_tree->topLevelItem(manifestRow);
    if (!item || item->childCount() == 0)
        return nullptr;
    return qobject_cast<QTableWidget*>(m_tree->itemWidget(item->child(0), 0));
}

// Row numbers of the manifests not hidden in the tree; the bulk buttons pass these on, so a hidden
// row is left out of their change.
std::vector<int> TF_RoteirizadosDetalhes::manifestosExibidos() const {
    std::vector<int> rows;
    for (int r = 0; r < m_tree->topLevelItemCount(); ++r)
        if (!m_tree->topLevelItem(r)->isHidden())
            rows.push_back(r);
    return rows;
}

void TF_RoteirizadosDetalhes::tickChanged(QTreeWidgetItem* item, int column) {
    // Three kinds of change are dropped: those made by preenche or atualiza, those in other
    // columns, and those on the child rows, whose index is not a manifest's.
    if (m_filling || column != kTickColumn || item->parent())
        return;
    const int row = m_tree->indexOfTopLevelItem(item);
    m_detalhes.crossDockingAlterado(row, item->checkState(kTickColumn) == Qt::Checked);
    // One tick may alter more than its own row's data, so all ticks and order lists are read
    // again; m_filling stops this from calling tickChanged once more.
    atualiza();
}

// The three bulk actions follow one order: expand, change the data for the displayed manifests,
// then refresh. Without atualiza the data would change while the screen kept the old ticks.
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
