#pragma once
// Ravex 2.0 master data: the chains that hand a company's orders (with their customer type,
// state and city ids, customer, products and items) and a vehicle (with its type and carrier) to
// Ravex before it plans the routes. Every record's Ravex id is stored back on the host record,
// and a record that already has one is not sent again, so a run that stops part-way resumes
// where it stopped.

#include "host/core/settings.h"
#include "host/core/value.h"

#include <string>
#include <vector>

namespace zenta::monitoring {

class MonitoringForm;

namespace ravex {

// "Envia Pedidos": every order staged under key 1.
bool OperacaoEnviaPedido(MonitoringForm& form);
// "Envia Carga": the vehicle in form.vCodigoVeiculo.
bool OperacaoEnviaCarga(MonitoringForm& form);

// A number as the workstation writes it (the regional decimal separator, no grouping); null
// reads as empty text.
std::string numberText(const Value& value, const RegionalSettings& regional);
// The same text with the decimal separator turned into a point.
std::string pointText(const Value& value, const RegionalSettings& regional);
// "yyyy-mm-ddThh:nn:ss.zzzZ" of the stored local value, unconverted; null is the zero date.
std::string isoText(const Value& value);
// The order's weight: the sum of its products' weights as the weight query writes them
// ("12.50"), written with two decimals and a point.
std::string totalWeight(const std::vector<std::string>& weights);

} // namespace ravex
} // namespace zenta::monitoring
