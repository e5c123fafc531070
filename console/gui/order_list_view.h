#pragma once
// The console's lists on screen: a table model over a list's rows (visible columns, tick,
// display formats, colours), the sort and filter proxy, and the view as exports and prints
// read it.

#include "console/core/routing_console.h"
#include "host/core/settings.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <optional>

class QTableView;

namespace zenta {

class OrderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    OrderListModel(ConsoleList& list, OrderPage page, RegionalSettings regional,
                   QObject* parent = nullptr);
    // Any other list of the console, with its own columns; its rows are all drawn in black.
    OrderListModel(ConsoleList& list, std::vector<ColumnInfo> columns, RegionalSettings regional,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const ColumnInfo& columnInfo(int column) const;
    int tickColumn() const { return m_tickColumn; } // -1 without a tick column
    const ConsoleList& list() const { return m_list; }

    void beginListChange() { beginResetModel(); }
    void endListChange() { endResetModel(); }
    // After ticks changed outside the model.
    void ticksChanged();

    static constexpr int kNativeValueRole = Qt::UserRole + 1;

private:
    ConsoleList& m_list;
    std::optional<OrderPage> m_page;
    RegionalSettings m_regional;
    std::vector<ColumnInfo> m_columns;
    int m_tickColumn = -1;
};

// Sorts by native values; the user's filter text matches any visible column but the tick.
class OrderListProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit OrderListProxy(QObject* parent = nullptr);
    void setFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_filter;
};

// A list as the user sees it: visible columns in the header's order, rows in the proxy's order.
class OrderListGrid : public GridView {
public:
    OrderListGrid(const QTableView& view, const OrderListProxy& proxy, const OrderListModel& model)
        : m_view(view), m_proxy(proxy), m_model(model) {}
    std::vector<ColumnInfo> visibleColumns() const override;
    int displayRowCount() const override;
    Value displayValue(int displayRow, const ColumnInfo& column) const override;
    // Stored row indexes in display order.
    std::vector<int> displayedRows() const;

private:
    const QTableView& m_view;
    const OrderListProxy& m_proxy;
    const OrderListModel& m_model;
};

} // namespace zenta
