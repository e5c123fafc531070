#pragma once
// The integration states of exported orders and customers (ZENTA_VEN.PEDIDO_INTEGRACAO and
// ZENTA_VEN.CLIENTE_INTEGRACAO), and the company lock under which a run records them. Only a
// database is needed, so that every sender (files, workbooks, web services) records the same way.

#include "host/core/database.h"

#include <functional>
#include <string>
#include <vector>

namespace zenta {

// What the state update records for one exported order.
struct PedidoIntegrado {
    double numeroPedido = 0;        // ZENTA_VEN.PEDIDO.SEQUENCIAL_PEDIDO
    std::string situacaoPedido;     // the order's own status at export time
    std::string situacaoIntegracao; // "E"
};

// What the customer state update records for one exported customer.
struct ClienteIntegrado {
    std::string codigoCliente;
    std::string situacaoIntegracao;
};

// An order number as a record holds it (alignment blanks allowed); throws on anything else.
double numeroPedidoIntegrado(const std::string& text);

// One PEDIDO_INTEGRACAO row per record (updated when the order has one). Runs in the caller's
// unit of work: a run records its states in one transaction, after reserving the company.
void gravaPedidoIntegracao(Database& db, const std::vector<PedidoIntegrado>& records,
                           const std::string& nomeArquivo);
// The state of an order that a web service took as a whole (Ravex 2.0): "E", through the API.
// A row in another state becomes "E" and keeps its order status and file name; an order without
// one gets its row ("F", "E", "API"), and only then a number is drawn. Statement by statement.
void gravaPedidoIntegradoApi(Database& db, double numeroPedido);
// One CLIENTE_INTEGRACAO row per customer record, in the caller's unit of work.
void gravaClienteIntegracao(Database& db, const std::vector<ClienteIntegrado>& records,
                            const std::string& nomeArquivo);

// Holds the export of a company until the caller's transaction ends, so that two runs never
// send or record the same orders at once. Waits for a run that holds it; `aguardando` is
// called once before waiting. Requires an open transaction.
void reservaExportacao(Database& db, double codigoEmpresa,
                       const std::function<void()>& aguardando = {});

// Those of `pedidos` that are no longer pending: another run sent them since they were listed
// (they have a state row and are not a cancellation still to be sent). In the order given.
std::vector<double> pedidosJaEnviados(Database& db, const std::vector<double>& pedidos);

} // namespace zenta
