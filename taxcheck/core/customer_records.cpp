/*
 * Writes the results of a customer's registration check to the database: an occurrence with the
 * answer attached, a block history entry, a link between order and occurrence, and the order's
 * status letter. Each function runs one statement with bound values. They are independent except
 * that RecordOrderCheck needs RecordCustomerOccurrence to have run before it on the same session,
 * as it picks up the key generated there.
 */
#include "taxcheck/core/customer_records.h"

#include "taxcheck/core/registration.h"

namespace zenta {

namespace {

// The key comes from the sequence inside the statement and is not handed back to the caller;
// RecordOrderCheck recovers it with currval.
const char* const kOccurrence = "INSERT /*PRG #9001*/ INTO ZENTA_FIN.OCORRENCIA_CLIENTE (\n"
                                "SEQUENCIAL_OCORRENCIA_CLIENTE,\n"
                                "CODIGO_CLIENTE,\n"
                                "DATA,\n"
                                "TIPO_CONSULTA,\n"
                                "TIPO_OCORRENCIA,\n"
                                "HISTORICO,\n"
                                "DATA_CRIACAO,\n"
                                "USUARIO,\n"
                                "NOME_ARQUIVO,\n"
                                "ARQUIVO\n"
                                ") VALUES (\n"
                                "nextval('ZENTA_FIN.SQ_OCORRENCIA_CLIENTE'),\n"
                                ":CODIGO_CLIENTE,\n"
                                "LOCALTIMESTAMP(0),\n"
                                ":TIPO_CONSULTA,\n"
                                "0,\n"
                                ":HISTORICO,\n"
                                "LOCALTIMESTAMP(0),\n"
                                "upper(USER),\n"
                                ":NOME_ARQUIVO,\n"
                                ":ARQUIVO\n"
                                ")";

// Reason, type and reason type are fixed in the text, so this entry suits only a customer blocked
// for being inactive at SEFAZ.
const char* const kBlock =
    "INSERT /*PRG #9001*/ INTO ZENTA_FIN.HISTORICO_BLOQUEIO_CLIENTE ( ID_HISTORICO_BLOQUEIO, "
    "DATA, MOTIVO, TIPO, CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO) VALUES( "
    "nextval('ZENTA_FIN.SQ_HISTORICO_BLOQUEIO_CLIENTE'), LOCALTIMESTAMP(0), "
    "'NEGATIVADO - INATIVO NA SEFAZ', 'B', :CODIGO_CLIENTE, upper(USER), 7)";

const char* const kOrderStatus = "UPDATE ZENTA_VEN.PEDIDO\n"
                                 "SET SITUACAO_SINTEGRA = :SITUACAO\n"
                                 "WHERE SEQUENCIAL_PEDIDO = :PEDIDO";

} // namespace

void RecordCustomerOccurrence(Database& db, const std::string& cnpj, const std::string& historico,
                              const std::string& tipoConsulta,
                              const std::vector<std::string>& xmlLines, double customer,
                              const DateTime& localDate) {
    // Both stay null unless there are lines, so name and contents are either both present or both
    // absent.
    Value fileName;
    Value contents;
    if (!xmlLines.empty()) {
        // The CNPJ goes in as passed, punctuation included. The date is the caller's while DATA is
        // the server's clock, so the two may differ around midnight.
        fileName = cnpj + localDate.format("ddmmyyyy") + ".xml";
        contents = joinLines(xmlLines);
    }
    db.execute(kOccurrence, {{"CODIGO_CLIENTE", customer},
                             {"TIPO_CONSULTA", tipoConsulta},
                             {"HISTORICO", historico},
                             {"NOME_ARQUIVO", fileName},
                             {"ARQUIVO", contents}});
}

void RecordCustomerBlock(Database& db, double customer) {
    db.execute(kBlock, {{"CODIGO_CLIENTE", customer}});
}

void RecordOrderCheck(Database& db, double order, const std::string& situacao,
                      const std::string& motivo) {
    // currval gives the last occurrence key drawn in this session and fails if none was drawn.
    // Recording another occurrence in between would tie the order to the wrong one.
    db.execute("INSERT INTO ZENTA_FIN.CONSULTA_CADASTRO_PEDIDO\n"
               "  (SEQUENCIAL_OCORRENCIA_CLIENTE, SEQUENCIAL_PEDIDO, SITUACAO, MOTIVO)\n"
               "VALUES (currval('ZENTA_FIN.SQ_OCORRENCIA_CLIENTE'), :PEDIDO, :SITUACAO, :MOTIVO)",
               {{"PEDIDO", order}, {"SITUACAO", situacao}, {"MOTIVO", textOrNull(motivo)}});
}

void SetOrderTaxStatus(Database& db, const std::string& situacao, double order) {
    // Overwrites the previous letter; an order number that matches no row changes nothing.
    db.execute(kOrderStatus, {{"SITUACAO", situacao}, {"PEDIDO", order}});
}

} // namespace zenta
