/*
 * Registers the trip of one load manifest at Trafegus over HTTP and writes back the codes it hands
 * out. OperacaoEnvia runs the chain: vehicle, driver, assistant when there is one, carrier, the
 * trip itself, then the status change that puts it into effect. The first four are looked up and
 * inserted only when the answer brings no code. The protocol lives in lookup, insertion and
 * statusRequest; the functions around them supply texts, bodies and the callbacks that store a
 * code. The form carries the shared state, above all the error flag that ends the chain after a
 * refusal, while an unreadable answer to a lookup or insertion leaves by OperationAborted.
 */
#include "monitoring/core/trafegus_trip.h"

#include "host/core/bounded_json.h"
#include "host/core/http.h"
#include "host/core/text.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"
#include "monitoring/core/ravex_sync.h"

#include <ctime>
#include <fmt/format.h>
#include <functional>

namespace zenta::monitoring::trafegus {

namespace {

using Json = nlohmann::ordered_json;

// Closes the error lines of the requests on the trip itself: without a readable answer it is not
// known here whether Trafegus acted on the request, so the user is sent to look.
const char* const kVerifique = ", verique no console de integração";

// The manifest's filter, shared by every statement of the trip.
const char* const kDoRomaneio = " WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                "   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";

// The outer joins keep the manifest's row when it has no carrier, driver, assistant or vehicle;
// those columns are then null. POSSUI_ENTREGADOR is worked out from the manifest's own codes, not
// from the staff records joined to them.
const std::string kBuscaAjudanteRomaneio =
    std::string(
        "SELECT T.RAZAO_SOCIAL,\n"
        "       F.NOME MOTORISTA_NOME,\n"
        "       A1.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR,\n"
        "       E1.CPF_CNPJ CPF_CNPJ_ENTREGADOR,\n"
        "       A1.NOME ENTREGADOR_NOME,\n"
        "       A2.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR2,\n"
        "       E2.CPF_CNPJ CPF_CNPJ_ENTREGADOR2,\n"
        "       A2.NOME ENTREGADOR_NOME2,\n"
        "       SUBSTR(B.DESCRICAO, 1, 100) VEICULO_DESCRICAO,\n"
        "       CASE WHEN R.CODIGO_ENTREGADOR IS NULL AND R.CODIGO_ENTREGADOR2 IS NULL\n"
        "            THEN 0 ELSE 1 END POSSUI_ENTREGADOR\n"
        "  FROM ZENTA_VEN.ROMANEIO R\n"
        "  LEFT JOIN ZENTA_VEN.TRANSPORTADORA T\n"
        "    ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
        "  LEFT JOIN ZENTA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
        "  LEFT JOIN ZENTA_RH.FUNCIONARIO A1 ON A1.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR\n"
        "  LEFT JOIN ZENTA_VEN.ENTIDADE E1 ON E1.ID_ENTIDADE = A1.ID_ENTIDADE\n"
        "  LEFT JOIN ZENTA_RH.FUNCIONARIO A2 ON A2.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR2\n"
        "  LEFT JOIN ZENTA_VEN.ENTIDADE E2 ON E2.ID_ENTIDADE = A2.ID_ENTIDADE\n"
        "  LEFT JOIN ZENTA_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
        "  LEFT JOIN ZENTA_FIS.BEM B ON B.ID_BEM = V.ID_BEM\n") +
    kDoRomaneio;

// The trip row: type 1 while every invoice stays in the company's state; the cargo value with
// two decimals as the host's session writes it (a decimal comma).
const std::string kInserirViagemTrafegus =
    std::string(
        "SELECT R.SEQUENCIAL_ROMANEIO VIAG_CODIGO_EXTERNO,\n"
        "       CASE WHEN COUNT(CASE WHEN NS.UF_DESTINO <> EMP.UF THEN 1 END) = 0\n"
        "            THEN '1' ELSE '2' END VIAG_TTRA_CODIGO,\n"
        "       PAR.CODIGO_PGR_PADRAO VIAG_PGPG_CODIGO,\n"
        "       T.CGC DOCUMENTO_TRANSPORTADOR,\n"
        "       T.RAZAO_SOCIAL,\n"
        "       T.ID_ENTIDADE,\n"
        "       ZENTA.TO_CHAR_NUMERO(SUM(NS.VALOR_TOTAL), 'FM999999999990D00') VIAG_VALOR_CARGA\n"
        "  FROM ZENTA_VEN.ROMANEIO R\n"
        "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "  JOIN ZENTA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "  JOIN ZENTA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "  JOIN ZENTA_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "  LEFT JOIN ZENTA_VEN.TRANSPORTADORA T\n"
        "    ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n") +
    kDoRomaneio +
    "\n   AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
    " GROUP BY R.SEQUENCIAL_ROMANEIO, PAR.CODIGO_PGR_PADRAO, T.CGC, T.RAZAO_SOCIAL, T.ID_ENTIDADE";

// The inner join gives no row for a manifest without a vehicle, and the trip then carries an empty
// "veiculos" list. The alias PLACA must go on matching the key "placa", since column() uses one
// name for both.
const std::string kVeiculoTrafegus =
    std::string("SELECT E.NUMERO_PLACA PLACA, E.UF_PLACA\n"
                "  FROM ZENTA_VEN.ROMANEIO R\n"
                "  JOIN ZENTA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n") +
    kDoRomaneio;

// A driver whose entity record is missing still gives a row, with CPF_MOTO null and so sent as
// empty text; a manifest without a driver gives none. The alias CPF_MOTO doubles as the JSON key.
const std::string kMotoristaTrafegus =
    std::string("SELECT F.NOME MOTORISTA_NOME, EN.CPF_CNPJ CPF_MOTO\n"
                "  FROM ZENTA_VEN.ROMANEIO R\n"
                "  JOIN ZENTA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
                "  LEFT JOIN ZENTA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n") +
    kDoRomaneio;

// The company's address; its coordinates from the customer record that carries its tax number.
const char* const kOrigemEmpresaTrafegus =
    "SELECT E.NOME_FANTASIA, E.ENDERECO, E.CEP, E.NUMERO, E.BAIRRO, E.CIDADE, E.UF,\n"
    "       C.LATITUDE REFE_LATITUDE, C.LONGITUDE REFE_LONGITUDE\n"
    "  FROM ZENTA_FIS.EMPRESA E\n"
    "  LEFT JOIN LATERAL (SELECT CL.LATITUDE, CL.LONGITUDE\n"
    "                       FROM ZENTA_FIN.CLIENTE CL\n"
    "                      WHERE CL.CGC = E.CGC\n"
    "                      ORDER BY CL.CODIGO_CLIENTE\n"
    "                      LIMIT 1) C ON TRUE\n"
    " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// A stop is the delivery place of an order when it has one, else its customer (the delivery
// customer when set); the street is cut so that street, comma and the whole number fit in 50.
const std::string kLocalEntregaTrafegus =
    std::string(
        "SELECT PARADA.CODIGO_CLIENTE,\n"
        "       SUBSTR(TRANSLATE(C.NOME_FANTAZIA, 'ÇÃÕ', 'CAO'), 1, 30) NOME_FANTASIA,\n"
        "       CASE WHEN LENGTH(S.RUA || ',' || S.NUMERO) > 50\n"
        "            THEN SUBSTR(S.RUA, 1, 49 - LENGTH(S.NUMERO))\n"
        "            ELSE S.RUA END || ',' || S.NUMERO ENDERECO,\n"
        "       S.NUMERO,\n"
        "       SUBSTR(S.CIDADE, 1, 30) MUNICIPIO,\n"
        "       SUBSTR(S.BAIRRO, 1, 30) BAIRRO,\n"
        "       S.UF ESTADO,\n"
        "       ZENTA.SO_NUMERO(S.CEP) CEP,\n"
        "       SUBSTR(S.LATITUDE, 1, 10) LATITUDE,\n"
        "       SUBSTR(S.LONGITUDE, 1, 10) LONGITUDE,\n"
        "       SUBSTR(REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', ''), 1, 14) CNPJ,\n"
        "       CI.CODIGO_MUNICIPIO_IBGE\n"
        "  FROM (SELECT COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) CODIGO_CLIENTE,\n"
        "               P.SEQUENCIAL_LOCAL_ENTREGA,\n"
        "               MIN(P.ORDEM_CARREGAMENTO) ORDEM_CARREGAMENTO\n"
        "          FROM ZENTA_VEN.ROMANEIO R\n"
        "          JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n") +
    kDoRomaneio +
    "\n         GROUP BY COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE),\n"
    "                  P.SEQUENCIAL_LOCAL_ENTREGA) PARADA\n"
    "  JOIN ZENTA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = PARADA.CODIGO_CLIENTE\n"
    "  LEFT JOIN ZENTA_FIN.LOCAL_ENTREGA L\n"
    "    ON L.SEQUENCIAL_LOCAL_ENTREGA = PARADA.SEQUENCIAL_LOCAL_ENTREGA\n"
    " CROSS JOIN LATERAL (\n"
    "       SELECT COALESCE(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                            THEN L.ENDERECO ELSE C.ENDERECO END, '') RUA,\n"
    "              COALESCE(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                            THEN L.NUMERO ELSE C.NUMERO END, '') NUMERO,\n"
    "              CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                   THEN L.BAIRRO ELSE C.BAIRRO END BAIRRO,\n"
    "              CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                   THEN L.CIDADE ELSE C.CIDADE END CIDADE,\n"
    "              CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                   THEN L.UF ELSE C.UF END UF,\n"
    "              CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                   THEN L.CEP ELSE C.CEP END CEP,\n"
    "              CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                   THEN L.LATITUDE ELSE C.LATITUDE END LATITUDE,\n"
    "              CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                   THEN L.LONGITUDE ELSE C.LONGITUDE END LONGITUDE,\n"
    "              CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL\n"
    "                   THEN L.CODIGO_CIDADE ELSE C.CODIGO_CIDADE END CODIGO_CIDADE) S\n"
    "  LEFT JOIN ZENTA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = S.CODIGO_CIDADE\n"
    " WHERE COALESCE(S.UF, ' ') <> 'EX'\n"
    " ORDER BY PARADA.ORDEM_CARREGAMENTO, PARADA.CODIGO_CLIENTE, PARADA.SEQUENCIAL_LOCAL_ENTREGA";

// Q_ClienteUltimaEntregaTrafegus: the stop loaded first, delivered last.
const std::string kClienteUltimaEntregaTrafegus = kLocalEntregaTrafegus + "\n LIMIT 1";

// The active transport documents of the manifest's invoices for one stop's customer; the first
// stop's are its destination's too (Q_ConhecimentoUltimaEntregaTrafegus).
const std::string kConhecimentosTrafegus =
    std::string(
        "SELECT DISTINCT CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE\n"
        "  FROM ZENTA_VEN.ROMANEIO R\n"
        "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "  JOIN ZENTA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "  JOIN ZENTA_NFE.CTE_NOTA CN ON CN.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
        "  JOIN ZENTA_NFE.CTE CT ON CT.ID_CTE = CN.ID_CTE\n") +
    kDoRomaneio +
    "\n   AND COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) = :CODIGO_CLIENTE\n"
    "   AND CT.SITUACAO = 'A'\n"
    " ORDER BY CT.NUMERO_DOCUMENTO, CT.ID_CTE";

// The aliases are the JSON keys of each invoice, apart from case, and conhecimentos() reads them
// by those names.
const char* const kNFeConhecimentosTrafegus =
    "SELECT NS.NUMERO_NOTA VNFI_NUMERO, NS.SEQUENCIAL_PEDIDO VNFI_PEDIDO,\n"
    "       NS.VALOR_TOTAL VNFI_VALOR\n"
    "  FROM ZENTA_NFE.CTE_NOTA CN\n"
    "  JOIN ZENTA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = CN.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE CN.ID_CTE = :ID_CTE\n"
    " ORDER BY NS.NUMERO_NOTA, NS.SEQUENCIAL_NOTA_SAIDA";

// The two parameters that kDoRomaneio names. A statement with a further one, such as
// kConhecimentosTrafegus with its customer, has to build its own list.
Params romaneioParams(int codigoEmpresa, double sequencialRomaneio) {
    return {{"CODIGO_EMPRESA", codigoEmpresa}, {"SEQUENCIAL_ROMANEIO", sequencialRomaneio}};
}

// A column as the workstation shows it: numbers in its format, null as empty text; a row past
// the end (a query that found nothing) reads as nulls.
std::string cell(const Result& rows, int row, std::string_view column,
                 const RegionalSettings& regional) {
    if (row >= rows.rowCount())
        return {};
    const Value value = rows.value(row, column);
    return value.isNumber() ? ravex::numberText(value, regional) : value.toString();
}

// Reads the first row with default regional settings instead of the workstation's, since these
// texts go into addresses, log keys and comparisons. A query without rows gives empty text, so
// callers need no check of their own.
std::string firstCell(const Result& rows, std::string_view column) {
    return cell(rows, 0, column, RegionalSettings{});
}

// ---- The trip document ----

struct DocumentSource {
    // The database and the settings are held by reference: a source is built on the stack of
    // documentoViagem and must not outlive what that function was given.
    Database& db;
    int codigoEmpresa;
    double sequencialRomaneio;
    const RegionalSettings& regional;
};

// One query finds the documents of the customer, then one more per document finds its invoices,
// which are nested in it. A customer without active documents gives an empty array, which local()
// leaves out of the stop.
Json conhecimentos(const DocumentSource& source, const Value& codigoCliente) {
    const Result documentos =
        source.db.query(kConhecimentosTrafegus, {{"CODIGO_EMPRESA", source.codigoEmpresa},
                                                 {"SEQUENCIAL_ROMANEIO", source.sequencialRomaneio},
                                                 {"CODIGO_CLIENTE", codigoCliente}});
    Json list = Json::array();
    for (int r = 0; r < documentos.rowCount(); ++r) {
        const auto text = [&](std::string_view column) {
            return cell(documentos, r, column, source.regional);
        };
        Json documento;
        documento["vlco_numero"] = text("NUMERO_DOCUMENTO");
        documento["vlco_valor"] = text("VALOR_PRESTACAO_SERVICO_TOTAL");
        // ID_CTE is selected only to reach the invoices; it is not sent. The raw value is bound,
        // not the text that cell() would format.
        const Result notas =
            source.db.query(kNFeConhecimentosTrafegus, {{"ID_CTE", documentos.value(r, "ID_CTE")}});
        // Set before the loop so that the key is there, as an empty array, even when the query
        // gives no invoice.
        documento["notas_fiscais"] = Json::array();
        for (int n = 0; n < notas.rowCount(); ++n) {
            Json nota;
            // One name serves as the JSON key and as the column to read, so renaming an alias in
            // kNFeConhecimentosTrafegus means changing it here, and with it the document sent.
            for (const char* column : {"vnfi_numero", "vnfi_pedido", "vnfi_valor"})
                nota[column] = cell(notas, n, column, source.regional);
            documento["notas_fiscais"].push_back(std::move(nota));
        }
        list.push_back(std::move(documento));
    }
    return list;
}

// Where a place's keys come from: a stop's (and the destination's) columns, or the company's.
struct PlaceColumns {
    const char* descricao;
    const char* endereco;
    const char* cidade;
    const char* estado;
    const char* latitude;
    const char* longitude;
};
// The names are matched to the fields by position. All fields have the same type, so two swapped
// names would compile and send, for instance, the latitude as the longitude. A stop gives its city
// as the IBGE code.
const PlaceColumns kLocalColumns{"NOME_FANTASIA", "ENDERECO", "CODIGO_MUNICIPIO_IBGE",
                                 "ESTADO",        "LATITUDE", "LONGITUDE"};
// The company's query has no IBGE code, so its city goes out by name under the same key,
// "cida_descricao_ibge".
const PlaceColumns kOrigemColumns{"NOME_FANTASIA", "ENDERECO",      "CIDADE", "UF",
                                  "REFE_LATITUDE", "REFE_LONGITUDE"};

// Builds the keys shared by origin, stops and destination. CEP, NUMERO and BAIRRO are read by
// fixed names, so both queries must offer them; the rest comes through the column table. A row
// past the end still gives the complete object, with empty texts.
Json place(const DocumentSource& source, const Result& rows, int row, const PlaceColumns& c) {
    const auto text = [&](std::string_view column) {
        return cell(rows, row, column, source.regional);
    };
    Json fields;
    fields["vloc_descricao"] = text(c.descricao);
    fields["logradouro"] = text(c.endereco);
    // Neither query selects a complement or a country, so "complemento" and "pais" go out as empty
    // text to keep the object's shape.
    fields["complemento"] = "";
    fields["cep"] = text("CEP");
    fields["numero"] = text("NUMERO");
    fields["bairro"] = text("BAIRRO");
    fields["cida_descricao_ibge"] = text(c.cidade);
    fields["sigla_estado"] = text(c.estado);
    fields["pais"] = "";
    fields["refe_latitude"] = text(c.latitude);
    fields["refe_longitude"] = text(c.longitude);
    return fields;
}

// A stop, or the destination, of the trip; `conhecimentos` only where there are documents.
Json local(const DocumentSource& source, const Result& rows, int row) {
    Json stop = place(source, rows, row, kLocalColumns);
    // rows.value is called directly here, without the check that cell() makes, so the row must
    // exist. It does not when a trip has no stops and its destination is asked for at row 0.
    if (row < rows.rowCount()) {
        // The customer's code is passed on as the raw value, because a formatted number might no
        // longer match the column in the query.
        Json documentos = conhecimentos(source, rows.value(row, "CODIGO_CLIENTE"));
        if (!documentos.empty())
            stop["conhecimentos"] = std::move(documentos);
    }
    return stop;
}

// The origin is the company itself, not a place of the manifest. No documents are attached to it,
// which is why it goes through place() and not local().
Json origem(const DocumentSource& source) {
    const Result empresa =
        source.db.query(kOrigemEmpresaTrafegus, {{"CODIGO_EMPRESA", source.codigoEmpresa}});
    return place(source, empresa, 0, kOrigemColumns);
}

// An array of one-key objects, one per row.
Json column(const Result& rows, const char* key, const RegionalSettings& regional) {
    // A vehicle with the plate ABC1D23 gives [{"placa":"ABC1D23"}], and no rows give [], since the
    // list starts as an array and not as null.
    Json list = Json::array();
    for (int r = 0; r < rows.rowCount(); ++r)
        list.push_back(Json{{key, cell(rows, r, key, regional)}});
    return list;
}

// ---- Requests ----

using Store = std::function<void(const std::string& code)>;

// Writes to the vehicle named by the manifest's CODIGO_VEICULO, though Trafegus was asked by
// plate. Without a manifest row the code is bound as Value(), so the statement has no vehicle to
// match.
void storeVehicle(MonitoringForm& form, const std::string& code) {
    form.db().execute(
        "UPDATE ZENTA_FRO.EQUIPAMENTO\n"
        "   SET ID_INTEGRACAO_TRAFEGUS = :ID_INTEGRACAO_TRAFEGUS\n"
        " WHERE CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO",
        {{"ID_INTEGRACAO_TRAFEGUS", code},
         {"CODIGO_EQUIPAMENTO",
          form.romaneio().empty() ? Value() : form.romaneio().value(0, "CODIGO_VEICULO")}});
}

// Drivers and delivery assistants keep their Trafegus code on their staff record.
Store storeStaff(MonitoringForm& form, const std::string& idEntidade) {
    // The entity id is copied into the callback, but the form is held by reference, so the
    // callback may run only while the form exists. Both lookup and insertion call it before they
    // return.
    return [&form, idEntidade](const std::string& code) {
        form.db().execute(
            "UPDATE ZENTA_RH.FUNCIONARIO\n"
            "   SET ID_MOTORISTA_TRAFEGUS = :ID_MOTORISTA_TRAFEGUS\n"
            " WHERE ID_ENTIDADE = :ID_ENTIDADE",
            {{"ID_MOTORISTA_TRAFEGUS", code}, {"ID_ENTIDADE", textOrNull(idEntidade)}});
    };
}

// What one lookup differs in from the next. The callers fill it by position, and many neighbours
// share a type, so a new field or a changed order must be carried to each of them.
struct LookupStep {
    const char* progress;
    std::string key; // appended to the resource's address
    std::string description;
    std::string logKey;
    const char* foundLine;
    LogColour foundColour;
    const char* notFoundLine;
    LogColour notFoundColour;
    const char* errorLine;
};

// A lookup by key: found when the answer has a "codigo"; otherwise the insertion runs. An
// answer that never came or is not JSON ends the operation.
bool lookup(MonitoringForm& form, double idApi, const std::string& recurso, const LookupStep& step,
            const Store& store, const std::function<bool()>& insert) {
    // The user sees the step before any request goes out, so a slow or failing call can be told
    // apart by the last line shown.
    form.exibirLog(step.progress, LogColour::Black);
    const IntegrationResource resource = form.resolveResource(idApi, recurso, recurso);
    // The key is joined on with no separator, so the resource's address must already end where a
    // key can follow. Encoding keeps characters of the key from being read as part of the address.
    const std::string address = resource.recurso + percentEncode(step.key);
    const Exchange exchange = form.send({HttpMethod::Get, address, std::nullopt});
    // Logged before the answer is judged, so that one which is not acceptable JSON leaves its row
    // too. The request column holds the address, as a GET has no body.
    if (exchange.answered)
        form.gravarLog(recurso, 2, step.description, exchange.answer, address, step.logKey,
                       exchange.status);
    // Both cases end the operation instead of falling through to the insertion: without a readable
    // answer it is unknown whether the record exists, and inserting could make a second one.
    if (!exchange.answered || !acceptsBoundedJson(exchange.answer)) {
        const FailureContext& context =
            form.fail({999, recurso, "", exchange.answer, step.description});
        form.exibirLog(step.errorLine + exchange.answer, LogColour::Red);
        throw OperationAborted(context);
    }
    // Any acceptable JSON without a filled "codigo" counts as not found, an answer that lists
    // errors included.
    const std::string codigo = getCamposJsonString(exchange.answer, "codigo");
    if (codigo.empty()) {
        form.exibirLog(step.notFoundLine, step.notFoundColour);
        // The result can be dropped: a refusal sets the form's error, which OperacaoEnvia tests
        // after each step, and an unreadable answer throws.
        insert();
        return true;
    }
    form.exibirLog(step.foundLine, step.foundColour);
    // The carrier passes no callback, because its code is not kept; calling an empty std::function
    // would throw.
    if (store)
        store(codigo);
    return true;
}

// What one insertion differs in from the next, filled by position like LookupStep. The body is a
// function and not a text, so that the trip's queries and its clock reading happen as late as
// possible.
struct InsertionStep {
    const char* progress;
    std::function<std::string()> body; // written once the resource is resolved
    const char* codeField;
    const char* successLine;
    std::string description;
    std::string key;
    // The log key of a refusal. It equals `key` except for the vehicle, which puts "Romaneio: "
    // before the manifest's key.
    std::string failureKey;
    // The refusal's line: the prefix, then the "error" list, or the first "error" text that the
    // field search finds when `errorBySearch`.
    const char* refusalPrefix;
    // Set for the assistant and the carrier. The others show the whole "error" list as JSON text.
    bool errorBySearch;
    const char* errorLine;
    // Filled only for the trip, with kVerifique; the other insertions leave it empty.
    const char* errorSuffix;
};

// An insertion: success stores the code handed out; a refusal shows the errors and sets the
// form's error, which ends the chain; an answer that cannot be read ends the operation.
bool insertion(MonitoringForm& form, double idApi, const std::string& recurso,
               const InsertionStep& step, const Store& store) {
    form.exibirLog(step.progress, LogColour::Black);
    const IntegrationResource resource = form.resolveResource(idApi, recurso, recurso);
    // One text serves the request, the failure and the log. A second call of step.body() could
    // give a different one, as the trip's body holds times counted from the present moment.
    const std::string body = step.body();
    const Exchange exchange = form.send({HttpMethod::Post, resource.recurso, body});
    // No answer and an unreadable answer both become nullopt, so one branch handles them. The
    // message then shows whatever text the exchange holds.
    const std::optional<InsertionAnswer> answer =
        exchange.answered ? readInsertionAnswer(exchange.answer, step.codeField) : std::nullopt;
    if (!answer) {
        const FailureContext& context =
            form.fail({exchange.status, recurso, body, exchange.answer, step.description});
        form.exibirLog(step.errorLine + exchange.answer + step.errorSuffix, LogColour::Red);
        throw OperationAborted(context);
    }
    // The code in the answer decides, not the HTTP status, which is only logged. `store` is called
    // without a test, so each caller must pass one that can be called, even if it does nothing.
    if (!answer->code.empty()) {
        // The code is kept with the row of the exchange that handed it out.
        form.gravarLog(form.logEntry(recurso, 0, step.description, exchange.answer, body, step.key,
                                     exchange.status),
                       [&] { store(answer->code); });
        form.exibirLog(step.successLine, LogColour::Green);
        return true;
    }
    const std::string errors =
        step.errorBySearch ? getCamposJsonString(exchange.answer, "error") : answer->errors;
    form.exibirLog(step.refusalPrefix + errors, LogColour::Red);
    // The function still returns true after a refusal, because the request itself was carried
    // through. The error flag is what stops the chain, so a caller must test vErro and not the
    // result alone.
    form.setErro();
    form.gravarLog(recurso, 0, step.description, exchange.answer, body, step.failureKey, 999);
    return true;
}

// What activation and cancelling differ in. `logRefusal` and `raise` are set for activation only:
// its refusals leave a log row and a missing answer throws, while cancelling just returns false in
// both cases.
struct StatusStep {
    int novoStatus;     // sent to Trafegus
    int statusRomaneio; // kept on the manifest on 201
    const char* progress;
    const char* successLine;
    const char* description;
    bool logRefusal;
    const char* pendingDescription;
    const char* errorLine;
    bool raise;
};

// A change of the trip's status: 201 moves the manifest's status; any other answer is shown as
// it came; no answer at all is an error.
bool statusRequest(MonitoringForm& form, double idApi, const std::string& recurso,
                   const StatusStep& step) {
    form.exibirLog(step.progress, LogColour::Black);
    const IntegrationResource resource = form.resolveResource(idApi, recurso, recurso);
    // The manifest is read again instead of taken from form.romaneio(), because in the sending
    // chain InserirViagem has written the trip's id only a moment before.
    const Result romaneio = queryRomaneio(form.db(), form.vCodigoEmpresa, form.vSequencialRomaneio);
    // With no manifest row "0" takes the id's place, so that the address never keeps its
    // placeholder.
    const std::string viagem = romaneio.empty() ? "0" : romaneio.text(0, "ID_VIAGEM_TRAFEGUS");
    // With trip 57, ":id_viagem" in the resource's address becomes "57". An address without the
    // placeholder would go out unchanged, with no trip in it.
    const std::string address = ReplaceAll(resource.recurso, ":id_viagem", percentEncode(viagem));
    const std::string body = statusViagemBody(step.novoStatus);
    const Exchange exchange = form.send({HttpMethod::Put, address, body});
    if (!exchange.answered) {
        const FailureContext& context =
            form.fail({exchange.status, recurso, body, exchange.answer, step.pendingDescription});
        form.exibirLog(step.errorLine + exchange.answer + kVerifique, LogColour::Red);
        // The failure has been handed to the form and shown by now; `raise` only decides whether
        // the caller sees an exception or false.
        if (step.raise)
            throw OperationAborted(context);
        return false;
    }
    const bool effected = exchange.status == 201;
    // Built before the branches because both may write it; the HTTP status in it is the real one,
    // whatever the outcome.
    const LogEntry entry = form.logEntry(recurso, 0, step.description, exchange.answer, body,
                                         form.romaneioKey(), exchange.status);
    if (effected) {
        // The manifest's status is changed inside the callback of the log call, as insertion does
        // with its codes, so the change stays tied to the row of the exchange that caused it.
        form.gravarLog(entry, [&] { form.setStatusMonitoramento(step.statusRomaneio); });
        form.exibirLog(step.successLine, LogColour::Green);
        return true;
    }
    // A refusal does not set the form's error here; callers learn of it from the false returned.
    form.exibirLog(exchange.answer, LogColour::Red);
    if (step.logRefusal)
        form.gravarLog(entry.resourceName, entry.tipo, entry.description, entry.answer,
                       entry.request, entry.key, entry.statusCode);
    return false;
}

} // namespace

// Also the source of the carrier's name in EnviarTransportador, not only of the assistants.
Result queryBuscaAjudanteRomaneio(Database& db, int codigoEmpresa, double sequencialRomaneio) {
    return db.query(kBuscaAjudanteRomaneio, romaneioParams(codigoEmpresa, sequencialRomaneio));
}

// Gives no row when the manifest has no order with an outgoing invoice or when its SITUACAO is
// 'C'. The trip document then has an empty list, and the carrier's document reads as empty text.
Result queryInserirViagemTrafegus(Database& db, int codigoEmpresa, double sequencialRomaneio) {
    return db.query(kInserirViagemTrafegus, romaneioParams(codigoEmpresa, sequencialRomaneio));
}

// One row per customer and delivery place, placed by the lowest loading order of its orders:
// orders 3 and 5 for the same place make one stop at 3. Stops whose state is 'EX' are left out. In
// the address, a number of four characters leaves 49 - 4 = 45 for a long street, and 45 + 1 + 4
// makes 50.
Result queryLocalEntregaTrafegus(Database& db, int codigoEmpresa, double sequencialRomaneio) {
    return db.query(kLocalEntregaTrafegus, romaneioParams(codigoEmpresa, sequencialRomaneio));
}

// Trafegus takes each record as a list of one: insertionBody("veiculo", {"placa":"ABC1D23"}) gives
// {"veiculo":[{"placa":"ABC1D23"}]}.
std::string insertionBody(std::string_view list, const nlohmann::ordered_json& object) {
    Json body;
    body[std::string(list)] = Json::array({object});
    return body.dump();
}

// Sorts an answer into three outcomes: a code (accepted), a list of errors with an empty code
// (refused), or nullopt (cannot be read as either). insertion() treats the last as a failure that
// ends the operation, so loosening a test here turns aborts into refusals.
std::optional<InsertionAnswer> readInsertionAnswer(std::string_view answer,
                                                   std::string_view codeField) {
    const Json parsed = parseBoundedJsonOrDiscarded(answer);
    // Covers text that did not parse as well as valid JSON of another kind, such as an array or a
    // bare number.
    if (!parsed.is_object())
        return std::nullopt;
    InsertionAnswer read;
    // The code is looked for first, so an answer with both a code and an "error" list counts as
    // accepted, and its errors are not read.
    read.code = getCamposJsonString(answer, codeField);
    if (!read.code.empty())
        return read;
    const auto errors = parsed.find("error");
    // Only an array counts as a refusal; an "error" that is plain text makes the answer
    // unreadable.
    if (errors == parsed.end() || !errors->is_array())
        return std::nullopt;
    // Kept as JSON text, brackets and quotes included, and shown to the user in that form.
    read.errors = errors->dump();
    return read;
}

// Adds to a local time the offset that the process's time zone has at that very moment, so a date
// under daylight saving gets its own offset. Half past two in the afternoon, three hours behind
// UTC, ends in "T14:30:00.000-03:00".
std::string localIsoTime(const DateTime& local) {
    std::tm broken{};
    // std::tm counts years from 1900 and months from zero.
    broken.tm_year = local.year() - 1900;
    broken.tm_mon = local.month() - 1;
    broken.tm_mday = local.day();
    broken.tm_hour = local.hour();
    broken.tm_min = local.minute();
    broken.tm_sec = local.second();
    // -1 leaves it to mktime to find out whether daylight saving applies; 0 would claim that it
    // does not and could shift the hour.
    broken.tm_isdst = -1;
    const std::time_t instant = std::mktime(&broken);
    std::tm zoned{};
    long offset = 0;
    // tm_gmtoff is in seconds east of UTC, so it is negative in the Americas.
    if (instant != -1 && localtime_r(&instant, &zoned))
        offset = zoned.tm_gmtoff;
    // The text comes from the value given and not from `zoned`, because std::tm has no
    // milliseconds.
    const std::string text = local.format("yyyy-mm-ddThh:nn:ss.zzz");
    if (offset == 0)
        return text + "Z";
    // The sign is taken off first so that the division and the remainder are both positive: -12600
    // seconds make 210 minutes, which is 3 and 30, written "-03:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    return fmt::format("{}{}{:02}:{:02}", text, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

// Runs the trip's queries and nests their rows into one document: the trip, its vehicle and
// driver, the origin, the stops with their transport documents and the destination. The keys keep
// the order in which they are set here. Without a trip row the result is an empty "viagem" list,
// and the inner queries do not run.
std::string documentoViagem(Database& db, int codigoEmpresa, double sequencialRomaneio,
                            const std::string& polyline, const DateTime& now,
                            const RegionalSettings& regional) {
    const DocumentSource source{db, codigoEmpresa, sequencialRomaneio, regional};
    const Params params = romaneioParams(codigoEmpresa, sequencialRomaneio);
    const Result viagens = db.query(kInserirViagemTrafegus, params);
    Json list = Json::array();
    for (int r = 0; r < viagens.rowCount(); ++r) {
        const auto text = [&](std::string_view name) { return cell(viagens, r, name, regional); };
        Json viagem;
        viagem["viag_codigo_externo"] = text("VIAG_CODIGO_EXTERNO");
        viagem["viag_ttra_codigo"] = text("VIAG_TTRA_CODIGO");
        viagem["viag_pgpg_codigo"] = text("VIAG_PGPG_CODIGO");
        viagem["documento_transportador"] = text("DOCUMENTO_TRANSPORTADOR");
        // The query writes the sum with a decimal comma and no thousands separator, so the comma
        // replaced is the decimal one: "1234,50" becomes "1234.50". A grouping mark added to that
        // format would break the number.
        viagem["viag_valor_carga"] = ReplaceAll(text("VIAG_VALOR_CARGA"), ",", ".");
        viagem["veiculos"] = column(db.query(kVeiculoTrafegus, params), "placa", regional);
        viagem["motoristas"] = column(db.query(kMotoristaTrafegus, params), "cpf_moto", regional);
        // The start is set ten minutes after `now`, and the end a day after `now`, not after the
        // start: sent at 14:00, the trip runs from 14:10 until 14:00 the next day.
        viagem["viag_previsao_inicio"] = localIsoTime(now.addSeconds(600));
        viagem["viag_previsao_fim"] = localIsoTime(now.addSeconds(24 * 60 * 60));
        viagem["coordenadas"] = polyline;
        viagem["origem"] = origem(source);
        // The stops go out in loading order, the order of the query, and each one runs further
        // queries for its documents.
        const Result locais = db.query(kLocalEntregaTrafegus, params);
        viagem["locais"] = Json::array();
        for (int s = 0; s < locais.rowCount(); ++s)
            viagem["locais"].push_back(local(source, locais, s));
        // The same query cut to its first row, so the destination is also the first entry of
        // "locais". With no stops, row 0 does not exist and the destination goes out with empty
        // texts.
        viagem["destino"] = local(source, db.query(kClienteUltimaEntregaTrafegus, params), 0);
        list.push_back(std::move(viagem));
    }
    Json document;
    document["viagem"] = std::move(list);
    // Indented by two spaces, and the same text goes into the log as the request.
    return document.dump(2);
}

// The doubled braces are how fmt writes a single one: 1 gives {"status_viagem": {"id_novo_status":
// 1}} after a leading space.
std::string statusViagemBody(int novoStatus) {
    return fmt::format(" {{\"status_viagem\": {{\"id_novo_status\": {}}}}}", novoStatus);
}

// Looks the vehicle up by its plate. When it is found the code is written again, even if one was
// already stored; when not, EnviarVeiculoTrafegus inserts it under its own resource name and
// stores the new code in the same column.
bool BuscarVeiculoTrafegus(MonitoringForm& form, double idApi, const std::string& recurso) {
    const std::string placa = firstCell(form.romaneio(), "PLACA_VEICULO");
    return lookup(
        form, idApi, recurso,
        {"Buscando veículo", placa, "BuscarVeiculo Placa: " + placa, form.romaneioKey(),
         "Veículo encontrado, iniciando atualização do veículo", LogColour::Green,
         "Veículo não encontrado, iniciando inclusão do veículo", LogColour::Black,
         "Atenção! Falha na Busca de Veículo - "},
        [&form](const std::string& code) { storeVehicle(form, code); },
        [&form, idApi] { return EnviarVeiculoTrafegus(form, idApi, "EnviarVeiculo"); });
}

// Sends the plate and the wheel type of the manifest's vehicle. The lookup answers with "codigo",
// but an insertion hands its code out as "codigo_veiculo", so the field name belongs to the step.
bool EnviarVeiculoTrafegus(MonitoringForm& form, double idApi, const std::string& recurso) {
    const std::string placa = firstCell(form.romaneio(), "PLACA_VEICULO");
    Json veiculo;
    veiculo["placa"] = placa;
    veiculo["tipo_veiculo"] = firstCell(form.romaneio(), "TIPO_RODADO");
    // The body's lambda refers to the local `veiculo`, which works because insertion() calls it
    // before returning. The step must not be kept beyond this call.
    return insertion(form, idApi, recurso,
                     {"Enviando veículo", [&] { return insertionBody("veiculo", veiculo); },
                      "codigo_veiculo", "Veículo enviado com sucesso!",
                      "EnviarVeiculo Placa: " + placa, form.romaneioKey(),
                      "Romaneio: " + form.romaneioKey(), "Falha! ", false,
                      "Atenção! Falha no Envio de Veículo - ", ""},
                     [&form](const std::string& code) { storeVehicle(form, code); });
}

// Trafegus is asked by the driver's tax number, while the code is stored, and the exchange logged,
// under the entity id. Both come from the manifest row that the form holds.
bool BuscarMotorista(MonitoringForm& form, double idApi, const std::string& recurso) {
    const std::string entidade = firstCell(form.romaneio(), "ID_ENTIDADE_MOTORISTA");
    return lookup(form, idApi, recurso,
                  {"Buscando motorista", firstCell(form.romaneio(), "CPF_CNPJ_MOTORISTA"),
                   "BuscarMotorista Romaneio: " + form.romaneioKey(), entidade,
                   "Motorista encontrado, iniciando atualização do motorista", LogColour::Green,
                   "Motorista não encontrado, iniciando inclusão do motorista", LogColour::Black,
                   "Atenção! Falha na Busca de Motorista - "},
                  storeStaff(form, entidade),
                  [&form, idApi] { return EnviarMotorista(form, idApi, "EnviarMotorista"); });
}

// The name comes from the manifest row as well, so this query and the lookup describe the same
// driver. The code is stored through storeStaff, just as after a successful lookup.
bool EnviarMotorista(MonitoringForm& form, double idApi, const std::string& recurso) {
    const std::string entidade = firstCell(form.romaneio(), "ID_ENTIDADE_MOTORISTA");
    Json motorista;
    motorista["cpf_motorista"] = firstCell(form.romaneio(), "CPF_CNPJ_MOTORISTA");
    motorista["nome"] = firstCell(form.romaneio(), "NOME");
    const std::string description = "EnviarMotorista Romaneio: " + form.romaneioKey();
    return insertion(form, idApi, recurso,
                     {"Enviando Motorista", [&] { return insertionBody("motorista", motorista); },
                      "codigo_motorista", "Motorista enviado com sucesso!", description, entidade,
                      entidade, "Falha! ", false, "Atenção! Falha no Envio do Motorista - ", ""},
                     storeStaff(form, entidade));
}

// Works like BuscarMotorista, but reads the ENTREGADOR columns of the assistants' query. The code
// lands in ID_MOTORISTA_TRAFEGUS too, the column that drivers use, on the assistant's own staff
// record.
bool BuscarAjudante(MonitoringForm& form, double idApi, const std::string& recurso) {
    const Result& ajudantes = form.buscaAjudanteRomaneio();
    const std::string entidade = firstCell(ajudantes, "ID_ENTIDADE_ENTREGADOR");
    return lookup(form, idApi, recurso,
                  {"Buscando Ajudante", firstCell(ajudantes, "CPF_CNPJ_ENTREGADOR"),
                   "BuscarAjudante Romaneio:" + form.romaneioKey(), entidade,
                   "Ajudante encontrado, iniciando atualização do ajudante", LogColour::Black,
                   "Ajudante não encontrado, iniciando inclusão do ajudante", LogColour::Green,
                   "Atenção! Falha na Busca do Ajudante - "},
                  storeStaff(form, entidade),
                  [&form, idApi] { return EnviarAjudante(form, idApi, "EnviarAjudante"); });
}

// The code of an assistant comes back as "codigo_embarcador", unlike the driver's. A refusal shows
// the text found by searching for "error", not the whole list.
bool EnviarAjudante(MonitoringForm& form, double idApi, const std::string& recurso) {
    const Result& ajudantes = form.buscaAjudanteRomaneio();
    const std::string entidade = firstCell(ajudantes, "ID_ENTIDADE_ENTREGADOR");
    Json ajudante;
    ajudante["cpf_ajudante"] = firstCell(ajudantes, "CPF_CNPJ_ENTREGADOR");
    ajudante["nome"] = firstCell(ajudantes, "ENTREGADOR_NOME");
    return insertion(form, idApi, recurso,
                     {"Enviando ajudante", [&] { return insertionBody("ajudante", ajudante); },
                      "codigo_embarcador", "Ajudante enviado com sucesso!",
                      "EnviarAjudante Romaneio: " + form.romaneioKey(), entidade, entidade,
                      "Falha! ", true, "Atenção! Falha no Envio do Ajudante - ", ""},
                     storeStaff(form, entidade));
}

// Checks the carrier's document before anything is sent about it, then looks the carrier up and
// inserts it when it is not found.
bool BuscarTransportador(MonitoringForm& form, double idApi, const std::string& recurso) {
    // Trafegus would take a carrier without a document, and the trip would carry nobody's.
    const Result carrier =
        form.db().query("SELECT T.CGC, T.RAZAO_SOCIAL\n"
                        "  FROM ZENTA_VEN.ROMANEIO R\n"
                        "  LEFT JOIN ZENTA_VEN.TRANSPORTADORA T\n"
                        "    ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n" +
                            std::string(kDoRomaneio),
                        romaneioParams(form.vCodigoEmpresa, form.vSequencialRomaneio));
    // A document of blanks counts as missing. The outer join gives empty texts both for a manifest
    // without a carrier and for a carrier without a document; the name tells the two apart and
    // picks the message.
    if (trim(firstCell(carrier, "CGC")).empty()) {
        const std::string nome = trim(firstCell(carrier, "RAZAO_SOCIAL"));
        form.exibirLog(
            nome.empty()
                ? "Atenção, o romaneio " + form.romaneioKey() +
                      " não tem transportador com CNPJ/CPF: informe a transportadora do romaneio "
                      "e envie novamente"
                : "Atenção, o transportador " + nome + " do romaneio " + form.romaneioKey() +
                      " não tem CNPJ/CPF cadastrado: informe o documento do transportador e "
                      "envie novamente",
            LogColour::Red);
        // Ends the chain before the trip is inserted. The vehicle, the driver and the assistant
        // have been handled by then and stay registered, so a repeated sending finds them.
        form.setErro();
        return false;
    }
    // Taken from the trip's own query, so that the carrier looked up here is the one that
    // "documento_transportador" names in the trip. It also serves as the log key.
    const std::string documento = firstCell(
        queryInserirViagemTrafegus(form.db(), form.vCodigoEmpresa, form.vSequencialRomaneio),
        "DOCUMENTO_TRANSPORTADOR");
    return lookup(
        form, idApi, recurso,
        {"Buscando Transportador", documento, "BuscarTransportador Romaneio: " + form.romaneioKey(),
         documento, "Transportador encontrado", LogColour::Green,
         "Transportador não encontrado, iniciando inclusão do transportador", LogColour::Green,
         "Atenção! Falha na Busca do Transportador - "},
        nullptr,
        [&form, idApi] { return EnviarTransportador(form, idApi, "EnviarTransportador"); });
}

// Reads the document from the same query as the lookup and the trip, so the three agree. The name
// is sent twice, as "nome" and as "razao_social".
bool EnviarTransportador(MonitoringForm& form, double idApi, const std::string& recurso) {
    const std::string documento = firstCell(
        queryInserirViagemTrafegus(form.db(), form.vCodigoEmpresa, form.vSequencialRomaneio),
        "DOCUMENTO_TRANSPORTADOR");
    const std::string razaoSocial = firstCell(form.buscaAjudanteRomaneio(), "RAZAO_SOCIAL");
    Json transportador;
    transportador["documento_transportador"] = documento;
    transportador["tipo_pessoa"] = "pjur";
    transportador["nome"] = razaoSocial;
    transportador["razao_social"] = razaoSocial;
    // The callback does nothing but must be there: insertion() calls it on success without testing
    // it, and an empty std::function would throw after Trafegus had accepted the carrier.
    return insertion(form, idApi, recurso,
                     {"Enviando Transportador",
                      [&] { return insertionBody("transportador", transportador); },
                      "codigo_transportador", "Transportador enviado com sucesso!",
                      "EnviarTransportador Romaneio: " + form.romaneioKey(), documento, documento,
                      "Falha! ", true, "Atenção! Falha no Envio do Transportador - ", ""},
                     [](const std::string&) {});
}

// Sends the whole trip and, when it is accepted, puts the manifest at status 1 with the trip's id.
// The vehicle, driver and carrier it refers to by plate and document are registered by the earlier
// steps.
bool InserirViagem(MonitoringForm& form, double idApi, const std::string& recurso) {
    const std::string description = "InserirViagem Romaneio: " + form.romaneioKey();
    // Only a function at this point: the queries run and the clock is read when insertion() asks
    // for the body, so the ten minutes to the start count from just before sending.
    const auto document = [&form] {
        return documentoViagem(form.db(), form.vCodigoEmpresa, form.vSequencialRomaneio,
                               firstCell(form.romaneio(), "POLYLINE_ROTEIRIZADOR"),
                               form.clock().localNow(), RegionalSettings::from(form.settings()));
    };
    return insertion(form, idApi, recurso,
                     {"Enviando Viagem", document, "cod_viagem", "Viagem enviado com sucesso!",
                      description, form.romaneioKey(), form.romaneioKey(), "", false,
                      "Atenção! Falha no Envio de Viagem - ", kVerifique},
                     [&form](const std::string& code) {
                         // Status and id are written in one statement, so a manifest at status 1
                         // has the id that AtualizarViagem puts into its address.
                         form.db().execute("UPDATE ZENTA_VEN.ROMANEIO\n"
                                           "   SET STATUS_MONITORAMENTO = 1,\n"
                                           "       ID_VIAGEM_TRAFEGUS = :ID_VIAGEM_TRAFEGUS\n"
                                           " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                           "   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                                           {{"ID_VIAGEM_TRAFEGUS", code},
                                            {"CODIGO_EMPRESA", form.vCodigoEmpresa},
                                            {"SEQUENCIAL_ROMANEIO", form.vSequencialRomaneio}});
                     });
}

// Sends status 1 to Trafegus and, on 201, moves the manifest to 2; the two numberings are
// separate. With no answer it throws, and the manifest stays at 1, from where OperacaoResolve can
// try again.
bool AtualizarViagem(MonitoringForm& form, double idApi, const std::string& recurso) {
    return statusRequest(form, idApi, recurso,
                         {1, 2, "Efetivando Viagem", "Viagem Efetivada com sucesso!",
                          "Efetivando viagem", true, "Efetivando viagem Pendente",
                          "Atenção! Falha na efetivação da viagem - ", true});
}

// Sends status 2 and, on 201, moves the manifest to 3. A refusal or a missing answer is shown and
// gives false, and the manifest keeps its status, so cancelling can be repeated.
bool CancelarViagem(MonitoringForm& form, double idApi, const std::string& recurso) {
    return statusRequest(form, idApi, recurso,
                         {2, 3, "CancelarViagem", "Viagem Cancelada com sucesso!",
                          "Cancelamento viagem", false, "Cancelamento viagem Pendente",
                          "Atenção! Falha no cancelamento da viagem - ", false});
}

// The order matters: the trip names the vehicle, the driver and the carrier, so they are settled
// before it is inserted, and only an inserted trip has an id to activate. The result is true only
// when the activation was accepted.
bool OperacaoEnvia(MonitoringForm& form) {
    const double idApi = form.vIdApi();
    // Each step runs only while no earlier one was refused.
    const auto next = [&form](bool ran) { return ran && !form.vErro(); };
    if (!next(BuscarVeiculoTrafegus(form, idApi, "BuscarVeiculo")))
        return false;
    if (!next(BuscarMotorista(form, idApi, "BuscarMotorista")))
        return false;
    // The flag is a number in the query but is compared as text, since firstCell gives text.
    // Without an assistant the second half is not evaluated, and the chain goes on to the carrier.
    if (firstCell(form.buscaAjudanteRomaneio(), "POSSUI_ENTREGADOR") == "1" &&
        !next(BuscarAjudante(form, idApi, "BuscarAjudante")))
        return false;
    if (!next(BuscarTransportador(form, idApi, "BuscarTransportador")))
        return false;
    if (!next(InserirViagem(form, idApi, "InserirViagem")))
        return false;
    // The trip exists at Trafegus by now and the manifest is at status 1, so a false here means
    // that only the activation is still to be done.
    return AtualizarViagem(form, idApi, "AtualizarViagem");
}

// Completes a sending that stopped between insertion and activation. Any status but 1 gives false
// without a request, so a trip already in effect is not activated twice.
bool OperacaoResolve(MonitoringForm& form) {
    return form.statusRomaneio() == 1 && AtualizarViagem(form, form.vIdApi(), "AtualizarViagem");
}

// Both an inserted trip (1) and one in effect (2) can be cancelled. For any other status nothing
// is sent and the result is false, which also holds after a successful cancelling, as that leaves
// 3.
bool OperacaoCancela(MonitoringForm& form) {
    const int status = form.statusRomaneio();
    return (status == 1 || status == 2) && CancelarViagem(form, form.vIdApi(), "cancelarViagem");
}

} // namespace zenta::monitoring::trafegus
