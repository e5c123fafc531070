/*
 * Reads and writes a ConsoleList's rows in place, so the model holds no copy and a change of rows
 * has to be bracketed by beginListChange() and endListChange(). A cell leaves the model in one
 * form per role: formatted text for display and filtering, a typed value for sorting, the stored
 * text for editing. The proxy reorders and hides rows without touching the list. The grid maps the
 * proxy's rows back to stored indexes and takes raw values from the list itself.
 */
#include "console/gui/order_list_view.h"

#include "console/core/display_format.h"

#include <QBrush>
#include <QDateTime>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace zenta {

namespace {

// Integers and floats both become double, so a column holding both still compares as numbers. Null
// becomes an invalid variant, which the proxy's default comparison places after real values in
// ascending order.
QVariant nativeVariant(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Integer:
    case Value::Kind::Float:
        return value.toDouble();
    case Value::Kind::Timestamp: {
        const DateTime dt = *value.toDateTime();
        return QDateTime(QDate(dt.year(), dt.month(), dt.day()),
                         QTime(dt.hour(), dt.minute(), dt.second()));
    }
    case Value::Kind::Boolean:
        return value.toInt() != 0;
    case Value::Kind::Binary:
        // This constructor copies the bytes, so the variant does not depend on the row staying in
        // memory.
        return QByteArray(reinterpret_cast<const char*>(value.bytes()->data()),
                          static_cast<qsizetype>(value.bytes()->size()));
    case Value::Kind::Text:
        break;
    }
    return QString::fromStdString(value.toString());
}

} // namespace

OrderListModel::OrderListModel(ConsoleList& list, OrderPage page, RegionalSettings regional,
                               QObject* parent)
    : OrderListModel(list, listColumns(page), std::move(regional), parent) {
    // Set in the body because a delegating constructor cannot initialise members itself. Having a
    // page is what turns on the row colours in data().
    m_page = page;
}

OrderListModel::OrderListModel(ConsoleList& list, std::vector<ColumnInfo> columns,
                               RegionalSettings regional, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_regional(std::move(regional)),
      m_columns(std::move(columns)) {
    // Without a tick field m_tickColumn stays -1, which no valid index's column equals, so the
    // comparisons elsewhere need no separate check.
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field == RowSet::kTick)
            m_tickColumn = static_cast<int>(c);
}

int OrderListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.rows().rowCount();
}

int OrderListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

const ColumnInfo& OrderListModel::columnInfo(int column) const {
    // A negative column becomes a huge size_t here, so at() throws instead of reading outside the
    // vector.
    return m_columns.at(static_cast<std::size_t>(column));
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    // Views also ask for fonts, icons and size hints; those roles leave here before any row or
    // field is looked up.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::EditRole:
    case Qt::CheckStateRole:
    case Qt::ForegroundRole:
    case Qt::TextAlignmentRole:
    case kNativeValueRole:
        break;
    default:
        return {};
    }
    // The row is checked against the list's present count, since the rows live outside the model
    // and an index may be older than they are.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RowSet& rows = m_list.rows();
    const ColumnInfo& column = columnInfo(index.column());
    // Sorting and filtering ask for every cell: the column is looked up once per call.
    const int field = rows.fieldIndex(column.field);
    // A column whose field the row set lacks shows as an empty cell, not as an error.
    if (field < 0)
        return {};
    const Value& value = rows.row(index.row())[static_cast<std::size_t>(field)];
    // The tick cell has no text in any role, so no 0 or 1 appears beside the box. Its sort value
    // is a double like other numbers: ascending order puts unticked (0) before ticked (1).
    if (index.column() == m_tickColumn) {
        if (role == Qt::CheckStateRole)
            return value.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == kNativeValueRole)
            return static_cast<double>(value.toInt());
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString text = QString::fromStdString(displayText(value, column, m_regional));
        // A file is shown by its name; where it lies is in the tooltip.
        if (role == Qt::DisplayRole && column.field == "NOME_ARQUIVO")
            return text.mid(std::max(text.lastIndexOf('/'), text.lastIndexOf('\\')) + 1);
        return text;
    }
    // The editor gets the stored text, without the regional display format.
    case Qt::EditRole:
        return QString::fromStdString(value.toString());
    case kNativeValueRole:
        return nativeVariant(value);
    case Qt::ForegroundRole:
        // The test of m_page comes first because dereferencing an empty optional is undefined.
        return m_page && rowColour(*m_page, rows, index.row()) == FontColour::Red
                   ? QBrush(Qt::red)
                   : QBrush(Qt::black);
    case Qt::TextAlignmentRole:
        return value.isNumber() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool OrderListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Everything but a tick is refused, so an editor opened on an editable cell cannot write its
    // text back.
    if (!index.isValid() || index.column() != m_tickColumn || role != Qt::CheckStateRole)
        return false;
    // A tick goes to the in-memory row at once and never to the database.
    const bool ticked = value.toInt() == Qt::Checked;
    // The index is the model's own, so its row is a stored row; the proxy maps its indexes before
    // passing a change on.
    m_list.rows().setTicked(index.row(), ticked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(columnInfo(section).caption);
}

Qt::ItemFlags OrderListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == m_tickColumn)
        f |= Qt::ItemIsUserCheckable;
    // The long texts open read-only in their pop-up.
    if (columnInfo(index.column()).field == "INCONSISTENCIAS")
        f |= Qt::ItemIsEditable;
    return f;
}

void OrderListModel::ticksChanged() {
    // With no tick column or no rows, the corner indexes below would be invalid (row or column
    // -1).
    if (m_tickColumn < 0 || rowCount() == 0)
        return;
    emit dataChanged(index(0, m_tickColumn), index(rowCount() - 1, m_tickColumn),
                     {Qt::CheckStateRole});
}

OrderListProxy::OrderListProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    // Sorting by display text would put "10" before "9"; the native doubles compare as 9 < 10.
    setSortRole(OrderListModel::kNativeValueRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void OrderListProxy::setFilterText(const QString& text) {
    // A filter of spaces alone trims to empty and so accepts every row.
    m_filter = text.trimmed();
    invalidateFilter();
}

bool OrderListProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_filter.isEmpty())
        return true;
    // The cast is unchecked: the source model must be an OrderListModel before a filter text is
    // set.
    const auto* model = static_cast<const OrderListModel*>(sourceModel());
    for (int c = 0; c < model->columnCount(); ++c) {
        if (c == model->tickColumn())
            continue;
        // data() defaults to the display role, so the match is on the text as shown: a file column
        // matches on the file's name but not on its folder.
        const QString text = model->index(sourceRow, c, sourceParent).data().toString();
        if (text.contains(m_filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Walks visual positions and converts each to the model's column, so columns the user has dragged
// come out in their new order.
std::vector<ColumnInfo> OrderListGrid::visibleColumns() const {
    std::vector<ColumnInfo> columns;
    const QHeaderView* header = m_view.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.push_back(m_model.columnInfo(logical));
    }
    return columns;
}

int OrderListGrid::displayRowCount() const { return m_proxy.rowCount(); }

Value OrderListGrid::displayValue(int displayRow, const ColumnInfo& column) const {
    // Any column would do for the mapping, as just the row is used. displayRow must be below
    // displayRowCount(), or the mapping yields row -1.
    const int row = m_proxy.mapToSource(m_proxy.index(displayRow, 0)).row();
    return m_model.list().rows().value(row, column.field);
}

// If the proxy shows stored rows 4, 0 and 2 in that order, the result is {4, 0, 2}. It is a
// snapshot: a later sort or filter does not update it.
std::vector<int> OrderListGrid::displayedRows() const {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(m_proxy.rowCount()));
    for (int r = 0; r < m_proxy.rowCount(); ++r)
        rows.push_back(m_proxy.mapToSource(m_proxy.index(r, 0)).row());
    return rows;
}

} // namespace zenta
