#pragma once
// Ravex 2.0 invoiced trips: once a load manifest is invoiced, "Envia" registers it at Ravex as a
// trip with one delivery per order, the electronic invoices of those orders and their items;
// "Cancela" cancels the trip and forgets every Ravex id it gave. Each record keeps its own Ravex
// id, so a repeated Envia sends only what is still missing.

#include "host/core/database.h"
#include "host/core/settings.h"

#include <string>

namespace zenta::monitoring {

class MonitoringForm;

namespace ravex {

// The trip's queries, each for the manifest and the company (0: any company).
// Q_ViagemFaturada: one row, unless the manifest is a transshipment, has a returned invoice or
// is cancelled.
Result queryViagemFaturada(Database& db, int codigoEmpresa, double sequencialRomaneio);
// Q_Entregas: one row per order, by descending loading order, numbered in that order.
Result queryEntregas(Database& db, int codigoEmpresa, double sequencialRomaneio);
// Q_NotasFiscais: one row per active electronic invoice of the orders, with its active
// transport document when there is one.
Result queryNotasFiscais(Database& db, int codigoEmpresa, double sequencialRomaneio);
// Q_ItensNotasFiscais: the items of one electronic invoice, numbered.
Result queryItensNotasFiscais(Database& db, double idNotaFiscal);

// The request bodies, from a row of the query named beside each. `now` is the server's time.
std::string viagemFaturadaBody(const Result& viagem, int row, const DateTime& now,
                               const RegionalSettings& regional);
std::string entregaBody(const Result& entregas, int row, const RegionalSettings& regional);
std::string notaFiscalBody(const Result& notas, int row, const RegionalSettings& regional);
std::string itemNotaFiscalBody(const Result& itens, int row, const RegionalSettings& regional);

// "Envia": the trip, its deliveries, its invoices and their items, each when not yet at Ravex.
bool OperacaoEnvia(MonitoringForm& form);
// "Cancela": cancels the trip and, when Ravex accepts, clears every Ravex id of the manifest.
bool OperacaoCancela(MonitoringForm& form);

} // namespace ravex
} // namespace zenta::monitoring
