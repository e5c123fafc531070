#pragma once
// The remittance statements of the console, translated to the host database's dialect. Number
// texts go through ZENTA.TO_CHAR_NUMERO, the host's TO_CHAR for the "FM9...D00" pictures with
// its decimal comma, so that they read the same whatever the server's locale.

#include <string>

namespace zenta::sql {

// Customers of the staged orders (key 1); bind CODIGO_EMPRESA.
const std::string& qryRemessaCliente();
// Customers billed in a period (initial load); binds DATA_FATURAMENTO_INICIAL,
// DATA_FATURAMENTO_FINAL and CODIGO_EMPRESA.
const std::string& Q_CargaIinicialCliente();
// Products of the staged orders (key 1); bind CODIGO_EMPRESA.
const std::string& qryRemessaProduto();
// Products of the staged families (key 3) and groups (key 4); no bind.
const std::string& qryCargaInicialProduto();
// The staged orders (key 1), one row each; bind CODIGO_EMPRESA.
const std::string& qryRemessaPedido();
// Items of one order; bind CODIGO_EMPRESA and SEQUENCIAL_PEDIDO.
const std::string& qryRemessaItensPedido();
// Items of every staged order (key 1), by order, each order's as qryRemessaItensPedido gives
// them; bind CODIGO_EMPRESA.
const std::string& qryRemessaItensPedidos();
// The staged vehicles (key 2); no bind.
const std::string& qryRemessaVeiculo();

// Integration states.
// The states of many orders at once: binds PEDIDOS, SITUACOES_PEDIDO and SITUACOES_INTEGRACAO
// (arrays, one element per record, in record order), NOME_ARQUIVO and SEQUENCIA (the sequence
// of ID_PEDIDO_INTEGRACAO). Updates the orders' rows, inserts the missing ones.
extern const char* const kGravaPedidosIntegracao;
extern const char* const kInserePedidoIntegracao;
// The order's integration state (SITUACAO_INTEGRACAO); no row when it has none.
extern const char* const kSituacaoPedidoIntegracao;
// Sets the order's row to "E", keeping what else it records.
extern const char* const kMarcaPedidoIntegracaoEnviado;
// The states of many customers at once: binds CLIENTES and SITUACOES_INTEGRACAO (arrays, one
// element per record, in record order), NOME_ARQUIVO and SEQUENCIA (the sequence of
// ID_CLIENTE_INTEGRACAO). Updates the customers' rows, inserts the missing ones.
extern const char* const kGravaClientesIntegracao;
// The integration state of the customers bound as one array of numbers (CLIENTES): the
// customer's code and SITUACAO_INTEGRACAO, one row for each that has one.
extern const char* const kVerificaClientesIntegrados;
// The company's export lock (binds CLASSE and EMPRESA), held until the transaction ends.
extern const char* const kTentaReservarExportacao; // 1 when taken at once, 0 when held elsewhere
extern const char* const kReservaExportacao;       // waits for it
// Of the orders bound as one array (PEDIDOS), those no longer pending, in order.
extern const char* const kPedidosJaEnviados;

} // namespace zenta::sql
