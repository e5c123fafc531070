#pragma once
// In-memory lists: a statement's rows copied into memory with a tick column, and the view of a
// list as the user sees it (visible columns in their order, rows in display order), which
// exports and prints read.

#include "host/core/database.h"

#include <string>
#include <vector>

namespace zenta {

struct ColumnInfo {
    std::string field;   // column name in the rows ("SEQUENCIAL_PEDIDO")
    std::string caption; // header text shown to the user
    bool visible = true;
    std::string displayFormat; // e.g. "dd/mm/yyyy", ",0.00" (the view's concern)
    int width = 0;             // in characters; 0 lets the view decide
};

class RowSet {
public:
    static constexpr const char* kTick = "SELECIONADO";

    RowSet() = default;
    // Copies every row and column of a result, plus the tick column (0) when it is missing.
    static RowSet fromResult(const Result& result);

    const std::vector<std::string>& fields() const { return m_fields; }
    int fieldIndex(std::string_view field) const; // -1 when absent (case-insensitive)
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }

    const Value& value(int row, std::string_view field) const;
    void setValue(int row, std::string_view field, Value value);
    const std::vector<Value>& row(int index) const {
        return m_rows[static_cast<std::size_t>(index)];
    }

    bool ticked(int row) const;
    void setTicked(int row, bool ticked);
    std::vector<int> tickedRows() const;

    void addField(std::string field);
    void appendRow(std::vector<Value> values);
    void clear() { m_rows.clear(); }

private:
    std::vector<std::string> m_fields;
    std::vector<std::vector<Value>> m_rows;
};

// A list as the user sees it: what a spreadsheet export or a print takes.
class GridView {
public:
    virtual ~GridView() = default;
    // Visible columns in their current order.
    virtual std::vector<ColumnInfo> visibleColumns() const = 0;
    // Rows in the current sort and grouping, every row (not only the selected ones).
    virtual int displayRowCount() const = 0;
    // The cell's native value (number, date, text), not its display text.
    virtual Value displayValue(int displayRow, const ColumnInfo& column) const = 0;
};

// A GridView over a RowSet in its stored order, with the given columns; the desktop's views
// take order and visibility from the on-screen list instead.
class RowSetView : public GridView {
public:
    RowSetView(const RowSet& rows, std::vector<ColumnInfo> columns, std::vector<int> order = {});
    std::vector<ColumnInfo> visibleColumns() const override;
    int displayRowCount() const override;
    Value displayValue(int displayRow, const ColumnInfo& column) const override;

private:
    const RowSet& m_rows;
    std::vector<ColumnInfo> m_columns;
    std::vector<int> m_order; // display row -> stored row; empty means stored order
};

} // namespace zenta
