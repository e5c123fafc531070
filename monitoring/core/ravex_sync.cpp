#include "monitoring/core/ravex_sync.h"

#include "export/core/integration_states.h"
#include "host/core/helpers.h"
#include "host/core/http.h"
#include "host/core/text.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"
#include "monitoring/core/ravex_exchange.h"

#include <cstdint>
#include <exception>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zenta::monitoring::ravex {

namespace {

using Json = nlohmann::ordered_json;

// Q_Pedido: the order, its customer (the delivery customer when set), the customer's type and
// the order's delivery place. The state and city come from the place when it has a state, and
// their Ravex ids from the same record, which is where the lookups store them.
const char* const kPedido =
    "SELECT P.SEQUENCIAL_PEDIDO,\n"
    "       P.DATA_ENTREGA,\n"
    "       P.DATA_EMISSAO,\n"
    "       P.VALOR,\n"
    "       P.OBSERVACAO,\n"
    "       C.CODIGO_CLIENTE,\n"
    "       C.CGC,\n"
    "       C.INSCRICAO_ESTADUAL,\n"
    "       C.RAZAO_SOCIAL,\n"
    "       (SELECT SUBSTR(ZENTA.SO_NUMERO(COALESCE(T.DDD, '') || T.NUMERO), 1, 20)\n"
    "          FROM ZENTA_FIN.ENTIDADE_TELEFONE T\n"
    "         WHERE T.ID_ENTIDADE = C.ID_ENTIDADE\n"
    "         ORDER BY T.ORDEM\n"
    "         LIMIT 1) TELEFONE,\n"
    "       C.E_MAIL,\n"
    "       C.CONTATO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "            THEN L.ENDERECO || CASE WHEN L.NUMERO IS NOT NULL THEN ', ' || L.NUMERO ELSE '' END\n"
    "            ELSE C.ENDERECO || CASE WHEN C.NUMERO IS NOT NULL THEN ', ' || C.NUMERO ELSE '' END\n"
    "       END ENDERECO,\n"
    "       COALESCE(L.BAIRRO, C.BAIRRO, ' ') BAIRRO,\n"
    "       SUBSTR(ZENTA.SO_NUMERO(COALESCE(L.CEP, C.CEP)), 1, 10) CEP,\n"
    "       COALESCE(L.LONGITUDE, C.LONGITUDE, '0') LONGITUDE,\n"
    "       COALESCE(L.LATITUDE, C.LATITUDE, '0') LATITUDE,\n"
    "       CASE WHEN L.UF IS NOT NULL THEN L.UF ELSE C.UF END UF,\n"
    "       CASE WHEN L.UF IS NOT NULL THEN L.CIDADE ELSE C.CIDADE END CIDADE,\n"
    "       CASE WHEN L.UF IS NOT NULL THEN 'localEntrega' ELSE 'cliente' END \"identificaUF\",\n"
    "       CASE WHEN L.UF IS NOT NULL THEN L.ID_CIDADE_RAVEX ELSE C.ID_CIDADE_RAVEX END\n"
    "           ID_CIDADE_RAVEX,\n"
    "       CASE WHEN L.UF IS NOT NULL THEN L.ID_UF_RAVEX ELSE C.ID_UF_RAVEX END ID_UF_RAVEX,\n"
    "       L.SEQUENCIAL_LOCAL_ENTREGA,\n"
    "       TC.ID_INTEGRACAO_RAVEX \"grupoReferenciaId\",\n"
    "       C.ID_INTEGRACAO_RAVEX \"pontoReferenciaId\",\n"
    "       P.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX\n"
    "  FROM ZENTA_VEN.PEDIDO P\n"
    "  JOIN ZENTA_FIN.CLIENTE C\n"
    "    ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
    "  LEFT JOIN ZENTA_FIN.TIPO_CLIENTE TC\n"
    "    ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE\n"
    "  LEFT JOIN ZENTA_FIN.LOCAL_ENTREGA L\n"
    "    ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";

const char* const kValidaCliente = "SELECT C.CODIGO_CLIENTE,\n"
                                   "       C.SEQUENCIAL_TIPO_CLIENTE,\n"
                                   "       C.ID_INTEGRACAO_RAVEX CLIENTE_INTEGRACAO_RAVEX,\n"
                                   "       TC.ID_INTEGRACAO_RAVEX TIPO_CLIENTE_INTEGRACAO_RAVEX\n"
                                   "  FROM ZENTA_FIN.CLIENTE C\n"
                                   "  LEFT JOIN ZENTA_FIN.TIPO_CLIENTE TC\n"
                                   "    ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE\n"
                                   " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE";

// Q_ItemPedido. Items come by their number, so that a reopened list walks them in the same
// order whatever the updates of their ids did to the table's storage.
const char* const kItens =
    "SELECT I.QUANTIDADE,\n"
    "       I.VALOR_UNITARIO,\n"
    "       I.SEQUENCIAL_ITEM_PEDIDO,\n"
    "       I.ID_INTEGRACAO_RAVEX ITEM_INTEGRACAO_RAVEX,\n"
    "       P.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX,\n"
    "       PR.ID_INTEGRACAO_RAVEX PROD_INTEGRACAO_RAVEX,\n"
    "       PR.CODIGO_PRODUTO,\n"
    "       PR.SEQUENCIAL_PRODUTO,\n"
    "       PR.DESCRICAO,\n"
    "       PR.UNIDADE_MEDIDA_INDEA,\n"
    "       PR.PESO_BRUTO,\n"
    "       PR.PESO_LIQUIDO,\n"
    "       PR.PRECO_VENDA,\n"
    "       COUNT(*) OVER () TOTAL_REGISTRO\n"
    "  FROM ZENTA_VEN.ITEM_PEDIDO I\n"
    "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO\n"
    "  JOIN ZENTA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";

// Q_Peso: the order's weight per product. Shipped items weigh what was shipped; the others their
// quantity, by the average stock weight (else the net weight) when sold by the unit.
const char* const kPeso =
    "SELECT PR.CODIGO_PRODUTO,\n"
    "       TO_CHAR(SUM(CASE WHEN I.EXPEDIDO = 1\n"
    "                        THEN CASE WHEN COALESCE(I.QUANTIDADE_EXPEDIDO, 0) = 0\n"
    "                                  THEN I.QUANTIDADE ELSE I.QUANTIDADE_EXPEDIDO END\n"
    "                        ELSE I.QUANTIDADE END), 'FM999999999990.00') QUANTIDADE_CAIXA,\n"
    "       TO_CHAR(SUM(CASE WHEN I.EXPEDIDO = 1 AND COALESCE(I.QUANTIDADE_PESO, 0) <> 0\n"
    "                        THEN I.QUANTIDADE_PESO\n"
    "                        WHEN I.TIPO_UNIDADE_MEDIDA = 'U'\n"
    "                        THEN COALESCE(I.QUANTIDADE, 0) *\n"
    "                             COALESCE(I.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)\n"
    "                        ELSE COALESCE(I.QUANTIDADE, 0) END), 'FM999999999990.00') PESO_BRUTO,\n"
    "       0 VOLUME\n"
    "  FROM ZENTA_VEN.ITEM_PEDIDO I\n"
    "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO\n"
    "  JOIN ZENTA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    " GROUP BY PR.CODIGO_PRODUTO\n"
    " ORDER BY PR.CODIGO_PRODUTO";

// Q_TipoVeiculo: the vehicle's type with the owner whose name it carries at Ravex.
const char* const kTipoVeiculo =
    "SELECT PROP.CNPJ_CPF,\n"
    "       PROP.ID_INTEGRACAO_RAVEX \"transportadorid\",\n"
    "       T.ID_INTEGRACAO_RAVEX \"tipoVeiculoId\",\n"
    "       T.ID_INTEGRACAO_RAVEX,\n"
    "       V.FROTA,\n"
    "       V.NUMERO_PLACA,\n"
    "       T.CAPACIDADE_M3 PESO,\n"
    "       T.CAPACIDADE_KG CUBAGEM,\n"
    "       (SELECT MAX(O.TARA) FROM ZENTA_FRO.V_EQUIPAMENTO O\n"
    "         WHERE O.CODIGO_TIPO = V.CODIGO_TIPO) TARA,\n"
    "       T.CODIGO_TIPO,\n"
    "       PROP.DESCRICAO NOME,\n"
    "       PROP.CODIGO_PROPRIETARIO\n"
    "  FROM ZENTA_FRO.V_EQUIPAMENTO V\n"
    "  LEFT JOIN ZENTA_FRO.PROPRIETARIO PROP ON PROP.CODIGO_PROPRIETARIO = V.CODIGO_PROPRIETARIO\n"
    "  LEFT JOIN ZENTA_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = V.CODIGO_TIPO\n"
    " WHERE V.CODIGO_EQUIPAMENTO = :CODIGO";

const char* const kVeiculo =
    "SELECT PROP.ID_INTEGRACAO_RAVEX \"transportadorid\",\n"
    "       T.ID_INTEGRACAO_RAVEX \"tipoVeiculoId\",\n"
    "       V.FROTA,\n"
    "       V.NUMERO_PLACA PLACA,\n"
    "       T.CAPACIDADE_M3 PESO,\n"
    "       T.CAPACIDADE_KG CUBAGEM,\n"
    "       V.TARA,\n"
    "       CASE WHEN V.TIPO_RODADO IN ('02', '05') THEN 2 ELSE 3 END TIPO_RODADO,\n"
    "       T.ID_INTEGRACAO_RAVEX,\n"
    "       PROP.CODIGO_PROPRIETARIO,\n"
    "       PROP.CNPJ_CPF,\n"
    "       V.CODIGO_EQUIPAMENTO,\n"
    "       V.ID_INTEGRACAO_RAVEX \"equipamentoId\"\n"
    "  FROM ZENTA_FRO.V_EQUIPAMENTO V\n"
    "  LEFT JOIN ZENTA_FRO.PROPRIETARIO PROP ON PROP.CODIGO_PROPRIETARIO = V.CODIGO_PROPRIETARIO\n"
    "  LEFT JOIN ZENTA_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = V.CODIGO_TIPO\n"
    " WHERE V.CODIGO_EQUIPAMENTO = :CODIGO";

// The record a chain works on: the first row of its query, every column read by name; a query
// with no row reads as nulls.
class Record {
public:
    Record() = default;
    explicit Record(Result rows) : m_rows(std::move(rows)) {}
    Value value(std::string_view column) const {
        return m_rows.empty() ? Value() : m_rows.value(0, column);
    }
    std::string text(std::string_view column) const { return value(column).toString(); }
    bool isNull(std::string_view column) const {
        return m_rows.empty() || m_rows.isNull(0, column) || text(column).empty();
    }

private:
    Result m_rows;
};

// The state of one run of a chain: the form, the ids of the record in work, the open queries.
struct Chain {
    explicit Chain(MonitoringForm& f) : form(f), regional(RegionalSettings::from(f.settings())) {}

    MonitoringForm& form;
    RegionalSettings regional;
    double vCodigoCliente = 0;
    double vSequencialTipoCliente = 0;
    double vSequencialProduto = 0;
    double vSequencialItemPedido = 0;
    Record pedido;  // Q_Pedido
    Record cliente; // Q_ValidaClienteRavex
    Result itens;   // Q_ItemPedido
    Record tipoVeiculo;
    Record veiculo;
    bool existeTransportadora = false;
    std::string estadoEncontrado;      // the state id the state lookup has just stored
    std::exception_ptr estadoRecusado; // the order's state write that its last item's unit refused

    Database& db() { return form.db(); }
    double idApi() const { return form.vIdApi(); }

    // Requests sent when the order and its customer were last read.
    std::size_t readAtRequest = 0;
    void openQuerys() {
        readAtRequest = form.requestsSent();
        pedido = Record(db().query(kPedido, {{"CODIGO_EMPRESA", form.vCodigoEmpresa},
                                             {"SEQUENCIAL_PEDIDO", form.vSequencialPedido}}));
        cliente = Record(
            db().query(kValidaCliente, {{"CODIGO_CLIENTE", pedido.value("CODIGO_CLIENTE")}}));
        vCodigoCliente = cliente.value("CODIGO_CLIENTE").toDouble();
        vSequencialTipoCliente = cliente.value("SEQUENCIAL_TIPO_CLIENTE").toDouble();
    }
    void openItens() {
        itens = db().query(kItens, {{"CODIGO_EMPRESA", form.vCodigoEmpresa},
                                    {"SEQUENCIAL_PEDIDO", form.vSequencialPedido}});
    }
};

std::string failureLine(const std::string& prefix, const Exchange& exchange,
                        const char* suffix = kVerifique) {
    return prefix + exchange.answer + suffix;
}

// A failure of the aborting kind: the red line, the context for the handler's log row, raise.
[[noreturn]] void abortStep(Chain& chain, const std::string& recurso, const std::string& request,
                            const Exchange& exchange, const std::string& identificador,
                            const std::string& line) {
    const FailureContext& context =
        chain.form.fail({exchange.status, recurso, request, exchange.answer, identificador});
    chain.form.exibirLog(line, LogColour::Red);
    throw OperationAborted(context);
}

// A failure that ends the chain quietly: the red line and the context, result false.
bool refuseStep(Chain& chain, const std::string& recurso, const std::string& request,
                const Exchange& exchange, const std::string& identificador,
                const std::string& line) {
    chain.form.fail({exchange.status, recurso, request, exchange.answer, identificador});
    chain.form.exibirLog(line, LogColour::Red);
    return false;
}

struct Sent {
    std::string request;
    Exchange exchange;
    bool stored = false; // Ravex took the record and its id is stored
};

// Posts `body`; when Ravex takes it, stores the answer's `data` as the record's id, writes the
// green line and the log row. A database error there counts as a failed send, which the caller
// reports with the exchange.
Sent sendRecord(Chain& chain, const std::string& recurso, const std::string& address,
                const Json& body, const Acceptance& acceptance,
                const std::function<void()>& alsoWrites = {}) {
    Sent sent;
    sent.request = body.dump();
    sent.exchange = chain.form.send({HttpMethod::Post, address, sent.request});
    if (!succeeded(sent.exchange))
        return sent;
    try {
        recordAcceptance(chain.form, recurso, acceptance,
                         getCamposJsonString(sent.exchange.answer, "data"), sent.request,
                         sent.exchange, alsoWrites);
        sent.stored = true;
    } catch (const DatabaseError&) {
        // Reported by the caller as a failed send.
    }
    return sent;
}

std::string keyText(double number) { return formatNumber(number); }

// ---- Orders --------------------------------------------------------------------------------

bool enviarGrupoReferencia(Chain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Enviando Tipo de Cliente...", LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const Value descricao =
        chain.db().scalar("SELECT DESCRICAO FROM ZENTA_FIN.TIPO_CLIENTE\n"
                          " WHERE SEQUENCIAL_TIPO_CLIENTE = :SEQUENCIAL_TIPO_CLIENTE",
                          {{"SEQUENCIAL_TIPO_CLIENTE", chain.vSequencialTipoCliente}});
    Json body;
    body["nome"] = descricao.toString();
    const Sent sent =
        sendRecord(chain, recurso, resource.recurso, body,
                   {"UPDATE ZENTA_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = :ID\n"
                    " WHERE SEQUENCIAL_TIPO_CLIENTE = :CHAVE",
                    chain.vSequencialTipoCliente, "Tipo de Cliente enviado com sucesso...",
                    "Confirmação de Envio do Grupo de Referência Concluído", std::nullopt});
    if (sent.stored)
        return true;
    abortStep(chain, "enviarGrupoReferencia", sent.request, sent.exchange,
              "Envio de Grupo de Referência Pendente",
              failureLine("Atenção! Falha no Envio do Grupo de Referência - ", sent.exchange));
}

// Where a state or city id of the order's customer is kept: the delivery place when the order's
// state came from it, else the customer. The log row is keyed by the order.
Acceptance locationAcceptance(Chain& chain, const char* column, std::string line,
                              std::string description) {
    const bool place = chain.pedido.text("identificaUF") == "localEntrega" &&
                       !chain.pedido.isNull("SEQUENCIAL_LOCAL_ENTREGA");
    Acceptance acceptance;
    if (place) {
        acceptance.update = std::string("UPDATE ZENTA_FIN.LOCAL_ENTREGA SET ") + column +
                            " = :ID\n WHERE SEQUENCIAL_LOCAL_ENTREGA = :CHAVE";
        acceptance.key = chain.pedido.value("SEQUENCIAL_LOCAL_ENTREGA");
    } else {
        acceptance.update = std::string("UPDATE ZENTA_FIN.CLIENTE SET ") + column +
                            " = :ID\n WHERE CODIGO_CLIENTE = :CHAVE";
        acceptance.key = chain.vCodigoCliente;
    }
    acceptance.line = std::move(line);
    acceptance.description = std::move(description);
    acceptance.logKey = keyText(chain.form.vSequencialPedido);
    return acceptance;
}

// The lookups of the customer's state and city: a GET with an empty JSON object, the place
// holders of the address percent-encoded.
struct Lookup {
    std::string address;
    Exchange exchange;
};

Lookup lookup(Chain& chain, const std::string& address) {
    Lookup result;
    result.address = address;
    result.exchange = chain.form.send({HttpMethod::Get, address, std::string("{}")});
    return result;
}

bool ObterEstado(Chain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Buscando Estado...", LogColour::Black);
    const auto resource = form.resolveResourceOrFail(chain.idApi(), recurso, "ObterEstado", true);
    if (!resource || form.vErro())
        return false;
    std::string address =
        ReplaceAll(resource->recurso, ":sigla", percentEncode(chain.pedido.text("UF")));
    address = ReplaceAll(address, ":pais", percentEncode("Brasil"));
    const Lookup sent = lookup(chain, address);
    const Exchange& exchange = sent.exchange;
    try {
        if (!exchange.answered)
            throw std::runtime_error(exchange.answer);
        const std::string id = getCamposJsonString(exchange.answer, "id");
        if (!succeeded(exchange) || id.empty()) {
            form.exibirLog("Estado não encontrada", LogColour::Highlight);
            return true;
        }
        recordAcceptance(chain.form, recurso,
                         locationAcceptance(chain, "ID_UF_RAVEX",
                                            "Estado encontrado com sucesso...", "ObterEstado"),
                         id, "{}", exchange);
        chain.estadoEncontrado = id;
        return true;
    } catch (const std::runtime_error&) {
        form.setErro();
        return refuseStep(chain, "ObterEstado", "{}", exchange, "Localiza ObterEstado Pendente",
                          failureLine("Atenção! Falha no ObterEstado - ", exchange));
    }
}

bool ObterCidade(Chain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    const auto resource = form.resolveResourceOrFail(chain.idApi(), recurso, "obterCidade");
    form.exibirLog("Buscando Cidade...", LogColour::Black);
    if (!resource || form.vErro())
        return false;
    const std::string estado =
        chain.estadoEncontrado.empty() ? chain.pedido.text("ID_UF_RAVEX") : chain.estadoEncontrado;
    std::string address = ReplaceAll(resource->recurso, ":estadoId", percentEncode(estado));
    address = ReplaceAll(address, ":nome", percentEncode(chain.pedido.text("CIDADE")));
    const Lookup sent = lookup(chain, address);
    const Exchange& exchange = sent.exchange;
    if (!exchange.answered)
        throw std::runtime_error(exchange.answer);
    const std::string id = getCamposJsonString(exchange.answer, "id");
    if (!succeeded(exchange) || id.empty()) {
        form.exibirLog("Cidade não encontrada", LogColour::Highlight);
        return true;
    }
    recordAcceptance(chain.form, recurso,
                     locationAcceptance(chain, "ID_CIDADE_RAVEX",
                                        "Cidade encontrado com sucesso...", "ObterCidade"),
                     id, "{}", exchange);
    return true;
}

bool enviarPontoReferencia(Chain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Enviando Ponto de Referencia...", LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const Record& p = chain.pedido;
    Json body;
    body["codigo"] = p.text("CODIGO_CLIENTE");
    // Ravex takes every customer as a natural person here; its own records may rely on it.
    body["tipoPessoa"] = "F";
    body["cnPjCpf"] = p.text("CGC");
    body["numeroIdentificacao"] = p.text("INSCRICAO_ESTADUAL");
    body["nome"] = p.text("RAZAO_SOCIAL");
    body["telefone"] = p.text("TELEFONE");
    body["email"] = p.text("E_MAIL");
    body["contato"] = p.text("CONTATO");
    body["endereco"] = p.text("ENDERECO");
    body["complemento"] = "";
    body["bairro"] = p.text("BAIRRO");
    body["cep"] = p.text("CEP");
    body["latitude"] = p.text("LATITUDE");
    body["longitude"] = p.text("LONGITUDE");
    body["grupoReferenciaId"] = p.text("grupoReferenciaId");
    body["cidadeId"] = p.text("ID_CIDADE_RAVEX");
    const Sent sent =
        sendRecord(chain, recurso, resource.recurso, body,
                   {"UPDATE ZENTA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :ID\n"
                    " WHERE CODIGO_CLIENTE = :CHAVE",
                    chain.vCodigoCliente, "Ponto de Referência enviado com sucesso...",
                    "Envio de Ponto de Referência Concluído", std::nullopt});
    if (sent.stored)
        return true;
    abortStep(chain, "enviarPontoReferencia", sent.request, sent.exchange,
              "Envio de Ponto de Referência Pendente",
              failureLine("Atenção! Falha no Envio do Ponto de Referência - ", sent.exchange));
}

bool enviarProdutos(Chain& chain, int row, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    const Result& itens = chain.itens;
    const std::string produto = itens.text(row, "CODIGO_PRODUTO");
    form.exibirLog("Enviando Produto: " + produto, LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    Json body;
    body["codigo"] = produto;
    body["descricao"] = itens.text(row, "DESCRICAO");
    body["unidade"] = itens.text(row, "UNIDADE_MEDIDA_INDEA");
    body["pesoLiquido"] = numberText(itens.value(row, "PESO_LIQUIDO"), chain.regional);
    body["pesoBruto"] = numberText(itens.value(row, "PESO_BRUTO"), chain.regional);
    const Sent sent =
        sendRecord(chain, recurso, resource.recurso, body,
                   {"UPDATE ZENTA_VEN.PRODUTO SET ID_INTEGRACAO_RAVEX = :ID\n"
                    " WHERE SEQUENCIAL_PRODUTO = :CHAVE",
                    chain.vSequencialProduto, "Produto: " + produto + " enviado com sucesso!",
                    "Envio de Produto Concluído", produto});
    if (sent.stored)
        return true;
    return refuseStep(chain, "enviarProdutos", sent.request, sent.exchange,
                      "Envio de Produto Pendente",
                      failureLine("Atenção! Falha no Envio do Produto - ", sent.exchange));
}

std::string pesoPedido(Chain& chain) {
    const Result rows =
        chain.db().query(kPeso, {{"CODIGO_EMPRESA", chain.form.vCodigoEmpresa},
                                 {"SEQUENCIAL_PEDIDO", chain.form.vSequencialPedido}});
    std::vector<std::string> weights;
    for (int r = 0; r < rows.rowCount(); ++r)
        weights.push_back(rows.text(r, "PESO_BRUTO"));
    return totalWeight(weights);
}

bool enviarPedido(Chain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Enviando Pedido", LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const Record& p = chain.pedido;
    const std::string peso = pesoPedido(chain);
    const auto& unidade = form.parameters().idEmpresaRavex;
    Json body;
    body["numero"] = numberText(p.value("SEQUENCIAL_PEDIDO"), chain.regional);
    body["estimativaEntrega"] = isoText(p.value("DATA_ENTREGA"));
    body["dataPedido"] = isoText(p.value("DATA_EMISSAO"));
    body["pesoBruto"] = peso;
    body["pesoLiquido"] = peso;
    body["valorPedido"] = pointText(p.value("VALOR"), chain.regional);
    body["observacoes"] = p.text("OBSERVACAO");
    body["unidadeId"] = unidade ? numberText(Value(*unidade), chain.regional) : "";
    body["pontoReferenciaId"] = p.text("pontoReferenciaId");
    // The order's acceptance has no line of its own.
    const Sent sent = sendRecord(chain, recurso, resource.recurso, body,
                                 {"UPDATE ZENTA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = :ID\n"
                                  " WHERE SEQUENCIAL_PEDIDO = :CHAVE",
                                  form.vSequencialPedido, "",
                                  "Confirmação de Envio do Pedido Concluído", std::nullopt});
    if (sent.stored)
        return true;
    return refuseStep(chain, "enviarPedido", sent.request, sent.exchange,
                      "Envio de Pedido Pendente",
                      failureLine("Atenção! Falha no Envio do Pedido - ", sent.exchange,
                                  ", verique no console de integração"));
}

// The order's integration state inside the unit that stores its last item's id, as a savepoint:
// a refusal of the state leaves the id and its log row to be committed (Ravex has the item, a
// rerun must not send it again) and is raised once they are, where the state is written.
void gravaEstadoPedido(Chain& chain) {
    // A refusal of the id's own update is the unit's, not the state's.
    chain.db().flush();
    Transaction state(chain.db(), TransactionMode::Nested);
    try {
        gravaPedidoIntegradoApi(chain.db(), chain.form.vSequencialPedido);
        state.commit();
    } catch (const DatabaseError&) {
        state.rollback();
        chain.estadoRecusado = std::current_exception();
    }
}

// `completesOrder`: every other item of the order has its id, so that the order's integration
// state goes in the same unit as this item's id instead of a commit of its own.
bool enviarItensPedido(Chain& chain, int row, const std::string& recurso, bool completesOrder) {
    MonitoringForm& form = chain.form;
    const Result& itens = chain.itens;
    const std::string item = itens.text(row, "SEQUENCIAL_ITEM_PEDIDO");
    form.exibirLog("Enviando Item: " + item, LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const std::string address = ReplaceAll(resource.recurso, ":id_pedido",
                                           percentEncode(itens.text(row, "PED_INTEGRACAO_RAVEX")));
    Json body;
    body["quantidade"] = numberText(itens.value(row, "QUANTIDADE"), chain.regional);
    body["valorUnitario"] = pointText(itens.value(row, "VALOR_UNITARIO"), chain.regional);
    body["produtoId"] = itens.text(row, "PROD_INTEGRACAO_RAVEX");
    const Sent sent = sendRecord(chain, recurso, address, body,
                                 {"UPDATE ZENTA_VEN.ITEM_PEDIDO SET ID_INTEGRACAO_RAVEX = :ID\n"
                                  " WHERE SEQUENCIAL_ITEM_PEDIDO = :CHAVE",
                                  chain.vSequencialItemPedido,
                                  "Itens do Pedido: " + item + " enviado com sucesso...",
                                  "Confirmação de Envio de Itens do Pedido Concluído", item},
                                 [&] {
                                     if (completesOrder)
                                         gravaEstadoPedido(chain);
                                 });
    if (sent.stored)
        return true;
    // An answer that is not a success ends the order without a line of its own.
    if (sent.exchange.answered && !succeeded(sent.exchange))
        return false;
    return refuseStep(chain, "enviarItensPedido", sent.request, sent.exchange,
                      "Envio de Itens do Pedido Pendente",
                      failureLine("Atenção! Falha no Envio de Itens do Pedido - ", sent.exchange));
}

// Holds a record that other orders share (and other workstations may be sending) while this
// order sends it; on the red busy line the order stops the operation.
std::optional<RecordLock> holdShared(Chain& chain, LockKind kind, double number,
                                     const std::string& what) {
    return chain.form.holdOrFail(kind, number, what,
                                 "o pedido " + keyText(chain.form.vSequencialPedido) +
                                     " e os seguintes não foram enviados.");
}

// A product of the order's items: sent only when no one stored its id since the items were read
// (an earlier item of the same product, another workstation).
bool enviaProduto(Chain& chain, int row) {
    const std::optional<RecordLock> produto =
        holdShared(chain, LockKind::Produto, chain.vSequencialProduto,
                   "o produto " + chain.itens.text(row, "CODIGO_PRODUTO"));
    if (!produto)
        return false;
    const Value id = chain.db().scalar("SELECT ID_INTEGRACAO_RAVEX FROM ZENTA_VEN.PRODUTO\n"
                                       " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
                                       {{"SEQUENCIAL_PRODUTO", chain.vSequencialProduto}});
    return !id.toString().empty() || enviarProdutos(chain, row, "enviarProdutos");
}

// One order with everything it refers to; false when a step ended the operation.
bool enviaPedido(Chain& chain) {
    MonitoringForm& form = chain.form;
    const std::string numero = keyText(form.vSequencialPedido);
    form.exibirLog("Integrando Pedido " + numero + "...", LogColour::Black);
    chain.estadoEncontrado.clear();
    chain.openQuerys();
    if (chain.cliente.isNull("TIPO_CLIENTE_INTEGRACAO_RAVEX")) {
        const std::optional<RecordLock> tipo =
            holdShared(chain, LockKind::TipoCliente, chain.vSequencialTipoCliente,
                       "o tipo de cliente " + keyText(chain.vSequencialTipoCliente));
        if (!tipo)
            return false;
        // Read again under the lock: another workstation may have sent it meanwhile.
        chain.openQuerys();
        if (chain.cliente.isNull("TIPO_CLIENTE_INTEGRACAO_RAVEX") &&
            !enviarGrupoReferencia(chain, "enviarGrupoReferencia"))
            return false;
        chain.openQuerys();
    }
    // The state and city ids and the customer's own are stored on the customer (or its delivery
    // place): one hold for the three, and a fresh read under it.
    std::optional<RecordLock> cliente;
    if (chain.pedido.isNull("ID_CIDADE_RAVEX") ||
        chain.cliente.isNull("CLIENTE_INTEGRACAO_RAVEX")) {
        cliente = holdShared(chain, LockKind::Cliente, chain.vCodigoCliente,
                             "o cliente " + keyText(chain.vCodigoCliente));
        if (!cliente)
            return false;
        chain.openQuerys();
    }
    if (chain.pedido.isNull("ID_CIDADE_RAVEX")) {
        if (chain.pedido.isNull("ID_UF_RAVEX") && !ObterEstado(chain, "obterEstado"))
            return false;
        if (!ObterCidade(chain, "obterCidade"))
            return false;
    } else {
        form.exibirLog("Cidade e Estado já parametrizados...", LogColour::Black);
    }
    if (chain.cliente.isNull("CLIENTE_INTEGRACAO_RAVEX")) {
        chain.openQuerys();
        if (!enviarPontoReferencia(chain, "enviarPontoReferencia"))
            return false;
    }
    cliente.reset();
    chain.openItens();
    for (int r = 0; r < chain.itens.rowCount(); ++r) {
        chain.vSequencialProduto = chain.itens.value(r, "SEQUENCIAL_PRODUTO").toDouble();
        if (chain.itens.isNull(r, "PROD_INTEGRACAO_RAVEX") && !enviaProduto(chain, r))
            return false;
    }
    // The ids sent since the last read go into the order's body; with no request made since,
    // that read stands: the order is held, and an id its customer had then is there still.
    if (form.requestsSent() != chain.readAtRequest)
        chain.openQuerys();
    if (chain.pedido.isNull("PED_INTEGRACAO_RAVEX") && !enviarPedido(chain, "enviarPedido"))
        return false;
    chain.openItens();
    // The last item still to send completes the order when it is stored.
    int lastToSend = -1;
    for (int r = 0; r < chain.itens.rowCount(); ++r)
        if (chain.itens.isNull(r, "ITEM_INTEGRACAO_RAVEX"))
            lastToSend = r;
    int count = 0;
    for (int r = 0; r < chain.itens.rowCount(); ++r) {
        chain.vSequencialItemPedido = chain.itens.value(r, "SEQUENCIAL_ITEM_PEDIDO").toDouble();
        if (chain.itens.isNull(r, "ITEM_INTEGRACAO_RAVEX") &&
            !enviarItensPedido(chain, r, "enviarItensPedido", r == lastToSend))
            return false;
        ++count;
    }
    const int total =
        chain.itens.empty() ? 0 : static_cast<int>(chain.itens.value(0, "TOTAL_REGISTRO").toInt());
    if (count == total) {
        if (lastToSend < 0)
            gravaPedidoIntegradoApi(chain.db(), form.vSequencialPedido);
        if (chain.estadoRecusado)
            std::rethrow_exception(std::exchange(chain.estadoRecusado, nullptr));
        form.exibirLog("Pedido " + numero + " integrado com sucesso...", LogColour::Green);
    }
    form.exibirLog(std::string(36, '.'), LogColour::Black);
    return true;
}

// ---- Vehicles ------------------------------------------------------------------------------

bool enviarTipoVeiculo(Chain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Enviando Tipo Veículo...", LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const Record& t = chain.tipoVeiculo;
    Json body;
    body["nome"] = t.text("NOME");
    // Volume goes under "peso" and weight under "cubagem", as Ravex has always received them.
    body["peso"] = numberText(t.value("PESO"), chain.regional);
    body["cubagem"] = numberText(t.value("CUBAGEM"), chain.regional);
    body["tara"] = numberText(t.value("TARA"), chain.regional);
    body["descricao"] = "";
    body["ehCavalo"] = false;
    const Sent sent = sendRecord(chain, recurso, resource.recurso, body,
                                 {"UPDATE ZENTA_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = :ID\n"
                                  " WHERE CODIGO_TIPO = :CHAVE",
                                  t.value("CODIGO_TIPO"), "Tipo Veículo enviado com sucesso...",
                                  "Envio de Tipo Veículo Concluído", t.text("CODIGO_TIPO")});
    if (sent.stored)
        return true;
    abortStep(chain, "enviarTipoVeiculo", sent.request, sent.exchange,
              "Envio de Tipo Veículo Pendente",
              failureLine("Atenção! Falha no Envio do Tipo Veículo - ", sent.exchange));
}

bool localizarTransportadora(Chain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Localizando Transportadora...", LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const std::string address =
        resource.recurso + percentEncode(chain.tipoVeiculo.text("CNPJ_CPF"));
    const Exchange exchange = form.send({HttpMethod::Get, address, std::string("{}")});
    try {
        if (!exchange.answered)
            throw std::runtime_error(exchange.answer);
        const std::string id = getCamposJsonString(exchange.answer, "id");
        if (!succeeded(exchange)) {
            chain.existeTransportadora = false;
            return true;
        }
        chain.existeTransportadora = true;
        // The log row is described by the id found.
        recordAcceptance(chain.form, recurso,
                         {"UPDATE ZENTA_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = :ID\n"
                          " WHERE CODIGO_PROPRIETARIO = :CHAVE",
                          chain.veiculo.value("CODIGO_PROPRIETARIO"),
                          "Atualização Transportadora enviado com sucesso...", std::nullopt,
                          chain.veiculo.text("CODIGO_PROPRIETARIO")},
                         id, "{}", exchange);
        return true;
    } catch (const std::runtime_error&) {
        abortStep(chain, "localizarTransportadora", "{}", exchange,
                  "Consulta de Transportadora Pendente",
                  failureLine("Atenção! Falha na Consulta da Transportadora - ", exchange));
    }
}

bool enviarVeiculoRavex(Chain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Enviando Veículo", LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const Record& v = chain.veiculo;
    Json body;
    body["transportadoraId"] = v.text("transportadorid");
    body["tipoVeiculoId"] = v.text("tipoVeiculoId");
    body["frota"] = v.text("FROTA");
    body["placa"] = v.text("PLACA");
    body["peso"] = pointText(v.value("PESO"), chain.regional);
    body["cubagem"] = numberText(v.value("CUBAGEM"), chain.regional);
    body["tara"] = pointText(v.value("TARA"), chain.regional);
    body["eixos"] = numberText(v.value("TIPO_RODADO"), chain.regional);
    body["spot"] = false;
    body["estrangeiro"] = false;
    // The log row is described by the id received.
    const Sent sent = sendRecord(chain, recurso, resource.recurso, body,
                                 {"UPDATE ZENTA_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :ID\n"
                                  " WHERE CODIGO_EQUIPAMENTO = :CHAVE",
                                  v.value("CODIGO_EQUIPAMENTO"), "Veículo enviado com sucesso...",
                                  std::nullopt, v.text("CODIGO_EQUIPAMENTO")});
    if (sent.stored)
        return true;
    abortStep(chain, "enviarVeiculo", sent.request, sent.exchange, "Envio de Veículo Pendente",
              failureLine("Atenção! Falha no Envio do Veículo - ", sent.exchange));
}

} // namespace

std::string numberText(const Value& value, const RegionalSettings& regional) {
    if (value.isNull())
        return {};
    std::string text = formatNumber(value.toDouble());
    for (char& c : text)
        if (c == '.')
            c = regional.decimalSeparator;
    return text;
}

std::string pointText(const Value& value, const RegionalSettings& regional) {
    std::string text = numberText(value, regional);
    for (char& c : text)
        if (c == regional.decimalSeparator)
            c = '.';
    return text;
}

std::string isoText(const Value& value) {
    const std::optional<DateTime> date = value.toDateTime();
    return (date ? *date : DateTime::fromDayCount(0)).format("yyyy-mm-ddThh:nn:ss.zzzZ");
}

std::string totalWeight(const std::vector<std::string>& weights) {
    // In hundredths, so that the sum of the two-decimal texts is exact.
    std::int64_t hundredths = 0;
    for (const auto& weight : weights) {
        const Value parsed(weight);
        hundredths += static_cast<std::int64_t>(std::llround(parsed.toDouble() * 100));
    }
    const std::int64_t whole = hundredths / 100;
    const std::int64_t fraction = hundredths % 100;
    return fmt::format("{}{}.{:02}", hundredths < 0 && whole == 0 ? "-" : "", whole,
                       fraction < 0 ? -fraction : fraction);
}

namespace {
bool enviaCarga(MonitoringForm& form);
} // namespace

bool OperacaoEnviaPedido(MonitoringForm& form) {
    const Result orders = form.db().query(
        "SELECT SEQUENCIAL_PEDIDO FROM ZENTA_VEN.PEDIDO\n"
        " WHERE SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 1)\n"
        " ORDER BY SEQUENCIAL_PEDIDO");
    Chain chain(form);
    for (int r = 0; r < orders.rowCount(); ++r) {
        form.progress(r, orders.rowCount());
        // Between orders: what the orders before took is stored, this one is not started.
        form.checkCancel();
        form.vSequencialPedido = orders.value(r, "SEQUENCIAL_PEDIDO").toDouble();
        const std::optional<RecordLock> pedido = form.holdOrFail(
            LockKind::Pedido, form.vSequencialPedido, "o pedido " + keyText(form.vSequencialPedido),
            "este pedido e os seguintes não foram enviados.");
        if (!pedido || !enviaPedido(chain))
            return false;
        form.concluded("o pedido " + keyText(form.vSequencialPedido));
    }
    form.progress(orders.rowCount(), orders.rowCount());
    return true;
}

bool OperacaoEnviaCarga(MonitoringForm& form) {
    // The vehicles before this one are stored; this one is not begun.
    form.checkCancel();
    const bool sent = enviaCarga(form);
    if (sent)
        form.concluded("o veículo " + keyText(form.vCodigoVeiculo));
    return sent;
}

namespace {
bool enviaCarga(MonitoringForm& form) {
    const std::string veiculo = keyText(form.vCodigoVeiculo);
    const std::optional<RecordLock> held = form.holdOrFail(
        LockKind::Veiculo, form.vCodigoVeiculo, "o veículo " + veiculo, "nada foi enviado.");
    if (!held)
        return false;
    const std::string naoEnviado = "o veículo " + veiculo + " não foi enviado.";
    Chain chain(form);
    chain.tipoVeiculo = Record(form.db().query(kTipoVeiculo, {{"CODIGO", form.vCodigoVeiculo}}));
    if (chain.tipoVeiculo.isNull("ID_INTEGRACAO_RAVEX")) {
        // Other vehicles share the type: read again under its lock before sending it.
        const std::optional<RecordLock> tipo = form.holdOrFail(
            LockKind::TipoVeiculo, chain.tipoVeiculo.value("CODIGO_TIPO").toDouble(),
            "o tipo de veículo " + chain.tipoVeiculo.text("CODIGO_TIPO"), naoEnviado);
        if (!tipo)
            return false;
        chain.tipoVeiculo =
            Record(form.db().query(kTipoVeiculo, {{"CODIGO", form.vCodigoVeiculo}}));
        if (chain.tipoVeiculo.isNull("ID_INTEGRACAO_RAVEX") &&
            !enviarTipoVeiculo(chain, "enviarTipoVeiculo"))
            return false;
    }
    chain.veiculo = Record(form.db().query(kVeiculo, {{"CODIGO", form.vCodigoVeiculo}}));
    chain.existeTransportadora = false;
    if (!chain.tipoVeiculo.isNull("CNPJ_CPF")) {
        // The lookup stores the carrier's id, which the owner's other vehicles share.
        const std::optional<RecordLock> transportadora = form.holdOrFail(
            LockKind::Transportadora, chain.veiculo.value("CODIGO_PROPRIETARIO").toDouble(),
            "a transportadora " + chain.veiculo.text("CODIGO_PROPRIETARIO"), naoEnviado);
        if (!transportadora)
            return false;
        if (!localizarTransportadora(chain, "localizarTransportadora"))
            return false;
        if (!chain.existeTransportadora)
            form.exibirLog("Transportadora não localizada", LogColour::Highlight);
    }
    if (!chain.existeTransportadora && chain.veiculo.isNull("equipamentoId"))
        return enviarVeiculoRavex(chain, "enviarVeiculo");
    return true;
}

} // namespace

} // namespace zenta::monitoring::ravex
