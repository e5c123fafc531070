/*
 * Keeps a query's rows in memory as a table of values addressed by row number and field name, and
 * presents it through a view. Field names are stored in upper case and fieldIndex resolves them
 * for reading, writing and ticking. Each row holds its values in the order of m_fields, so
 * whatever adds a field or a row must keep the two the same length. RowSetView copies nothing from
 * the rows; it maps display positions to stored ones and reads through.
 */
#include "host/core/row_set.h"

#include "host/core/text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zenta {

RowSet RowSet::fromResult(const Result& result) {
    RowSet set;
    for (int c = 0; c < result.columnCount(); ++c)
        set.m_fields.push_back(upperAscii(result.columnName(c)));
    // A tick column delivered by the statement keeps its own values and position; otherwise one is
    // added last, matching the 0 appended to each row below.
    const bool hasTick = set.fieldIndex(kTick) >= 0;
    if (!hasTick)
        set.m_fields.emplace_back(kTick);
    set.m_rows.reserve(static_cast<std::size_t>(result.rowCount()));
    for (int r = 0; r < result.rowCount(); ++r) {
        std::vector<Value> values;
        values.reserve(set.m_fields.size());
        for (int c = 0; c < result.columnCount(); ++c)
            values.push_back(result.value(r, c));
        if (!hasTick)
            values.emplace_back(0);
        set.m_rows.push_back(std::move(values));
    }
    return set;
}

int RowSet::fieldIndex(std::string_view field) const {
    // Looked up for every value a list's reader takes: the fields are kept in upper case, so
    // only the name asked for needs folding, and its ASCII letters (all a column name has) fold
    // without asking the locale.
    const auto upper = [](char asked) {
        // std::toupper needs a non-negative value, which a plain char from 0x80 up may not be.
        const auto c = static_cast<unsigned char>(asked);
        if (c >= 0x80)
            return static_cast<char>(std::toupper(c));
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : asked;
    };
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::string& name = m_fields[i];
        if (name.size() == field.size() &&
            std::equal(name.begin(), name.end(), field.begin(),
                       [&](char stored, char asked) { return stored == upper(asked); }))
            return static_cast<int>(i);
    }
    return -1;
}

const Value& RowSet::value(int row, std::string_view field) const {
    const int index = fieldIndex(field);
    if (index < 0)
        throw std::out_of_range("campo inexistente na lista: " + std::string(field));
    // at() rejects a bad row with std::out_of_range, a negative one included, since the cast makes
    // it huge. The column needs no check as long as rows match m_fields in length.
    return m_rows.at(static_cast<std::size_t>(row))[static_cast<std::size_t>(index)];
}

void RowSet::setValue(int row, std::string_view field, Value value) {
    const int index = fieldIndex(field);
    if (index < 0)
        throw std::out_of_range("campo inexistente na lista: " + std::string(field));
    m_rows.at(static_cast<std::size_t>(row))[static_cast<std::size_t>(index)] = std::move(value);
}

// Only the value 1 counts as ticked. A set without the tick column answers false, whereas
// setTicked throws on it.
bool RowSet::ticked(int row) const {
    const int tick = fieldIndex(kTick);
    return tick >= 0 &&
           m_rows.at(static_cast<std::size_t>(row))[static_cast<std::size_t>(tick)].toInt() == 1;
}

void RowSet::setTicked(int row, bool ticked) { setValue(row, kTick, Value(ticked ? 1 : 0)); }

// Returns stored row numbers in ascending order, not display positions.
std::vector<int> RowSet::tickedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < rowCount(); ++r)
        if (ticked(r))
            rows.push_back(r);
    return rows;
}

// Existing rows get a default Value so they stay as long as the field list. Duplicates are not
// refused, but fieldIndex finds the first, leaving a second one unreachable by name.
void RowSet::addField(std::string field) {
    m_fields.push_back(upperAscii(field));
    for (auto& row : m_rows)
        row.emplace_back();
}

void RowSet::appendRow(std::vector<Value> values) {
    // Values are matched by position: with three fields, two values gain a default third and a
    // fourth value is dropped.
    values.resize(m_fields.size());
    m_rows.push_back(std::move(values));
}

// The rows are held by reference, so the RowSet must outlive the view; columns and order belong to
// the view.
RowSetView::RowSetView(const RowSet& rows, std::vector<ColumnInfo> columns, std::vector<int> order)
    : m_rows(rows), m_columns(std::move(columns)), m_order(std::move(order)) {}

std::vector<ColumnInfo> RowSetView::visibleColumns() const {
    std::vector<ColumnInfo> visible;
    std::copy_if(m_columns.begin(), m_columns.end(), std::back_inserter(visible),
                 [](const ColumnInfo& c) { return c.visible; });
    return visible;
}

int RowSetView::displayRowCount() const {
    // A non-empty order may list fewer rows than are stored. An empty one means all of them, so it
    // cannot express an empty list.
    return m_order.empty() ? m_rows.rowCount() : static_cast<int>(m_order.size());
}

Value RowSetView::displayValue(int displayRow, const ColumnInfo& column) const {
    // With order {2, 0}, display row 0 reads stored row 2. The order is indexed unchecked:
    // displayRow must be from 0 to displayRowCount() - 1.
    const int stored = m_order.empty() ? displayRow : m_order[static_cast<std::size_t>(displayRow)];
    return m_rows.value(stored, column.field);
}

} // namespace zenta
