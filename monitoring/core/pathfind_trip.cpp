/*
 * Moves a manifest through its release on PathFind, with the monitoring status in the host
 * database as the thread between button presses: 1 once the loading is confirmed, 2 once the
 * release is requested, 3 once a poll reads it as done, 0 after a reversal. Envia takes the first
 * two steps in one press, while Resolve picks a single step from the status. Each step resolves
 * its resource and sends; success writes the log row and the new status together, and a failed
 * exchange leaves a failure context and a red line.
 */
#include "monitoring/core/pathfind_trip.h"

#include "host/core/text.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"

#include <nlohmann/json.hpp>

namespace zenta::monitoring::pathfind {

namespace {

// The manifest's route id: the first order's, as the header query reads it.
std::string manifestRouteId(MonitoringForm& form) {
    // The manifest is queried again for each route request, and one without rows gives the route
    // id "0".
    const Result rows = queryRomaneio(form.db(), form.vCodigoEmpresa, form.vSequencialRomaneio);
    return rows.empty() ? "0" : rows.text(0, "ROTA_MONITORAMENTO_ID");
}

// The shape of the three requests on one route: an empty JSON object sent to the address
// with the route id; the log records the address.
struct RouteRequest {
    ApiRequest request;
    Exchange exchange;
};

RouteRequest sendToRoute(MonitoringForm& form, double idApi, const std::string& recurso,
                         HttpMethod method) {
    // This comes first because a resource that cannot be resolved raises OperationAborted here,
    // before the manifest is read or anything is sent.
    const IntegrationResource resource = form.resolveResource(idApi, recurso, recurso);
    RouteRequest route;
    // A GET goes out with no body at all, while a POST carries the empty object.
    route.request = {method, routeAddress(resource.recurso, manifestRouteId(form)),
                     method == HttpMethod::Get ? std::nullopt : std::optional<std::string>("{}")};
    route.exchange = form.send(route.request);
    return route;
}

// A route request whose answer failed: its context for the button handler, then the red line
// that names the answer.
const FailureContext& failRouteRequest(MonitoringForm& form, const Exchange& exchange,
                                       const std::string& recurso, const std::string& description,
                                       const std::string& line) {
    // The reference is to the context the form recorded, with secrets masked. OperationAborted
    // takes its own copy, so the exception does not depend on the form's later state.
    const FailureContext& context =
        form.fail({exchange.status, recurso, "Apenas url: " + exchange.address, exchange.answer,
                   description});
    form.exibirLog(line + exchange.answer, LogColour::Red);
    return context;
}

} // namespace

std::vector<PoiRow> queryPoiRows(Database& db, double sequencialRomaneio) {
    // DISTINCT folds orders that share a route and POI into one row, so the pair is confirmed
    // once. The sort makes the first row, whose route id heads the request body, predictable.
    const Result rows =
        db.query("SELECT DISTINCT P.ROTA_MONITORAMENTO_ID, P.ROTA_MONITORAMENTO_POI\n"
                 "  FROM ZENTA_VEN.PEDIDO P\n"
                 " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
                 "   AND P.ROTA_MONITORAMENTO_POI IS NOT NULL\n"
                 " ORDER BY P.ROTA_MONITORAMENTO_ID, P.ROTA_MONITORAMENTO_POI",
                 {{"SEQUENCIAL_ROMANEIO", sequencialRomaneio}});
    std::vector<PoiRow> poi;
    for (int r = 0; r < rows.rowCount(); ++r)
        poi.push_back(
            {rows.text(r, "ROTA_MONITORAMENTO_ID"), rows.text(r, "ROTA_MONITORAMENTO_POI")});
    return poi;
}

// Rows {12, A} and {12, B} give [{"idRoute":"12","pois":["A","B"]}]. The ordered JSON type keeps
// idRoute ahead of pois, as inserted.
std::string confirmacaoCarregamentoBody(const std::vector<PoiRow>& rows) {
    nlohmann::ordered_json route;
    route["idRoute"] = rows.empty() ? "" : rows.front().routeId;
    // Set before the loop so that a manifest without POIs still sends "pois":[] instead of leaving
    // the key out.
    route["pois"] = nlohmann::ordered_json::array();
    for (const auto& row : rows)
        route["pois"].push_back(row.poi);
    return nlohmann::ordered_json::array({route}).dump();
}

// With the resource "viagem/:idRoute/liberar" and route id "57" the address is
// "viagem/57/liberar".
std::string routeAddress(std::string_view recurso, std::string_view routeId) {
    return ReplaceAll(recurso, ":idRoute", percentEncode(routeId));
}

// Awaiting "DONE", an answer of {"status":"DONE"} is Reached and {"status":"PENDING"} is Other; an
// empty status is Missing. The comparison is exact, including case.
ReleaseStatus releaseStatus(std::string_view answer, std::string_view awaited) {
    const std::string status = getCamposJsonString(answer, "status");
    if (status.empty())
        return ReleaseStatus::Missing;
    return status == awaited ? ReleaseStatus::Reached : ReleaseStatus::Other;
}

bool ConfirmarCarregamento(MonitoringForm& form, double idApi, const std::string& recurso) {
    form.exibirLog("Enviando Carregamento dos Pedidos", LogColour::Black);
    const IntegrationResource resource = form.resolveResource(idApi, recurso, recurso);
    const std::string body =
        confirmacaoCarregamentoBody(queryPoiRows(form.db(), form.vSequencialRomaneio));
    const Exchange exchange = form.send({HttpMethod::Post, resource.recurso, body});
    // Only 200 confirms the loading; any other code, or no answer, falls through to the failure
    // below.
    if (exchange.answered && exchange.status == 200) {
        // Status 1 is what lets a later Resolve ask for the release without confirming the loading
        // again.
        form.gravarLog(form.logEntry(recurso, 0, "Confirmação de Careregamento Concluído",
                                     exchange.answer, body, form.romaneioKey(), exchange.status),
                       [&] { form.setStatusMonitoramento(1); });
        form.exibirLog("Carregamento de Pedidos confirmado", LogColour::Green);
        return true;
    }
    const FailureContext& context = form.fail(
        {exchange.status, recurso, body, exchange.answer, "Confirmação de Careregamento Pendente"});
    form.exibirLog("Atenção! Falha na Confirmação do Carregamento de Pedidos - " + exchange.answer +
                       ", verique no console de integração",
                   LogColour::Red);
    throw OperationAborted(context);
}

bool LiberarViagem(MonitoringForm& form, double idApi, const std::string& recurso) {
    form.exibirLog("Enviando Liberação de Viagem", LogColour::Black);
    const RouteRequest route = sendToRoute(form, idApi, recurso, HttpMethod::Post);
    const Exchange& exchange = route.exchange;
    // 202 means the request was accepted, not that the trip is released, so the status becomes 2
    // and the outcome is left to a later poll. Even a 200 counts as a failure here.
    if (exchange.answered && exchange.status == 202) {
        form.gravarLog(form.logEntry(recurso, 0, "Liberação de Viagem Concluído", exchange.answer,
                                     exchange.address, form.romaneioKey(), exchange.status),
                       [&] { form.setStatusMonitoramento(2); });
        form.exibirLog("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a "
                       "Viagem foi Liberada pelo sistema de monitoramento",
                       LogColour::Highlight);
        return true;
    }
    throw OperationAborted(failRouteRequest(form, exchange, recurso, "Liberação de Viagem Pendente",
                                            "Atenção! Falha na Liberação da Viagem - "));
}

bool ConsultarLiberacaoViagem(MonitoringForm& form, double idApi, const std::string& recurso) {
    form.exibirLog("Consultando Liberação de Viagem", LogColour::Black);
    const RouteRequest route = sendToRoute(form, idApi, recurso, HttpMethod::Get);
    const Exchange& exchange = route.exchange;
    // Without an answer there is no text to read, so the case joins Missing and takes the failure
    // path. With one, the status field in the text decides, not the HTTP code.
    const ReleaseStatus status =
        exchange.answered ? releaseStatus(exchange.answer, "DONE") : ReleaseStatus::Missing;
    if (status == ReleaseStatus::Reached) {
        form.gravarLog(form.logEntry(recurso, 0, "Processo de Liberação de Viagem Concluído",
                                     exchange.answer, exchange.address, form.romaneioKey(),
                                     exchange.status),
                       [&] { form.setStatusMonitoramento(3); });
        form.exibirLog("Processo de Liberação de Viagem Concluído", LogColour::Green);
        return true;
    }
    // Still pending is a normal outcome of a poll: no row or status is written here, so the
    // manifest stays at 2 and Resolve can ask again.
    if (status == ReleaseStatus::Other) {
        form.exibirLog("Processo de Liberação Viagem pendente no Pathfind", LogColour::Highlight);
        return true;
    }
    throw OperationAborted(failRouteRequest(form, exchange, recurso,
                                            "Processo de Liberação de Viagem Pendente",
                                            "Atenção! Falha na Liberação da Viagem - "));
}

bool ReverterLiberacaoViagem(MonitoringForm& form, double idApi, const std::string& recurso) {
    form.exibirLog("Cancelando Liberação de Viagem", LogColour::Black);
    const RouteRequest route = sendToRoute(form, idApi, recurso, HttpMethod::Post);
    const Exchange& exchange = route.exchange;
    const ReleaseStatus status =
        exchange.answered ? releaseStatus(exchange.answer, "REVERTED") : ReleaseStatus::Missing;
    // Going back to 0 takes the manifest out of the two states Resolve acts on.
    if (status == ReleaseStatus::Reached) {
        form.gravarLog(
            form.logEntry(recurso, 0, "Processo de Cancelamento da Liberação de Viagem Concluído",
                          exchange.answer, exchange.address, form.romaneioKey(), exchange.status),
            [&] { form.setStatusMonitoramento(0); });
        form.exibirLog("Liberação de Viagem Cancelada", LogColour::Green);
        return true;
    }
    if (status == ReleaseStatus::Other) {
        form.exibirLog("statuscode: " + std::to_string(exchange.status) +
                           " error: " + exchange.answer,
                       LogColour::Red);
        return true;
    }
    // Here the returned context is not thrown: the form has already recorded it, and the caller
    // learns of the failure from false. An unresolved resource still raises, from sendToRoute.
    failRouteRequest(form, exchange, recurso,
                     "Processo de Cancelamento da Liberação de Viagem Pendente",
                     "Atenção! Falha no Cancelamento da Liberação da Viagem - ");
    return false;
}

bool OperacaoEnvia(MonitoringForm& form) {
    form.exibirLog("Integração Monitoramento de Viagens..", LogColour::Black);
    // The order matters: the release is requested only after the loading is confirmed. If the
    // release then fails, its exception leaves the manifest at status 1, already stored by the
    // first step.
    return ConfirmarCarregamento(form, form.vIdApi(), "confirmarCarregamento") &&
           LiberarViagem(form, form.vIdApi(), "consultarliberacaoViagem");
}

bool OperacaoResolve(MonitoringForm& form) {
    // The status is the one validation read before the chain began, so one press advances at most
    // one step: a release requested from status 1 is polled on a later press.
    switch (form.statusRomaneio()) {
    case 1:
        return LiberarViagem(form, form.vIdApi(), "liberarViagem");
    case 2:
        return ConsultarLiberacaoViagem(form, form.vIdApi(), "consultaliberacaoViagem");
    // Statuses such as 0 and 3 have no step to resolve, so nothing is sent and false is returned.
    default:
        return false;
    }
}

bool OperacaoCancela(MonitoringForm& form) {
    return ReverterLiberacaoViagem(form, form.vIdApi(), "reverterliberacaoViagem");
}

} // namespace zenta::monitoring::pathfind
