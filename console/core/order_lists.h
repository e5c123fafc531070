#pragma once
// The console's four lists: their statements, the columns the user sees, display formats and
// the colour of each row.

#include "host/core/row_set.h"

#include <string>
#include <vector>

namespace zenta {

// The order pages of the console, in their order on the "Pedidos" page.
enum class OrderPage { Pendentes, Inconsistentes, Enviados, Roteirizados };

inline constexpr OrderPage kOrderPages[] = {OrderPage::Pendentes, OrderPage::Inconsistentes,
                                            OrderPage::Enviados, OrderPage::Roteirizados};

// Statement behind a page: Q_Pedidos, Q_PedidosInconsistente, Q_PedidosEnviados, qryRetorno.
// Parameters CODIGO_EMPRESA, DATA_INICIAL and DATA_FINAL.
const std::string& listStatement(OrderPage page);
// The statement's component name, as other windows refer to it ("Q_Pedidos", ...).
const char* listName(OrderPage page);

// Visible columns in their order, with captions and display formats; every other column of the
// statement stays in the rows as a hidden field.
const std::vector<ColumnInfo>& listColumns(OrderPage page);

// Whether the page's list has the tick column the user sets.

enum class FontColour { Black, Red };
// Font colour of a row's cells (not of cells drawn as selected).
FontColour rowColour(OrderPage page, const RowSet& rows, int row);

inline constexpr const char* kPesoFormat = "##,##0.00";
inline constexpr const char* kVolumesFormat = "##,##0";

} // namespace zenta
