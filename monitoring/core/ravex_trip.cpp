/*
 * Sends one manifest to Ravex as a trip and then, in this order, its deliveries, its invoices and
 * the items of each invoice; a second entry point cancels the trip. Each accepted request hands
 * back a Ravex id, which is stored on the host row and then read back to build the address of the
 * next level, so the levels cannot be swapped. A TripChain carries the form and the open query
 * results through the steps, and the lists are reopened whenever a later step needs ids that have
 * just been stored. Rows that already hold an id are skipped, which lets a repeated run pick up
 * what is still pending. Failures travel in three ways: a false result, the form's error flag
 * (vErro) and an exception.
 */
#include "monitoring/core/ravex_trip.h"

#include "host/core/http.h"
#include "host/core/text.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"
#include "monitoring/core/ravex_exchange.h"
#include "monitoring/core/ravex_sync.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zenta::monitoring::ravex {

namespace {

using Json = nlohmann::ordered_json;

const char* const kVerique = ", verique no console de integração";
// Starts with a space because it is joined straight onto the name of the record.
const char* const kJaIntegrado = " já está integrado com Ravex";

// The manifest and company binds every trip query takes; company 0 stands for any company.
const char* const kRomaneioDaEmpresa =
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (R.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)\n";

// Q_ViagemFaturada. Weights, value and volumes are the totals of the orders' outgoing invoices
// (cancelled ones do not travel). A transshipment, a manifest with a returned invoice and one
// whose SITUACAO is 'c' have no trip to send.
const std::string kViagemFaturada =
    std::string("SELECT R.SEQUENCIAL_ROMANEIO IDENTIFICADOR,\n"
                "       R.DATA_SAIDA ESTIMATIVAINICIO,\n"
                "       R.DATA_SAIDA + INTERVAL '1 day' ESTIMATIVAFIM,\n"
                "       0 TEMPERATURAMINIMA,\n"
                "       0 TEMPERATURAMAXIMA,\n"
                "       'DIS' TIPO,\n"
                "       NS.PESO_BRUTO PESOBRUTOTOTAL,\n"
                "       NS.PESO_LIQUIDO PESOLIQUIDOTOTAL,\n"
                "       NS.VALOR_TOTAL VALOR,\n"
                "       NS.QUANTIDADE_VOLUMES QUANTIDADECAIXAS,\n"
                "       R.KM_FINAL KMESTIMADO,\n"
                "       0 POSSUEMORDEMESPECIAL,\n"
                "       0 DIVISAOEMPRESARIAL,\n"
                "       0 ORIGEMID,\n"
                "       0 DESTINOID,\n"
                "       0 TABELAFRETEID,\n"
                "       0 MOTORISTAID,\n"
                "       0 VIAGEMPLANEJADAID,\n"
                "       0 PROJETOID,\n"
                "       PA.ID_EMBARCADOR_RAVEX,\n"
                "       PA.ID_EMPRESA_RAVEX UNIDADEID,\n"
                "       PROP.ID_INTEGRACAO_RAVEX COOPERATIVAID,\n"
                "       PROP.ID_INTEGRACAO_RAVEX TRANSPORTADORAID,\n"
                "       E.ID_INTEGRACAO_RAVEX VEICULOID,\n"
                "       COALESCE(R.ID_VIAGEM_MONITORAMENTO, '0') ID_MONITORAMENTO\n"
                "  FROM ZENTA_VEN.ROMANEIO R\n"
                "  JOIN ZENTA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
                "  LEFT JOIN ZENTA_FRO.PROPRIETARIO PROP\n"
                "    ON PROP.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
                "  JOIN ZENTA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
                "  JOIN ZENTA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
                "  CROSS JOIN ZENTA.CONFIG_ZENTA CZ\n"
                "  LEFT JOIN LATERAL (\n"
                "        SELECT SUM(N.PESO_BRUTO) PESO_BRUTO,\n"
                "               SUM(N.PESO_LIQUIDO) PESO_LIQUIDO,\n"
                "               SUM(N.VALOR_TOTAL) VALOR_TOTAL,\n"
                "               SUM(N.QUANTIDADE_VOLUMES) QUANTIDADE_VOLUMES\n"
                "          FROM ZENTA_MAT.NOTA_SAIDA N\n"
                "          JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
                "         WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
                "           AND COALESCE(N.SITUACAO, 'A') <> 'C') NS ON TRUE\n") +
    kRomaneioDaEmpresa +
    "   AND COALESCE(R.TRANSBORDO_CARGA, 0) = 0\n"
    "   AND COALESCE(R.SITUACAO, ' ') <> 'c'\n"
    "   AND NOT EXISTS (SELECT 1\n"
    "                     FROM ZENTA_MAT.NOTA_DEVOLUCAO D\n"
    "                     JOIN ZENTA_MAT.NOTA_SAIDA N\n"
    "                       ON N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA\n"
    "                     JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
    "                    WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)";

// Q_Entregas. The delivery is made to the order's customer (the delivery customer when set, the
// reference point the order was sent to Ravex with), at the delivery place when it has one.
const std::string kEntregas =
    std::string("SELECT ROW_NUMBER() OVER (ORDER BY P.ORDEM_CARREGAMENTO DESC NULLS LAST,\n"
                "                                   P.SEQUENCIAL_PEDIDO) SEQUENCIA,\n"
                "       1 QUANTIDADEESTIMADANOTASFISCAIS,\n"
                "       COALESCE(L.LATITUDE, C.LATITUDE) LATITUDE,\n"
                "       COALESCE(L.LONGITUDE, C.LONGITUDE) LONGITUDE,\n"
                "       NULL DATAESTIMADAINICIOENTREGA,\n"
                "       NULL DATAESTIMADAFIMENTREGA,\n"
                "       NS.PESO_BRUTO,\n"
                "       NS.PESO_LIQUIDO,\n"
                "       0 CUBAGEM,\n"
                "       TC.DESCRICAO TIPOCLIENTE,\n"
                "       CASE WHEN L.CIDADE IS NOT NULL THEN L.CIDADE || '/' || L.UF\n"
                "            ELSE C.CIDADE || '/' || C.UF END CIDADE,\n"
                "       COALESCE(L.BAIRRO, C.BAIRRO) BAIRRO,\n"
                "       C.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID,\n"
                "       NULL AGENDAMENTODATAHORA,\n"
                "       P.SEQUENCIAL_PEDIDO,\n"
                "       P.ID_ENTREGA_MONITORAMENTO\n"
                "  FROM ZENTA_VEN.ROMANEIO R\n"
                "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
                "  JOIN ZENTA_FIN.CLIENTE C\n"
                "    ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
                "  LEFT JOIN ZENTA_FIN.TIPO_CLIENTE TC\n"
                "    ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE\n"
                "  LEFT JOIN ZENTA_FIN.LOCAL_ENTREGA L\n"
                "    ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
                "  LEFT JOIN LATERAL (\n"
                "        SELECT SUM(N.PESO_BRUTO) PESO_BRUTO, SUM(N.PESO_LIQUIDO) PESO_LIQUIDO\n"
                "          FROM ZENTA_MAT.NOTA_SAIDA N\n"
                "         WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                "           AND COALESCE(N.SITUACAO, 'A') <> 'C') NS ON TRUE\n") +
    kRomaneioDaEmpresa +
    "   AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
    " ORDER BY SEQUENCIA";

// Q_NotasFiscais. When an invoice travels under several active transport documents, the latest
// one is the invoice's.
const std::string kNotasFiscais =
    std::string(
        "SELECT 1 SEQUENCIA,\n"
        "       'E' TIPOOCORRENCIA,\n"
        "       NS.NUMERO_NOTA NUMERO,\n"
        "       NS.SERIE,\n"
        "       NS.PESO_BRUTO PESOBRUTO,\n"
        "       NS.PESO_LIQUIDO PESOLIQUIDO,\n"
        "       NS.VALOR_TOTAL VALOR,\n"
        "       NS.QUANTIDADE_VOLUMES QUANTIDADECAIXAS,\n"
        "       CT.NUMERO_DOCUMENTO NUMEROCTE,\n"
        "       CT.DATA_EMISSAO DATAEMISSAOCTE,\n"
        "       COALESCE(CT.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALORCTE,\n"
        "       PA.ID_EMBARCADOR_RAVEX REMETENDEID,\n"
        "       NS.QUANTIDADE_VOLUMES QUANTIDADEESTIMADAITENS,\n"
        "       R.ID_VIAGEM_MONITORAMENTO,\n"
        "       NS.SEQUENCIAL_NOTA_SAIDA,\n"
        "       P.ID_ENTREGA_MONITORAMENTO NUMEROPEDIDO,\n"
        "       NF.ID_INTEGRACAO_MONITORAMENTO ID_MONITORAMENTO_NOTA,\n"
        "       NF.ID_NOTA_FISCAL\n"
        "  FROM ZENTA_VEN.ROMANEIO R\n"
        "  JOIN ZENTA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "  JOIN ZENTA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "  JOIN ZENTA_NFE.NOTA_FISCAL NF ON NF.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
        "  LEFT JOIN LATERAL (\n"
        "        SELECT C.NUMERO_DOCUMENTO, C.DATA_EMISSAO, C.VALOR_PRESTACAO_SERVICO_TOTAL\n"
        "          FROM ZENTA_NFE.CTE_NOTA CN\n"
        "          JOIN ZENTA_NFE.CTE C ON C.ID_CTE = CN.ID_CTE\n"
        "         WHERE CN.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
        "           AND C.SITUACAO = 'A'\n"
        "         ORDER BY C.ID_CTE DESC\n"
        "         LIMIT 1) CT ON TRUE\n") +
    kRomaneioDaEmpresa +
    "   AND NF.SITUACAO = 'A'\n"
    " ORDER BY NF.ID_NOTA_FISCAL";

// Q_ItensNotasFiscais. Goods sold by the kilogram weigh their quantity; the others their
// quantity times the product's gross weight.
const char* const kItensNotasFiscais =
    "SELECT ROW_NUMBER() OVER ITENS SEQUENCIA,\n"
    "       PR.CODIGO_PRODUTO REFERENCIAITEM,\n"
    "       PR.DESCRICAO DESCRICAOITEM,\n"
    "       I.UNIDADE,\n"
    "       I.VALOR_UNITARIO VALORUNITARIO,\n"
    "       I.QUANTIDADE_VOLUMES QUANTIDADE,\n"
    "       CASE WHEN I.UNIDADE = 'KG' THEN I.QUANTIDADE_VOLUMES\n"
    "            ELSE I.QUANTIDADE_VOLUMES * PR.PESO_BRUTO END PESOBRUTO,\n"
    "       CASE WHEN I.UNIDADE = 'KG' THEN I.QUANTIDADE_VOLUMES\n"
    "            ELSE I.QUANTIDADE_VOLUMES * PR.PESO_BRUTO END PESOLIQUIDO,\n"
    "       ROW_NUMBER() OVER ITENS PRIORIDADE,\n"
    "       I.ID_ITEM_NOTA,\n"
    "       I.ID_INTEGRACAO_MONITORAMENTO,\n"
    "       I.ID_NOTA_FISCAL,\n"
    "       PR.ID_INTEGRACAO_RAVEX PRODUTOID\n"
    "  FROM ZENTA_NFE.ITEM_NOTA I\n"
    "  JOIN ZENTA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
    "  JOIN ZENTA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "WINDOW ITENS AS (ORDER BY NF.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA)\n"
    " ORDER BY NF.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA";

// Parameters are bound by name, so these keys must match the placeholders in kRomaneioDaEmpresa.
// CODIGO_EMPRESA appears twice in that text but is given once here.
Params romaneioParams(int codigoEmpresa, double sequencialRomaneio) {
    return {{"SEQUENCIAL_ROMANEIO", sequencialRomaneio}, {"CODIGO_EMPRESA", codigoEmpresa}};
}

// One row of a query as the bodies read it: a value "as text" is a number in the workstation's
// format or a text (a Ravex id, a coordinate) as stored; a value "with a point" is the number
// with a decimal point.
struct BodyRow {
    // Held by reference, as are the regional settings: a BodyRow must not outlive the result it
    // reads. The body builders keep it as a local for one call.
    const Result& rows;
    int row;
    const RegionalSettings& regional;

    // The stored type decides the format. With a comma as regional separator, a numeric 12.5 comes
    // out as "12,5", while a coordinate or id stored as text passes through as it is.
    std::string text(std::string_view column) const {
        const Value value = rows.value(row, column);
        return value.isNumber() ? numberText(value, regional) : value.toString();
    }
    // For the same 12.5 this gives "12.5" whatever the workstation's separator is. A null gives
    // empty text, so a missing weight goes out as "" and not as zero.
    std::string point(std::string_view column) const {
        return pointText(rows.value(row, column), regional);
    }
};

// A Ravex id column that holds an id (an empty text is no id, as on the host's database).
bool hasId(const Result& rows, int row, std::string_view column) {
    // A stored "0" counts as an id here. The trip is different, because its query turns a null id
    // into '0'; that case belongs to hasTrip.
    return !rows.isNull(row, column) && !rows.text(row, column).empty();
}

// The state of one run of the trip chain: the form and the open queries.
struct TripChain {
    // The regional settings are read once, so every body of a run is written with the same
    // separators.
    explicit TripChain(MonitoringForm& f)
        : form(f), regional(RegionalSettings::from(f.settings())) {}

    // Supplies the keys of the run (vCodigoEmpresa, vSequencialRomaneio) as well as the log, the
    // error flag and the connection, and must outlive the chain.
    MonitoringForm& form;
    RegionalSettings regional;
    // Holds the trip's id as it was when the query ran. After the trip is sent, the new id shows
    // up here once the query is opened again.
    Result viagem;   // Q_ViagemFaturada
    // A snapshot too: an id stored by enviarEntrega is not visible in it until openQuerys runs.
    Result entregas; // Q_Entregas
    // Reopened after each sent invoice, so a row number taken before that may point at another
    // invoice or past the end. Use notaRow to find the row again.
    Result notas;    // Q_NotasFiscais
    Result itens;    // Q_ItensNotasFiscais of vSequencialNota
    // The ID_NOTA_FISCAL of the invoice in work, not its SEQUENCIAL_NOTA_SAIDA. notaRow and
    // openItens both depend on it, so it is set before either is called.
    double vSequencialNota = 0;
    // The ID_ITEM_NOTA of the item being sent; it is the key under which the item's Ravex id is
    // stored.
    double vSequencialItemNota = 0;

    Database& db() { return form.db(); }
    double idApi() const { return form.vIdApi(); }

    // Opens the trip row alone, which is enough to decide whether there is a trip to send or which
    // one to cancel.
    void openViagem() {
        viagem = queryViagemFaturada(db(), form.vCodigoEmpresa, form.vSequencialRomaneio);
    }
    // openQuerys("MonitoramentoRavex").
    void openQuerys() {
        // The trip row is reopened along with the lists so that tripId() gives the id just stored.
        // The invoice rows likewise pick up the ids of the trip and of their deliveries, which
        // their addresses are built from.
        openViagem();
        entregas = queryEntregas(db(), form.vCodigoEmpresa, form.vSequencialRomaneio);
        notas = queryNotasFiscais(db(), form.vCodigoEmpresa, form.vSequencialRomaneio);
    }
    // Reads vSequencialNota at the moment of the call; when the invoice in work changes, the items
    // have to be opened again.
    void openItens() { itens = queryItensNotasFiscais(db(), vSequencialNota); }

    // The trip's Ravex id; "0" when the manifest has none.
    std::string tripId() const { return viagem.empty() ? "0" : viagem.text(0, "ID_MONITORAMENTO"); }
    // Both "0" and empty text mean that nothing has been sent: tripId() gives "0" for a null id
    // and for a missing row, and the column itself can hold an empty text.
    bool hasTrip() const {
        const std::string id = tripId();
        return !id.empty() && id != "0";
    }
    // The row of the invoice in work in the open invoice list; -1 when it is not there.
    int notaRow() const {
        for (int r = 0; r < notas.rowCount(); ++r)
            if (notas.value(r, "ID_NOTA_FISCAL").toDouble() == vSequencialNota)
                return r;
        // Callers must test for -1 before using the result as a row.
        return -1;
    }
};

// Stores the Ravex id an answer handed back (its "data"), writes the green line and the log row.
void recordSent(MonitoringForm& form, const std::string& recurso, const Acceptance& acceptance,
                const std::string& body, const Exchange& exchange) {
    // The id is taken from the "data" field of the answer. Callers wrap this in a handler for
    // DatabaseError, because Ravex has already accepted the record by the time the storing can
    // fail.
    recordAcceptance(form, recurso, acceptance, getCamposJsonString(exchange.answer, "data"), body,
                     exchange);
}

// Gives for example "Nota Fiscal Documento: 123 Série: 1". The row must be a valid one of the
// invoice list as it is currently open.
std::string numeroSerie(const TripChain& chain, int row) {
    return "Nota Fiscal Documento: " + chain.notas.text(row, "NUMERO") +
           " Série: " + chain.notas.text(row, "SERIE");
}

// ---- Requests --------------------------------------------------------------------------------

bool localizarViagemFaturadaIdentificador(TripChain& chain, const std::string& recurso) {
    // A lookup for the log: the answer is written down but no id is taken from it. Whether the
    // trip gets sent is decided by hasTrip, from the id on the manifest.
    MonitoringForm& form = chain.form;
    form.exibirLog("Localizando Viagem Faturada", LogColour::Black);
    const auto resource = form.resolveResourceOrFail(chain.idApi(), recurso, recurso);
    if (!resource)
        return false;
    // The manifest key is appended to the end of the configured address, so that address has to
    // end where the key belongs. The other requests replace a named placeholder instead.
    const std::string address = resource->recurso + percentEncode(form.romaneioKey());
    const Exchange exchange = form.send({HttpMethod::Get, address, std::string("{}")});
    // Getting no answer and getting a negative one are different things. Without an answer the
    // chain stops here; a negative answer just means the trip was not found.
    if (!exchange.answered) {
        form.fail(
            {exchange.status, recurso, "{}", exchange.answer, "Localiza Viagem Faturada Pendente"});
        form.exibirLog("Atenção! Falha no Localiza Viagem Faturada - " + exchange.answer +
                           kVerifique,
                       LogColour::Red);
        form.setErro();
        return false;
    }
    if (succeeded(exchange)) {
        form.exibirLog("Viagem Faturada encontrada", LogColour::Green);
        form.gravarLog(recurso, 0, "Localiza Viagem Faturada", exchange.answer, "{}",
                       form.romaneioKey(), exchange.status);
    } else {
        form.exibirLog("Viagem Faturada não encontrada", LogColour::Highlight);
    }
    // True for a trip that was not found as well, which is the normal case before a first send.
    return true;
}

// False stops the chain at once. True means that Ravex answered, which covers a refusal too, so
// the caller must also look at form.vErro().
bool enviarViagemFaturada(TripChain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Enviando Viagem Faturada", LogColour::Black);
    const auto resource = form.resolveResourceOrFail(chain.idApi(), recurso, recurso);
    if (!resource)
        return false;
    // Reads row 0, so the trip query must be open and not empty; OperacaoEnvia checks that before
    // it gets here. The time comes from the server's clock.
    const std::string body =
        viagemFaturadaBody(chain.viagem, 0, form.clock().serverNow(), chain.regional);
    const Exchange exchange = form.send({HttpMethod::Post, resource->recurso, body});
    if (succeeded(exchange)) {
        try {
            // Stores the id on the manifest. The row in chain.viagem still shows the old value
            // afterwards, which is why OperacaoEnvia reopens the queries before the deliveries.
            recordSent(form, recurso,
                       {"UPDATE ZENTA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :ID\n"
                        " WHERE SEQUENCIAL_ROMANEIO = :CHAVE",
                        form.vSequencialRomaneio, "Viagem Faturada enviada com sucesso",
                        "Confirmação de Envio de Viagem Faturada Concluído", ""},
                       body, exchange);
            return true;
        } catch (const DatabaseError&) {
            // Reported as a failed send below.
        }
    } else if (exchange.answered) {
        // Ravex answered but refused the trip. The error flag carries the failure, and
        // OperacaoEnvia tests it before it touches the deliveries.
        form.exibirLog(exchange.answer, LogColour::Red);
        form.setErro();
        return true;
    }
    // Two paths meet here: a request that got no answer, and an accepted trip whose id could not
    // be stored.
    form.fail(
        {exchange.status, recurso, body, exchange.answer, "Envio de Viagem Faturada Pendente"});
    form.exibirLog("Atenção! Falha no Envio de Viagem Faturada - " + exchange.answer + kVerique,
                   LogColour::Red);
    form.setErro();
    return false;
}

// Looks the delivery up by the trip and the customer's reference point, since an order that has
// not been sent yet has no delivery id to search by. As with the trip, the result is logged and
// does not decide whether the delivery is sent.
bool localizarEntrega(TripChain& chain, int row, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    const auto resource = form.resolveResourceOrFail(chain.idApi(), recurso, recurso);
    if (!resource)
        return false;
    // The trip id comes from the reopened trip row. Had the queries not been reopened after a
    // first send, the address would be built with "0".
    std::string address =
        ReplaceAll(resource->recurso, ":id_viagem_monitoramento", percentEncode(chain.tripId()));
    address = ReplaceAll(address, ":id_integracao_ravex_pedido",
                         percentEncode(chain.entregas.text(row, "PONTOREFERENCIAID")));
    const Exchange exchange = form.send({HttpMethod::Get, address, std::string("{}")});
    if (!exchange.answered) {
        form.fail({exchange.status, recurso, "{}", exchange.answer, "Localiza Entrega Pendente"});
        // Leaves the whole operation by exception, where the trip lookup returns false. The
        // failure context is set first, so it is in place when the exception is handled.
        throw std::runtime_error(exchange.answer);
    }
    if (succeeded(exchange)) {
        form.exibirLog("Entrega encontrada", LogColour::Green);
        form.gravarLog(recurso, 0, "Localiza Entrega", exchange.answer, "{}", form.romaneioKey(),
                       exchange.status);
    } else {
        form.exibirLog("Entrega não encontrada", LogColour::Highlight);
    }
    // True whether or not the delivery was found; the caller goes on to its own check of the
    // stored id.
    return true;
}

// Expects form.vSequencialPedido to be the order of the given row: the body is built from the row,
// while the returned id is stored under the form's key. enviaEntregas sets the two together.
bool enviarEntrega(TripChain& chain, int row, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    const auto resource = form.resolveResourceOrFail(chain.idApi(), recurso, recurso);
    if (!resource)
        return false;
    const std::string address =
        ReplaceAll(resource->recurso, ":id_viagem_monitoramento", percentEncode(chain.tripId()));
    const std::string body = entregaBody(chain.entregas, row, chain.regional);
    const Exchange exchange = form.send({HttpMethod::Post, address, body});
    if (succeeded(exchange)) {
        try {
            recordSent(form, recurso,
                       {"UPDATE ZENTA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :ID\n"
                        " WHERE SEQUENCIAL_PEDIDO = :CHAVE",
                        form.vSequencialPedido, "Entrega enviada com sucesso",
                        "Confirmação de Envio de Entrega Concluído",
                        formatNumber(form.vSequencialPedido)},
                       body, exchange);
            return true;
        } catch (const DatabaseError&) {
            // Reported as a failed send below.
        }
    } else if (exchange.answered) {
        // A refusal sets the error flag but returns true, so enviaEntregas continues its walk.
        // While the flag is set it still looks up the remaining orders without sending them, and
        // OperacaoEnvia stops before the invoices.
        form.exibirLog(exchange.answer, LogColour::Red);
        form.setErro();
        return true;
    }
    form.fail({exchange.status, recurso, body, exchange.answer, "Envio de Entrega Pendente"});
    form.exibirLog("Atenção! Falha no Envio de Entrega - " + exchange.answer + kVerique,
                   LogColour::Red);
    form.setErro();
    return false;
}

// The invoice requests share their address: the trip and the delivery of the invoice's order
// (and, for its items, the invoice's own Ravex id).
std::string invoiceAddress(const TripChain& chain, int row, std::string address) {
    // The row must be valid, so callers make sure that notaRow() is not -1. The ids come from the
    // invoice list and not from tripId(), so that list must have been opened after the trip and
    // the deliveries were stored.
    address = ReplaceAll(address, ":id_viagem_monitoramento",
                         percentEncode(chain.notas.text(row, "ID_VIAGEM_MONITORAMENTO")));
    // NUMEROPEDIDO is the query's alias for the order's ID_ENTREGA_MONITORAMENTO; what goes into
    // the address is the delivery's Ravex id, not the order number.
    address = ReplaceAll(address, ":id_entrega_monitoramento",
                         percentEncode(chain.notas.text(row, "NUMEROPEDIDO")));
    // Filled in once the invoice itself has been accepted and the list reopened. That is why items
    // cannot be sent before their invoice.
    return ReplaceAll(address, ":id_integracao_monitoramento_nota",
                      percentEncode(chain.notas.text(row, "ID_MONITORAMENTO_NOTA")));
}

// A failed invoice or item send ends the operation: the context for the handler's log row, and
// the error it reports (the answer, or why the id received could not be stored).
[[noreturn]] void raiseFailure(MonitoringForm& form, const std::string& recurso,
                               const std::string& body, const Exchange& exchange,
                               const std::string& identificador, const std::string& message) {
    // The context has to be set before the throw, because the exception itself carries nothing but
    // the message.
    form.fail({exchange.status, recurso, body, exchange.answer, identificador});
    throw std::runtime_error(message);
}

// Ends either with true or with an exception. The row belongs to the item list; the invoice's row
// is a separate number, looked up for the address.
bool enviarItensNotasFiscais(TripChain& chain, int row, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const std::string address = invoiceAddress(chain, chain.notaRow(), resource.recurso);
    const std::string body = itemNotaFiscalBody(chain.itens, row, chain.regional);
    const std::string item = chain.itens.text(row, "ID_ITEM_NOTA");
    const std::string pendente = "Envio Itens da Nota Fiscal Pendente";
    const Exchange exchange = form.send({HttpMethod::Post, address, body});
    if (!exchange.answered)
        raiseFailure(form, recurso, body, exchange, pendente, exchange.answer);
    // A refused item does not stop the others: no error flag is set and no id is stored. The item
    // therefore still counts as pending and is tried again on the next run.
    if (!succeeded(exchange)) {
        form.exibirLog(exchange.answer, LogColour::Red);
        return true;
    }
    try {
        // The id goes to the item in vSequencialItemNota, which enviaItensPendentes has just set
        // from the same row that the body was built from.
        recordSent(form, recurso,
                   {"UPDATE ZENTA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = :ID\n"
                    " WHERE ID_ITEM_NOTA = :CHAVE",
                    chain.vSequencialItemNota, "Itens da Nota Fiscal enviado com sucesso...",
                    "Envio Itens da Nota Fiscal Concluído", item},
                   body, exchange);
    } catch (const DatabaseError& error) {
        raiseFailure(form, recurso, body, exchange, pendente, error.what());
    }
    return true;
}

// The open invoice's items: those not yet at Ravex are sent, the others named.
bool enviaItensPendentes(TripChain& chain) {
    // Serves both an invoice sent a moment ago and one sent by an earlier run. The items must
    // already be open for the invoice in vSequencialNota.
    MonitoringForm& form = chain.form;
    if (chain.notaRow() < 0) // the invoice left the list meanwhile (cancelled): nothing to send
        return true;
    for (int r = 0; r < chain.itens.rowCount(); ++r) {
        const std::string item = chain.itens.text(r, "ID_ITEM_NOTA");
        // Decided item by item, so an invoice with three items of which one is stored sends just
        // the other two.
        if (hasId(chain.itens, r, "ID_INTEGRACAO_MONITORAMENTO")) {
            form.exibirLog("Item Nota Fiscal: " + item + kJaIntegrado, LogColour::Highlight);
            continue;
        }
        // Set before the send, because the returned id is stored under this key.
        chain.vSequencialItemNota = chain.itens.value(r, "ID_ITEM_NOTA").toDouble();
        form.exibirLog("Item Nota Fiscal: " + item, LogColour::Black);
        if (!enviarItensNotasFiscais(chain, r, "enviarItensNotasFiscais"))
            return false;
    }
    return true;
}

// Works on the invoice in vSequencialNota, which the caller has already found in the list. After
// storing its id it sends the items as well, so one call completes an invoice.
bool enviarNotasFiscais(TripChain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    const int row = chain.notaRow();
    const std::string address = invoiceAddress(chain, row, resource.recurso);
    const std::string body = notaFiscalBody(chain.notas, row, chain.regional);
    const std::string nota = chain.notas.text(row, "ID_NOTA_FISCAL");
    const std::string pendente = "Envio de Nota Fiscal Pendente";
    const Exchange exchange = form.send({HttpMethod::Post, address, body});
    // Stricter than the item send: a refusal ends the operation just as a missing answer does. The
    // items need the invoice's Ravex id in their address, so there is nothing to go on with.
    if (!succeeded(exchange))
        raiseFailure(form, recurso, body, exchange, pendente, exchange.answer);
    try {
        recordSent(form, recurso,
                   {"UPDATE ZENTA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = :ID\n"
                    " WHERE ID_NOTA_FISCAL = :CHAVE",
                    chain.vSequencialNota, "Nota Fiscal enviada com sucesso",
                    "Confirmação de Envio de Nota Fiscal Concluído", nota},
                   body, exchange);
    } catch (const DatabaseError& error) {
        raiseFailure(form, recurso, body, exchange, pendente, error.what());
    }
    // The items go under the invoice's new id.
    chain.openQuerys();
    // The row number taken above is stale after the reopening and is not used again; the items are
    // found through vSequencialNota.
    chain.openItens();
    form.exibirLog("Enviando Itens da Nota Fiscal", LogColour::Black);
    return enviaItensPendentes(chain);
}

// Cancels the trip at Ravex first and clears the host's ids after it has accepted. If the
// cancellation is refused or gets no answer, the ids stay and it can be tried again.
bool cancelarViagemFaturada(TripChain& chain, const std::string& recurso) {
    MonitoringForm& form = chain.form;
    form.exibirLog("Cancelando Viagem Faturada", LogColour::Black);
    const IntegrationResource resource = form.resolveResource(chain.idApi(), recurso, recurso);
    chain.openViagem();
    // A manifest with no trip row (a returned invoice came in after it was sent) still has its
    // trip at Ravex: its own id is the one to cancel.
    const std::string trip =
        chain.viagem.empty()
            ? chain.db()
                  .scalar("SELECT COALESCE(R.ID_VIAGEM_MONITORAMENTO, '0')\n"
                          "  FROM ZENTA_VEN.ROMANEIO R\n" +
                              std::string(kRomaneioDaEmpresa),
                          romaneioParams(form.vCodigoEmpresa, form.vSequencialRomaneio))
                  .toString()
            : chain.tripId();
    // The trip is named in the address; the body carries just the reason, as {"motivoId":20020}.
    const std::string address =
        ReplaceAll(resource.recurso, ":id_viagem_monitoramento", percentEncode(trip));
    Json motivo;
    motivo["motivoId"] = 20020;
    const std::string body = motivo.dump();
    const Exchange exchange = form.send({HttpMethod::Put, address, body});
    if (succeeded(exchange)) {
        try {
            Database& db = chain.db();
            // The trip's ids go with the row that tells Ravex cancelled it.
            form.gravarLog(
                form.logEntry(recurso, 0, "Cancelamento Viagem Faturada Concluído", exchange.answer,
                              body, "", exchange.status),
                [&] {
                    db.execute("UPDATE ZENTA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = NULL\n"
                               " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                               {{"SEQUENCIAL_ROMANEIO", form.vSequencialRomaneio}});
                    // Neither list leaves out returned invoices or transshipments as the trip
                    // query does. They are therefore filled even when the manifest no longer has a
                    // trip row, and their ids can be cleared.
                    chain.openQuerys();
                    for (int r = 0; r < chain.entregas.rowCount(); ++r)
                        db.execute(
                            "UPDATE ZENTA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = NULL\n"
                            " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                            {{"SEQUENCIAL_PEDIDO", chain.entregas.value(r, "SEQUENCIAL_PEDIDO")}});
                    for (int r = 0; r < chain.notas.rowCount(); ++r) {
                        // One key serves both updates: the invoice row, and all of its items
                        // through their ID_NOTA_FISCAL, so the items need not be opened.
                        const Params nota{
                            {"ID_NOTA_FISCAL", chain.notas.value(r, "ID_NOTA_FISCAL")}};
                        db.execute(
                            "UPDATE ZENTA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = NULL\n"
                            " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL",
                            nota);
                        db.execute(
                            "UPDATE ZENTA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = NULL\n"
                            " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL",
                            nota);
                    }
                });
            // Written after the log row and the clearing have gone through; a database error among
            // them skips this line and reports a failure.
            form.exibirLog("Viagem Faturada cancelada com sucesso", LogColour::Green);
            return true;
        } catch (const DatabaseError&) {
            // Reported as a failed cancellation below.
        }
    } else if (exchange.answered) {
        // Ravex answered and refused: its answer is shown in red and the stored ids are left
        // alone. The result is still true; false is kept for no answer or a database error.
        form.exibirLog(exchange.answer, LogColour::Red);
        return true;
    }
    form.fail(
        {exchange.status, recurso, body, exchange.answer, "Envio de Viagem Faturada Pendente"});
    form.exibirLog("Atenção! Falha no Cancelamento da Viagem Faturada - " + exchange.answer +
                       kVerique,
                   LogColour::Red);
    return false;
}

// ---- The chain's steps -------------------------------------------------------------------------

// One delivery per order: looked up, then sent unless it is at Ravex already.
bool enviaEntregas(TripChain& chain) {
    // Walks the orders in delivery sequence. The list is not reopened on the way, so the row
    // numbers stay good for the whole loop.
    MonitoringForm& form = chain.form;
    for (int r = 0; r < chain.entregas.rowCount(); ++r) {
        // Besides the log text, this is the key under which enviarEntrega stores the delivery's
        // id, so it must be set before the send.
        form.vSequencialPedido = chain.entregas.value(r, "SEQUENCIAL_PEDIDO").toDouble();
        const std::string pedido = formatNumber(form.vSequencialPedido);
        form.exibirLog("Localizando Entrega: " + pedido, LogColour::Black);
        if (!localizarEntrega(chain, r, "localizarEntrega"))
            return false;
        form.exibirLog("Enviando Entrega", LogColour::Black);
        // The flag is tested together with the id so that nothing more is sent after a refused
        // delivery. The id is the one read when the list was opened.
        if (hasId(chain.entregas, r, "ID_ENTREGA_MONITORAMENTO") || form.vErro()) {
            form.exibirLog(form.vSequencialPedido == 0
                               ? std::string("Entrega") + kJaIntegrado
                               : "Entrega do pedido: " + pedido + kJaIntegrado,
                           LogColour::Highlight);
            continue;
        }
        form.exibirLog("Entrega do pedido: " + pedido, LogColour::Black);
        if (!enviarEntrega(chain, r, "enviarEntregas"))
            return false;
    }
    return true;
}

// Every invoice of the manifest once, in the order the invoice list had when the walk began.
// A sent invoice reopens the lists (its items go under its new id), so each invoice is looked
// up again by its key instead of by its place in the list.
bool enviaNotasFiscais(TripChain& chain) {
    MonitoringForm& form = chain.form;
    // The deliveries have just received their ids. Without reopening, the invoice rows would still
    // hold the values from before and the addresses would lack the delivery.
    chain.openQuerys();
    form.exibirLog("Enviando Notas Fiscais", LogColour::Black);
    // The keys are copied out because the loop body replaces chain.notas; walking that list by
    // index could skip an invoice or take one twice.
    std::vector<double> invoices;
    for (int r = 0; r < chain.notas.rowCount(); ++r)
        invoices.push_back(chain.notas.value(r, "ID_NOTA_FISCAL").toDouble());
    for (double invoice : invoices) {
        // Set before notaRow and openItens, which both look for this invoice.
        chain.vSequencialNota = invoice;
        const int row = chain.notaRow();
        // The invoice was in the list at the start but dropped out in a later reopening, for
        // instance because its status is no longer 'A'.
        if (row < 0)
            continue;
        // An earlier run may have stopped between an invoice and its last item, so an invoice that
        // is already at Ravex still has its items checked.
        if (hasId(chain.notas, row, "ID_MONITORAMENTO_NOTA")) {
            form.exibirLog(numeroSerie(chain, row) + kJaIntegrado, LogColour::Highlight);
            chain.openItens();
            form.exibirLog("Verificando Itens Pendentes de Nota Fiscal Integrada",
                           LogColour::Black);
            if (!enviaItensPendentes(chain))
                return false;
            continue;
        }
        form.exibirLog(numeroSerie(chain, row), LogColour::Black);
        if (!enviarNotasFiscais(chain, "enviarNotasFiscais"))
            return false;
    }
    // Also reached when the manifest has no invoices: the loop does not run and the step counts as
    // done.
    form.exibirLog("Notas Fiscal Concluída", LogColour::Green);
    return true;
}

} // namespace

// The four query functions stand outside the unnamed namespace, so they can be called without a
// TripChain. The result is empty when the manifest has no trip to send.
Result queryViagemFaturada(Database& db, int codigoEmpresa, double sequencialRomaneio) {
    return db.query(kViagemFaturada, romaneioParams(codigoEmpresa, sequencialRomaneio));
}

// One row per order of the manifest, already in delivery order. An order without invoices is still
// listed, with null weights.
Result queryEntregas(Database& db, int codigoEmpresa, double sequencialRomaneio) {
    return db.query(kEntregas, romaneioParams(codigoEmpresa, sequencialRomaneio));
}

// Lists the invoices whose fiscal status is 'A'. The inner join to the fiscal record leaves out an
// outgoing invoice that has none yet.
Result queryNotasFiscais(Database& db, int codigoEmpresa, double sequencialRomaneio) {
    return db.query(kNotasFiscais, romaneioParams(codigoEmpresa, sequencialRomaneio));
}

// Takes the fiscal record's ID_NOTA_FISCAL and needs no company, since the key alone picks the
// invoice.
Result queryItensNotasFiscais(Database& db, double idNotaFiscal) {
    return db.query(kItensNotasFiscais, {{"ID_NOTA_FISCAL", idNotaFiscal}});
}

// Builds text from its arguments alone: it needs no form or connection, and the caller passes in
// the time.
std::string viagemFaturadaBody(const Result& viagem, int row, const DateTime& now,
                               const RegionalSettings& regional) {
    const BodyRow r{viagem, row, regional};
    // The JSON type keeps the order of insertion, so the keys leave in the order in which they are
    // written below.
    Json body;
    body["identificador"] = r.text("IDENTIFICADOR");
    // The estimate runs from the given time to one day later; the query's ESTIMATIVAINICIO and
    // ESTIMATIVAFIM, based on DATA_SAIDA, are not read here. isoText does not convert the zone: a
    // local 14:30 is written as 14:30 followed by Z.
    body["estimativaInicio"] = isoText(Value(now));
    body["estimativaFim"] = isoText(Value(now.addDays(1)));
    body["temperaturaMinima"] = r.text("TEMPERATURAMINIMA");
    body["temperaturaMaxima"] = r.text("TEMPERATURAMAXIMA");
    body["produto"] = "";
    body["observacoes"] = "";
    body["tipo"] = r.text("TIPO");
    // The totals are sums over the invoices that are not cancelled. With none to add up, the sum
    // is null and the field is empty text.
    body["pesoBrutoTotal"] = r.point("PESOBRUTOTOTAL");
    body["pesoLiquidoTotal"] = r.point("PESOLIQUIDOTOTAL");
    body["valor"] = r.point("VALOR");
    body["numeroOrdemCarregamento"] = "";
    // The distance and the box count are written in the workstation's format, unlike the weights
    // and the value. Where the separator is a comma, 120.5 km leaves as "120,5".
    body["kmEstimado"] = r.text("KMESTIMADO");
    body["quantidadeCaixas"] = r.text("QUANTIDADECAIXAS");
    // A JSON boolean set here; the query's zero column for it is not read.
    body["possuiOrdemEspecial"] = false;
    body["divisaoEmpresarial"] = r.text("DIVISAOEMPRESARIAL");
    body["computarIndicador"] = true;
    body["origemId"] = r.text("ORIGEMID");
    body["destinoId"] = r.text("DESTINOID");
    body["tabelaFreteId"] = r.text("TABELAFRETEID");
    body["motoristaId"] = r.text("MOTORISTAID");
    body["embarcadorId"] = r.text("ID_EMBARCADOR_RAVEX");
    body["unidadeId"] = r.text("UNIDADEID");
    // The cooperative and the carrier are the same id, that of the owner of the manifest's
    // vehicle. The owner is an outer join, so a vehicle without one still gives a trip row, with
    // no id in either field.
    body["cooperativaId"] = r.text("COOPERATIVAID");
    body["transportadoraId"] = r.text("TRANSPORTADORAID");
    body["veiculoId"] = r.text("VEICULOID");
    body["viagemPlanejadaId"] = r.text("VIAGEMPLANEJADAID");
    body["projetoId"] = r.text("PROJETOID");
    return body.dump();
}

std::string entregaBody(const Result& entregas, int row, const RegionalSettings& regional) {
    const BodyRow r{entregas, row, regional};
    Json body;
    // The query numbers the orders by descending ORDEM_CARREGAMENTO, with nulls last. Loading
    // positions 3, 1, 2 and null get the sequences 1, 3, 2 and 4; equal positions are settled by
    // SEQUENCIAL_PEDIDO.
    body["sequencia"] = r.text("SEQUENCIA");
    body["quantidadeEstimadaNotasFiscais"] = r.text("QUANTIDADEESTIMADANOTASFISCAIS");
    // Latitude and longitude each fall back to the customer on their own when the delivery place
    // has no value for them.
    body["latitude"] = r.text("LATITUDE");
    body["longitude"] = r.text("LONGITUDE");
    // Sent as JSON null, so the key is present but without a value. The query's own null columns
    // for these dates are not read.
    body["dataEstimadaInicioEntrega"] = nullptr;
    body["dataEstimadaFimEntrega"] = nullptr;
    body["pesoBruto"] = r.point("PESO_BRUTO");
    body["pesoLiquido"] = r.point("PESO_LIQUIDO");
    // A JSON number, while the quantities taken from the query are sent as text.
    body["cubagem"] = 0;
    body["tipoCliente"] = r.text("TIPOCLIENTE");
    // City and state come as a pair such as "Campinas/SP". The delivery place supplies both when
    // it has a city, otherwise the customer does, so the two sources are not mixed.
    body["cidade"] = r.text("CIDADE");
    body["bairro"] = r.text("BAIRRO");
    // The same id that localizarEntrega searches by; changing one without the other would make the
    // lookup miss deliveries that were sent.
    body["pontoReferenciaId"] = r.text("PONTOREFERENCIAID");
    body["agendamentoDataHora"] = nullptr;
    return body.dump();
}

// The row is the invoice's place in the list as currently open, the same one its address is built
// from.
std::string notaFiscalBody(const Result& notas, int row, const RegionalSettings& regional) {
    const BodyRow r{notas, row, regional};
    Json body;
    body["sequencia"] = r.text("SEQUENCIA");
    body["numero"] = r.text("NUMERO");
    body["serie"] = r.text("SERIE");
    body["tipoOperacao"] = r.text("TIPOOCORRENCIA");
    body["estimativaInicio"] = nullptr;
    body["estimativaFim"] = nullptr;
    body["pesoBruto"] = r.point("PESOBRUTO");
    body["pesoLiquido"] = r.point("PESOLIQUIDO");
    body["cubagem"] = 0;
    body["valor"] = r.point("VALOR");
    // Written with a point here, whereas the trip body writes its box count in the workstation's
    // format.
    body["quantidadeCaixas"] = r.point("QUANTIDADECAIXAS");
    body["observacoes"] = nullptr;
    body["numeroOrdem"] = nullptr;
    body["ordemEspecial"] = false;
    // Without an active transport document the three keys are left out altogether instead of being
    // sent as null. The test is on the number because the query turns a missing value into 0, so
    // VALORCTE cannot tell the two cases apart.
    if (!notas.isNull(row, "NUMEROCTE")) {
        body["numeroCte"] = r.text("NUMEROCTE");
        body["dataEmissaoCte"] = isoText(notas.value(row, "DATAEMISSAOCTE"));
        body["valorCte"] = r.point("VALORCTE");
    }
    body["remetenteId"] = r.text("REMETENDEID");
    // Filled from QUANTIDADE_VOLUMES, the same source as quantidadeCaixas; it is not a count of
    // the invoice's item rows.
    body["quantidadeEstimadaItens"] = r.point("QUANTIDADEESTIMADAITENS");
    body["gerenteId"] = 0;
    body["supervisorId"] = 0;
    body["vendedorId"] = 0;
    // Carries the delivery's Ravex id and not the host's order number, because of the alias in the
    // query.
    body["numeroPedido"] = r.text("NUMEROPEDIDO");
    return body.dump();
}

// The row is a place in the item list and has no relation to the invoice's row in its own list.
std::string itemNotaFiscalBody(const Result& itens, int row, const RegionalSettings& regional) {
    const BodyRow r{itens, row, regional};
    Json body;
    // Numbered from 1 within the invoice, by ID_ITEM_NOTA. prioridade below comes from the same
    // numbering, so the two are equal.
    body["sequencia"] = r.text("SEQUENCIA");
    body["referenciaItem"] = r.text("REFERENCIAITEM");
    body["descricaoItem"] = r.text("DESCRICAOITEM");
    body["unidade"] = r.text("UNIDADE");
    body["valorUnitario"] = r.point("VALORUNITARIO");
    body["quantidade"] = r.point("QUANTIDADE");
    // Both weights come from the same expression. An item of 30 with unit KG weighs 30; 4 units of
    // a product with a gross weight of 2.5 weigh 10.
    body["pesoBruto"] = r.point("PESOBRUTO");
    body["pesoLiquido"] = r.point("PESOLIQUIDO");
    body["prioridade"] = r.text("PRIORIDADE");
    body["validoAte"] = nullptr;
    body["dataFabricacao"] = nullptr;
    // The id stored on the product when it was sent to Ravex, so the product has to be there
    // before the invoice goes out.
    body["produtoId"] = r.text("PRODUTOID");
    return body.dump();
}

// True when the chain reached its end; false when there was no trip to send or a step failed. Some
// failures leave as exceptions instead, so the caller has to expect both.
bool OperacaoEnvia(MonitoringForm& form) {
    TripChain chain(form);
    chain.openViagem();
    // A transshipment, a manifest with a returned invoice or a cancelled one: no trip to send.
    if (chain.viagem.empty())
        return false;
    if (!localizarViagemFaturadaIdentificador(chain, "localizarViagemFaturadaIdentificador"))
        return false;
    // The manifest's own id decides, not the lookup above: a trip that is already stored is not
    // sent again, and the run moves on to its deliveries.
    if (!chain.hasTrip()) {
        if (!enviarViagemFaturada(chain, "enviarViagemFaturada"))
            return false;
    } else {
        form.exibirLog("Viagem já está integrado com Ravex", LogColour::Highlight);
    }
    // A refused trip comes back as true with the flag set. Without this test the deliveries would
    // be sent to trip "0".
    if (form.vErro())
        return false;
    // Loads the deliveries and invoices for the first time in this run, and the trip row again
    // with the id it may just have received.
    chain.openQuerys();
    // The flag is tested here as well, because a refused delivery does not make enviaEntregas
    // return false.
    if (!enviaEntregas(chain) || form.vErro())
        return false;
    return enviaNotasFiscais(chain);
}

// Has no test for an empty trip row, because the cancellation handles a manifest without one by
// reading the id straight from it.
bool OperacaoCancela(MonitoringForm& form) {
    TripChain chain(form);
    return cancelarViagemFaturada(chain, "cancelarViagemFaturada");
}

} // namespace zenta::monitoring::ravex
