#pragma once
// The export run of the ticked pending orders, the re-export of ticked sent orders, and the
// integration states they record.

#include "export/core/export_console.h"
#include "export/core/records.h"
#include "export/core/visilog_workbook.h"

#include <string>
#include <vector>

namespace zenta {

// "&Gerar" on "Pendentes": confirmation, the layout's files, one state row per order written.
void geraArquivosRoteirizacao(ExportConsole& console,
                              const WorkbookFactory& workbooks = defaultWorkbookFactory());
// "&Gerar" on "Enviados": the same files again for the ticked sent orders.
void geraArquivosEnviados(ExportConsole& console,
                          const WorkbookFactory& workbooks = defaultWorkbookFactory());

// One ZENTA_VEN.PEDIDO_INTEGRACAO row per record (updated when the order has one), then the
// console's lists are searched again, also when a row fails.
void gravaPedidoIntegracao(ExportConsole& console, const std::vector<PedidoIntegrado>& records,
                           const std::string& nomeArquivo);
// One ZENTA_VEN.CLIENTE_INTEGRACAO row per customer record.
void gravaClienteIntegracao(ExportConsole& console, const std::vector<ClienteIntegrado>& records,
                            const std::string& nomeArquivo);

} // namespace zenta
