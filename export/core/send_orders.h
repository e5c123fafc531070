#pragma once
// "Enviar" of a Ravex 2.0 console: the ticked pending orders go to Ravex through the
// trip-monitoring form in batch mode, which sends them with everything they refer to and shows
// its log; the console then searches again.

#include "export/core/export_console.h"

#include <functional>
#include <memory>

namespace zenta {

// The trip-monitoring form as the console drives it in batch mode (its manifest header and
// operations panel hidden). The window shows it; the command line writes its log lines.
class MonitoringBatch {
public:
    virtual ~MonitoringBatch() = default;
    // vCodigoEmpresa and vSequencialPedido of the form.
    virtual void setPedido(int codigoEmpresa, double sequencialPedido) = 0;
    // Shown, not modal, so that its log paints while it sends.
    virtual void show() = 0;
    // "Envia Pedidos" (btnEnviaPedidosClick); true when the operation did its work.
    virtual bool enviaPedidos() = 0;
    // Hidden and shown again modally, for the user to read the log and close it.
    virtual void showModal() = 0;
};
using CreateMonitoringBatch = std::function<std::unique_ptr<MonitoringBatch>()>;

inline constexpr const char* kSelecionePedido =
    "É necessário selecionar ao menos um pedido. Por favor verifique.";

// Stages the ticked orders of "Pendentes" under key 1; with none, the warning and the progress
// panel hidden. Otherwise SendOrdersToMonitoring. True when the orders went through.
bool enviarPedidosMonitoramento(ExportConsole& console, const CreateMonitoringBatch& create);

// The form for the console's company and the pending list's last row, shown, the send, shown
// modally, released; then "&Localizar". True when the send did its work.
bool SendOrdersToMonitoring(ExportConsole& console, const CreateMonitoringBatch& create);

} // namespace zenta
