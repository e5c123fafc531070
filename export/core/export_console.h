#pragma once
// What the export and re-export runs read from the routing console and ask of it: the chosen
// company, its sales-parameters row, the order lists as the user sees them, and the search.

#include "export/core/export_environment.h"
#include "host/core/row_set.h"

#include <string_view>
#include <vector>

namespace zenta {

// An order list as shown: its rows and the stored indexes of the rows the view displays, in
// display order, with every group expanded (rows hidden by the user's filter are absent).
struct OrderListView {
    const RowSet* rows = nullptr; // null while the list is closed
    std::vector<int> displayOrder;
};

class ExportConsole {
public:
    virtual ~ExportConsole() = default;

    virtual ExportEnvironment& environment() = 0;
    // The key of the company selector.
    virtual double codigoEmpresa() const = 0;
    // A column of the open sales-parameters row (Q_Parametros); null when the company has none.
    virtual Value parametro(std::string_view column) const = 0;
    virtual OrderListView pedidosPendentes() const = 0;
    virtual OrderListView pedidosEnviados() const = 0;
    // "&Localizar": refreshes the order list of the page shown.
    virtual void localizar() = 0;
};

} // namespace zenta
