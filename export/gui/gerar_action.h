#pragma once
// Wires the console window's "&Gerar" button to the generate dispatch.

namespace zenta {

class BackgroundRunner;
class TF_IntegracaoPedidosRoteirizacao;

// From now on "&Gerar" runs generateOrSend for the page the window shows, with the window's
// progress panel, message boxes and search; the files are written on a worker thread under the
// returned runner's panel, which belongs to the console.
BackgroundRunner& conectaGerar(TF_IntegracaoPedidosRoteirizacao& console);

} // namespace zenta
