#pragma once
// What the registration check writes into the host: the customer's occurrence with the answer
// attached, the block history of a customer found not active, and the order's check mark.

#include "host/core/database.h"

#include <string>
#include <vector>

namespace zenta {

// Letters of ZENTA_VEN.PEDIDO.SITUACAO_SINTEGRA written by the check.
namespace situacao_sintegra {
inline constexpr const char* kHabilitado = "H"; // active, or no check needed
inline constexpr const char* kBloqueado = "B";
inline constexpr const char* kNaoConsultado = "N";
} // namespace situacao_sintegra

// One occurrence of the customer. With lines, the answer is attached as one text (CR LF after
// every line) under the name CNPJ + DDMMYYYY of `localDate` + ".xml"; without, both are null.
void RecordCustomerOccurrence(Database& db, const std::string& cnpj, const std::string& historico,
                              const std::string& tipoConsulta,
                              const std::vector<std::string>& xmlLines, double customer,
                              const DateTime& localDate);
void RecordCustomerBlock(Database& db, double customer);
void SetOrderTaxStatus(Database& db, const std::string& situacao, double order);
// The order's check beside the occurrence just recorded in this session: its result line's
// situation and, when the authority could not be asked, why (the line's MOTIVO), so that the
// integration window can show the checks of a period.
void RecordOrderCheck(Database& db, double order, const std::string& situacao,
                      const std::string& motivo);

} // namespace zenta
