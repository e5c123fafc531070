#pragma once
// The export run of the ticked pending orders and the re-export of ticked sent orders.

#include "export/core/export_console.h"
#include "export/core/integration_states.h"
#include "export/core/records.h"
#include "export/core/visilog_workbook.h"

#include <string>
#include <vector>

namespace zenta {

// "&Gerar" on "Pendentes": confirmation, the layout's files, one state row per order written,
// all recorded in one transaction under the company's export lock. Returns whether the run
// searched the lists again (it does once it has recorded states).
bool geraArquivosRoteirizacao(ExportConsole& console,
                              const WorkbookFactory& workbooks = defaultWorkbookFactory());
// "&Gerar" on "Enviados": the same files again for the ticked sent orders.
void geraArquivosEnviados(ExportConsole& console,
                          const WorkbookFactory& workbooks = defaultWorkbookFactory());

} // namespace zenta
