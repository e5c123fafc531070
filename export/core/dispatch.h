#pragma once
// "&Gerar" of the console's tool bar: what runs depends on the order page shown.

#include "console/core/order_lists.h"
#include "console/core/routing_layout.h"
#include "export/core/export_run.h"

#include <functional>
#include <string>

namespace zenta {

struct GerarContext {
    OrderPage pagina = OrderPage::Pendentes;  // the order page shown
    std::string legendaGerar = kGerarCaption; // kEnviarCaption for a Ravex 2.0 console
    // The batch tax-registration check of the listed customers, run before an export from
    // "Pendentes"; empty when the console offers none.
    std::function<void()> consultaClienteSefaz;
    // "Enviar": hands the ticked orders to the trip-monitoring form; empty when not available.
    std::function<void()> enviarPedidos;
    // Stops (true) and resumes (false) the pending list's repainting around the action.
    std::function<void(bool)> suspendeListaPendentes;
    // Runs a file run (the export or the re-export), handing it the console it is to read and
    // tell through; empty: in place, on the dispatch's console. The desktop runs it on a worker
    // thread under its run panel, the window keeping its event loop.
    std::function<void(const std::function<void(ExportConsole&)>&)> geraArquivos;
    WorkbookFactory workbooks = defaultWorkbookFactory();
};

// Runs the action of "&Gerar". A silent cancellation of a called operation, or its stop at the
// person's request, ends the action with the progress panel hidden; any other error also hides the
// panel and then reaches the caller (the window's error form), since nothing has told the user
// about it yet.
void generateOrSend(ExportConsole& console, const GerarContext& context);

} // namespace zenta
