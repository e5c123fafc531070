#pragma once
// The lines of the route planners' text files, built from one statement row or one record.
// Every function returns UTF-8 text without the line end; the file writer encodes and ends it.

#include "export/core/records.h"
#include "host/core/database.h"
#include "host/core/settings.h"

#include <map>
#include <string>
#include <string_view>

namespace zenta {

// One row of a remittance statement as the layouts read it: a column's value as text, ""
// for null, and as a number.
class RowText {
public:
    virtual ~RowText() = default;
    virtual Value value(std::string_view column) const = 0;
    std::string text(std::string_view column) const { return value(column).toString(); }
};

// A row of a statement's result.
class ResultRow : public RowText {
public:
    ResultRow(const Result& result, int row) : m_result(result), m_row(row) {}
    Value value(std::string_view column) const override { return m_result.value(m_row, column); }

private:
    const Result& m_result;
    int m_row;
};

// A row given column by column (tests, callers that assemble a row themselves).
class ValueRow : public RowText {
public:
    ValueRow(std::initializer_list<std::pair<const std::string, Value>> values)
        : m_values(values) {}
    Value value(std::string_view column) const override;

private:
    std::map<std::string, Value, std::less<>> m_values;
};

namespace linha {

// REMESSA_CLIENTE, 237 characters; the Roadnet set writes coordinates with a decimal comma.
std::string remessaCliente(const RowText& row, bool roadnet);
// REMESSA_PRODUTO of the fixed-width set, 153 characters.
std::string remessaProduto(const RowText& row);
// REMESSA_PEDIDO: the 118-character order part, then one 68-character part per item.
std::string remessaPedidoParte(const RowText& order);
std::string remessaPedidoItem(const RowText& item);
// REMESSA_VEICULO, 71 characters.
std::string remessaVeiculo(const RowText& row);

// Roadnet Pedido and Produto lines (semicolon-separated, nothing escaped) and the Roadnet
// REMESSA_PRODUTO line of the initial load (every value followed by ";").
std::string pedidoRoadnet(const RowText& order, const RegionalSettings& regional);
std::string produtoRoadnet(const RowText& item, int lineNumber, const RegionalSettings& regional);
std::string remessaProdutoRoadnet(const RowText& row);

// Generic routing set: PED (63 characters) and CLI (225 characters) lines.
std::string ped(const TPedidoRoteirizador& order);
std::string cli(const TClienteRoteirizador& customer);

} // namespace linha
} // namespace zenta
