#pragma once
// Trafegus trips of a load manifest: the vehicle, driver, first delivery assistant and carrier
// looked up and inserted when missing, the trip inserted with its whole document and effected,
// and its cancellation. The statements, bodies and answer readers are plain functions; the
// requests and operations run on a monitoring form after its validation and authentication.

#include "host/core/database.h"
#include "host/core/settings.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zenta::monitoring {

class MonitoringForm;

namespace trafegus {

// Q_BuscaAjudanteRomaneio: the manifest's carrier, driver, both delivery assistants, vehicle
// description and whether it has an assistant at all.
Result queryBuscaAjudanteRomaneio(Database& db, int codigoEmpresa, double sequencialRomaneio);
// Q_InserirViagemTrafegus: one row when the manifest has outgoing invoices.
Result queryInserirViagemTrafegus(Database& db, int codigoEmpresa, double sequencialRomaneio);
// Q_LocalEntregaTrafegus: the manifest's stops in loading order.
Result queryLocalEntregaTrafegus(Database& db, int codigoEmpresa, double sequencialRomaneio);

// The body of an insertion: an object whose only member `list` holds `object` alone, written
// compactly ({"veiculo":[{...}]}).
std::string insertionBody(std::string_view list, const nlohmann::ordered_json& object);

// What an insertion or the trip insertion answered: the code it handed out, or the answer's
// "error" list as JSON text. nullopt for an answer that cannot be read so (not a JSON object,
// or neither the code nor an "error" list).
struct InsertionAnswer {
    std::string code; // empty when refused
    std::string errors;
};
std::optional<InsertionAnswer> readInsertionAnswer(std::string_view answer,
                                                   std::string_view codeField);

// A local wall-clock time as ISO 8601 with milliseconds and its UTC offset in the process's
// time zone ("2026-03-10T10:10:00.000-03:00"), "Z" for a zero offset.
std::string localIsoTime(const DateTime& local);

// The trip document of the manifest, indented, with the forecasts counted from `now` (the
// workstation's clock) and numbers given as text in the workstation's format.
std::string documentoViagem(Database& db, int codigoEmpresa, double sequencialRomaneio,
                            const std::string& polyline, const DateTime& now,
                            const RegionalSettings& regional);

// The body of a trip status change, exactly as Trafegus has always received it.
std::string statusViagemBody(int novoStatus);

bool BuscarVeiculoTrafegus(MonitoringForm& form, double idApi, const std::string& recurso);
bool EnviarVeiculoTrafegus(MonitoringForm& form, double idApi, const std::string& recurso);
bool BuscarMotorista(MonitoringForm& form, double idApi, const std::string& recurso);
bool EnviarMotorista(MonitoringForm& form, double idApi, const std::string& recurso);
bool BuscarAjudante(MonitoringForm& form, double idApi, const std::string& recurso);
bool EnviarAjudante(MonitoringForm& form, double idApi, const std::string& recurso);
bool BuscarTransportador(MonitoringForm& form, double idApi, const std::string& recurso);
bool EnviarTransportador(MonitoringForm& form, double idApi, const std::string& recurso);
bool InserirViagem(MonitoringForm& form, double idApi, const std::string& recurso);
bool AtualizarViagem(MonitoringForm& form, double idApi, const std::string& recurso);
bool CancelarViagem(MonitoringForm& form, double idApi, const std::string& recurso);

bool OperacaoEnvia(MonitoringForm& form);
bool OperacaoResolve(MonitoringForm& form);
bool OperacaoCancela(MonitoringForm& form);

} // namespace trafegus
} // namespace zenta::monitoring
