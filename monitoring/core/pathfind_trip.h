#pragma once
// PathFind's release workflow for a load manifest: confirm the loading, ask for the release,
// poll it, revert it. The bodies and answers are plain functions; the requests and operations
// run on a monitoring form after its validation and authentication.

#include "host/core/database.h"

#include <string>
#include <string_view>
#include <vector>

namespace zenta::monitoring {

class MonitoringForm;

namespace pathfind {

// A distinct route id and POI pair of the manifest's orders whose POI is set
// (Q_ValidaRotaMonitoramentoPOI), in route and POI order.
struct PoiRow {
    std::string routeId;
    std::string poi;
};
std::vector<PoiRow> queryPoiRows(Database& db, double sequencialRomaneio);

// [{"idRoute": the first row's route id, "pois": [every POI]}]
std::string confirmacaoCarregamentoBody(const std::vector<PoiRow>& rows);

// The resource's address with ":idRoute" replaced by the route id, percent-encoded.
std::string routeAddress(std::string_view recurso, std::string_view routeId);

// The "status" an answer reports against the one awaited.
enum class ReleaseStatus { Reached, Other, Missing };
ReleaseStatus releaseStatus(std::string_view answer, std::string_view awaited);

bool ConfirmarCarregamento(MonitoringForm& form, double idApi, const std::string& recurso);
bool LiberarViagem(MonitoringForm& form, double idApi, const std::string& recurso);
bool ConsultarLiberacaoViagem(MonitoringForm& form, double idApi, const std::string& recurso);
bool ReverterLiberacaoViagem(MonitoringForm& form, double idApi, const std::string& recurso);

bool OperacaoEnvia(MonitoringForm& form);
bool OperacaoResolve(MonitoringForm& form);
bool OperacaoCancela(MonitoringForm& form);

} // namespace pathfind
} // namespace zenta::monitoring
