#pragma once
// Wires the console window's "&Gerar" button to the generate dispatch.

namespace zenta {

class TF_IntegracaoPedidosRoteirizacao;

// From now on "&Gerar" runs generateOrSend for the page the window shows, with the window's
// progress panel, message boxes and search.
void conectaGerar(TF_IntegracaoPedidosRoteirizacao& console);

} // namespace zenta
