/*
 * Records the integration state of exported orders and customers, and keeps runs of one company
 * from overlapping. A run with many records first takes the company's lock, can then ask which of
 * its orders went out meanwhile, and last writes its states as one batch of arrays. The
 * single-order path for the web service reads the order's row first and then updates, inserts or
 * does nothing. No function here opens or commits a transaction; that stays with the caller.
 */
#include "export/core/integration_states.h"

#include "export/core/statements.h"
#include "host/core/helpers.h"
#include "host/core/text.h"

#include <stdexcept>

namespace zenta {

namespace {

// Any number that no other lock of the host's session uses; the company is the second key.
constexpr std::int64_t kExportLockClass = 0x5A455850;

// The company number is cut to a whole number, so 12.0 gives key 12. The trying and the waiting
// statement must both get these same two keys, or they would not compete for one lock.
Params lockParams(double codigoEmpresa) {
    return {{"CLASSE", Value(kExportLockClass)},
            {"EMPRESA", Value(static_cast<std::int64_t>(codigoEmpresa))}};
}

} // namespace

// The number must fill the whole trimmed text. stod stops at the first character it cannot read,
// so for "12a" it reports 2 characters used out of 3 and the text is refused.
double numeroPedidoIntegrado(const std::string& text) {
    const std::string digits = trim(text);
    std::size_t used = 0;
    double number = 0;
    try {
        number = std::stod(digits, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The empty test is needed on its own: a failed parse leaves used at 0, which equals the size
    // of an empty text.
    if (digits.empty() || used != digits.size())
        throw std::invalid_argument("'" + text + "' is not a valid floating point value");
    return number;
}

void gravaPedidoIntegracao(Database& db, const std::vector<PedidoIntegrado>& records,
                           const std::string& nomeArquivo) {
    if (records.empty())
        return;
    // One statement for the whole run: a statement per order would cost a round trip each, and
    // the plan the server keeps for it would be the one made while the table was small.
    std::vector<Value> pedidos;
    // The three arrays run in parallel: position i of each one belongs to record i, so every
    // record must add exactly one value to each.
    std::vector<Value> situacoesPedido;
    std::vector<Value> situacoesIntegracao;
    for (const auto& record : records) {
        pedidos.emplace_back(record.numeroPedido);
        situacoesPedido.emplace_back(record.situacaoPedido);
        situacoesIntegracao.emplace_back(record.situacaoIntegracao);
    }
    ExecuteDrawingSequence(db, "ZENTA_VEN.SQ_PEDIDO_INTEGRACAO", sql::kGravaPedidosIntegracao,
                           {{"SEQUENCIA", Value()},
                            {"PEDIDOS", arrayOf(pedidos)},
                            {"SITUACOES_PEDIDO", arrayOf(situacoesPedido)},
                            {"SITUACOES_INTEGRACAO", arrayOf(situacoesIntegracao)},
                            {"NOME_ARQUIVO", Value(nomeArquivo)}});
}

void gravaPedidoIntegradoApi(Database& db, double numeroPedido) {
    const Params pedido = {{"SEQUENCIAL_PEDIDO", Value(numeroPedido)}};
    const Result rows = db.query(sql::kSituacaoPedidoIntegracao, pedido);
    // An order that already has a row never reaches the insert below. If its state is already "E"
    // nothing is written, so a repeated call changes nothing.
    if (!rows.empty()) {
        if (rows.text(0, "SITUACAO_INTEGRACAO") != "E")
            db.execute(sql::kMarcaPedidoIntegracaoEnviado, pedido);
        return;
    }
    db.execute(sql::kInserePedidoIntegracao,
               {{"ID_PEDIDO_INTEGRACAO", NextSequenceValue(db, "ZENTA_VEN.SQ_PEDIDO_INTEGRACAO")},
                {"SEQUENCIAL_PEDIDO", Value(numeroPedido)},
                {"SITUACAO_PEDIDO", Value("F")},
                {"SITUACAO_INTEGRACAO", Value("E")},
                {"NOME_ARQUIVO", Value("API")}});
}

void gravaClienteIntegracao(Database& db, const std::vector<ClienteIntegrado>& records,
                            const std::string& nomeArquivo) {
    if (records.empty())
        return;
    // One statement for the whole run, for the same reasons as the orders' states.
    std::vector<Value> clientes;
    std::vector<Value> situacoes;
    for (const auto& record : records) {
        clientes.emplace_back(record.codigoCliente);
        situacoes.emplace_back(record.situacaoIntegracao);
    }
    ExecuteDrawingSequence(db, "ZENTA_VEN.SQ_CLIENTE_INTEGRACAO", sql::kGravaClientesIntegracao,
                           {{"SEQUENCIA", Value()},
                            {"CLIENTES", arrayOf(clientes)},
                            {"SITUACOES_INTEGRACAO", arrayOf(situacoes)},
                            {"NOME_ARQUIVO", Value(nomeArquivo)}});
}

void reservaExportacao(Database& db, double codigoEmpresa,
                       const std::function<void()>& aguardando) {
    // Checked first because the lock is held until the caller's transaction ends; with none open
    // there would be nothing to tie it to.
    if (!db.inTransaction())
        throw std::logic_error("the export of a company is reserved inside a transaction");
    const Params params = lockParams(codigoEmpresa);
    // The first statement only tries: 1 means the lock is now held. On any other answer the
    // callback runs, if there is one, before the second statement blocks, so the user can be told
    // of the wait.
    if (db.scalar(sql::kTentaReservarExportacao, params).toInt() == 1)
        return;
    if (aguardando)
        aguardando();
    db.execute(sql::kReservaExportacao, params);
}

std::vector<double> pedidosJaEnviados(Database& db, const std::vector<double>& pedidos) {
    std::vector<double> sent;
    // With no orders to ask about, the database is not queried.
    if (pedidos.empty())
        return sent;
    // The numbers travel as one array value, bound like any other.
    const std::vector<Value> numeros(pedidos.begin(), pedidos.end());
    const Result rows = db.query(sql::kPedidosJaEnviados, {{"PEDIDOS", arrayOf(numeros)}});
    for (int r = 0; r < rows.rowCount(); ++r)
        sent.push_back(rows.value(r, "SEQUENCIAL_PEDIDO").toDouble());
    return sent;
}

} // namespace zenta
