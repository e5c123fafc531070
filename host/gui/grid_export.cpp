#include "host/gui/grid_export.h"

namespace zenta {

// Placeholder until the workbook writer lands: the console's export buttons reach this.
void ExportGridToSpreadsheet(const GridView&, Ui& ui) {
    ui.information("Exportação do grid indisponível.");
}

} // namespace zenta
