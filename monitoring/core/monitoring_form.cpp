/*
 * Carries one button press of the trip-monitoring form from the click to its outcome. FormShow has
 * to run first, since it reads the company's parameters and settles m_platform and m_idApi, which
 * the later steps rely on. press then resets the context and calls runOperation, which locks the
 * manifest for the trip actions, validates, logs in and hands over to the chain found for the
 * platform. Steps report trouble either by returning false, which ends as Stopped, or by throwing,
 * which press turns into Cancelled or Aborted. m_context carries the last failure between these
 * steps, and m_exchange sends the requests, masks the texts and writes the log rows.
 */
#include "monitoring/core/monitoring_form.h"

#include "host/core/text.h"
#include "host/core/ui.h"
#include "monitoring/core/operations.h"
#include "monitoring/core/pathfind_trip.h"
#include "monitoring/core/trafegus_trip.h"

#include <algorithm>

namespace zenta::monitoring {

namespace {

const char* const kApiMessage =
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique "
    "nos Parâmetros Comerciais, aba Sistema Monitoramento";
const char* const kPgrMessage =
    "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
    "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento";
const char* const kLoginMessage =
    "Atenção, recurso login não parametrizado no Console de Integração";

// Keeps "not set" apart from a stored 0: a missing parameters row and a null column both give
// nullopt, which is what ValidaParametrizacao tests before it refuses.
std::optional<double> optionalNumber(const Result& rows, std::string_view column) {
    if (rows.empty() || rows.isNull(0, column))
        return std::nullopt;
    return rows.value(0, column).toDouble();
}

} // namespace

// Gives one row per order of the manifest, with the manifest's own columns repeated, so the
// headers can read row 0. A manifest without orders, or whose vehicle is not in EQUIPAMENTO, gives
// no row, while a missing driver only leaves the driver columns null. Order 4001 comes out as
// "000000000004001". ROTA_MONITORAMENTO_PENDENTE is needed because the COALESCE above it makes a
// null route look like a route '0'.
Result queryRomaneio(Database& db, int codigoEmpresa, double sequencialRomaneio) {
    return db.query(
        "SELECT COALESCE(R.ID_VIAGEM_TRAFEGUS, 0) ID_VIAGEM_TRAFEGUS,\n"
        "       COALESCE(P.ROTA_MONITORAMENTO_ID, '0') ROTA_MONITORAMENTO_ID,\n"
        "       LPAD(TO_CHAR(P.SEQUENCIAL_PEDIDO, 'FM999999999999999'), 15, '0') "
        "SEQUENCIAL_PEDIDO,\n"
        "       COALESCE(R.STATUS_MONITORAMENTO, 0) STATUS_MONITORAMENTO,\n"
        "       R.SEQUENCIAL_ROMANEIO,\n"
        "       CASE WHEN P.ROTA_MONITORAMENTO_ID IS NULL THEN 1 ELSE 0 END "
        "ROTA_MONITORAMENTO_PENDENTE,\n"
        "       R.CODIGO_VEICULO,\n"
        "       R.CODIGO_MOTORISTA,\n"
        "       REPLACE(R.PLACA_VEICULO, ' ', '') PLACA_VEICULO,\n"
        "       CASE E.TIPO_RODADO WHEN '00' THEN 1 WHEN '03' THEN 2 WHEN '01' THEN 3\n"
        "                          WHEN '04' THEN 5 WHEN '05' THEN 6 WHEN '02' THEN 7 END "
        "TIPO_RODADO,\n"
        "       EN.CPF_CNPJ CPF_CNPJ_MOTORISTA,\n"
        "       F.NOME,\n"
        "       F.ID_ENTIDADE ID_ENTIDADE_MOTORISTA,\n"
        "       F.ID_MOTORISTA_TRAFEGUS,\n"
        "       R.POLYLINE_ROTEIRIZADOR\n"
        "  FROM ZENTA_VEN.ROMANEIO R\n"
        "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "  JOIN ZENTA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
        "  LEFT JOIN ZENTA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
        "  LEFT JOIN ZENTA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
        " WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
        " ORDER BY P.SEQUENCIAL_PEDIDO",
        {{"CODIGO_EMPRESA", codigoEmpresa}, {"SEQUENCIAL_ROMANEIO", sequencialRomaneio}});
}

MonitoringForm::MonitoringForm(MonitoringServices services)
    : m_services(services), m_exchange(services) {
    // The callback holds this object's address, so the form has to stay where it was built for as
    // long as m_exchange may call it.
    m_exchange.setRenewal([this] { return renewToken(); });
}

// Expects vCodigoEmpresa, vSequencialRomaneio and vForm to be set already. Calling it again
// reloads the parameters and may change the platform.
void MonitoringForm::FormShow() {
    const Result rows = m_services.db.query(
        "SELECT LAYOUT_INTEGRACAO, ID_API_CARGA_PATHFIND, ID_API_CARGA_TRAFEGUS, ID_API_RAVEX,\n"
        "       CODIGO_PGR_PADRAO, ID_EMPRESA_RAVEX, ID_EMBARCADOR_RAVEX\n"
        "  FROM ZENTA_VEN.PARAMETROS\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
        {{"CODIGO_EMPRESA", vCodigoEmpresa}});
    // Starting from empty parameters keeps an earlier company's layout from surviving when this
    // company has no row.
    m_parameters = {};
    if (!rows.empty())
        m_parameters.layoutIntegracao = rows.text(0, "LAYOUT_INTEGRACAO");
    m_parameters.idApiCargaPathfind = optionalNumber(rows, "ID_API_CARGA_PATHFIND");
    m_parameters.idApiCargaTrafegus = optionalNumber(rows, "ID_API_CARGA_TRAFEGUS");
    m_parameters.idApiRavex = optionalNumber(rows, "ID_API_RAVEX");
    m_parameters.codigoPgrPadrao = optionalNumber(rows, "CODIGO_PGR_PADRAO");
    m_parameters.idEmpresaRavex = optionalNumber(rows, "ID_EMPRESA_RAVEX");
    m_parameters.idEmbarcadorRavex = optionalNumber(rows, "ID_EMBARCADOR_RAVEX");
    m_platform = platformFromCode(m_parameters.layoutIntegracao);
    // The layout code decides which of the three API columns counts. With the Ravex layout and
    // ID_API_RAVEX 12, m_idApi becomes 12 even if the other two are filled; with a null column it
    // becomes 0, and ValidaParametrizacao later refuses the press.
    switch (m_platform) {
    case Platform::PathFind:
        m_idApi = m_parameters.idApiCargaPathfind.value_or(0);
        break;
    case Platform::Trafegus:
        m_idApi = m_parameters.idApiCargaTrafegus.value_or(0);
        break;
    case Platform::Ravex:
        m_idApi = m_parameters.idApiRavex.value_or(0);
        break;
    case Platform::Other:
        m_idApi = 0;
        break;
    }
    m_exchange.setPlatform(m_platform, m_idApi);
    // One showing may run a button for several records (the vehicles of an initial load).
    m_concluded.clear();
    // Under Ravex the manifest is read only when the form is opened from "Faturamento"; otherwise
    // m_romaneio is left as it was, and the headers show whatever it holds.
    if (m_platform != Platform::Ravex || vForm == "Faturamento")
        CarregaDadosRomaneio(vCodigoEmpresa, vSequencialRomaneio);
}

void MonitoringForm::CarregaDadosRomaneio(int codigoEmpresa, double sequencialRomaneio) {
    m_romaneio = queryRomaneio(m_services.db, codigoEmpresa, sequencialRomaneio);
    // Both results are emptied before the platform is tested, so that rows of an earlier manifest
    // do not remain when the platform is no longer Trafegus.
    m_buscaAjudante = {};
    m_inserirViagem = {};
    if (m_platform == Platform::Trafegus) {
        m_buscaAjudante =
            trafegus::queryBuscaAjudanteRomaneio(m_services.db, codigoEmpresa, sequencialRomaneio);
        m_inserirViagem =
            trafegus::queryInserirViagemTrafegus(m_services.db, codigoEmpresa, sequencialRomaneio);
    }
}

std::string MonitoringForm::headerRomaneio() const {
    return m_romaneio.empty() ? "" : m_romaneio.text(0, "SEQUENCIAL_ROMANEIO");
}

// PathFind identifies the driver by the employee code, the other platforms by the entity id. Code
// 15 with a name gives "15 - " and the name; a driver without a name gives just "15", and a form
// without a manifest gives an empty text.
std::string MonitoringForm::headerTransportador() const {
    if (m_romaneio.empty())
        return {};
    const std::string code = m_platform == Platform::PathFind
                                 ? m_romaneio.text(0, "CODIGO_MOTORISTA")
                                 : m_romaneio.text(0, "ID_ENTIDADE_MOTORISTA");
    const std::string name = m_romaneio.text(0, "NOME");
    return name.empty() ? code : code + " - " + name;
}

std::string MonitoringForm::headerPlaca() const {
    return m_romaneio.empty() ? "" : m_romaneio.text(0, "PLACA_VEICULO");
}

// Returns the lock itself, and the caller must keep it alive for as long as the record is being
// worked on. When somebody else holds the record, one red line names the holder and the
// consequence, no failure row is written, and the caller gets nullopt and has to stop.
std::optional<RecordLock> MonitoringForm::holdOrFail(LockKind kind, double number,
                                                     const std::string& what,
                                                     const std::string& consequence) {
    std::optional<RecordLock> lock(std::in_place, m_services.db, kind, number);
    if (lock->held())
        return lock;
    exibirLog(recordBusyMessage(what, lock->holder(), consequence), LogColour::Red);
    return std::nullopt;
}

// Changes the table but not m_statusRomaneio, which keeps the value read during validation until
// the next press reads it again.
void MonitoringForm::setStatusMonitoramento(int status) {
    m_services.db.execute("UPDATE ZENTA_VEN.ROMANEIO\n"
                          "   SET STATUS_MONITORAMENTO = :STATUS_MONITORAMENTO\n"
                          " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                          "   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                          {{"STATUS_MONITORAMENTO", status},
                           {"CODIGO_EMPRESA", vCodigoEmpresa},
                           {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
}

std::string MonitoringForm::romaneioKey() const { return formatNumber(vSequencialRomaneio); }

// The key tells which record a failed row is about, so it follows the operation and not the form:
// a failed EnviaPedido for order 4001 is keyed "4001", a failed EnviaCarga by its vehicle, and the
// rest by the manifest.
std::string MonitoringForm::failureKey() const {
    switch (m_operation) {
    case Operation::EnviaPedido:
        return formatNumber(vSequencialPedido);
    case Operation::EnviaCarga:
        return formatNumber(vCodigoVeiculo);
    default:
        return romaneioKey();
    }
}

std::string MonitoringForm::mask(std::string text) const {
    return m_exchange.mask(std::move(text));
}

void MonitoringForm::exibirLog(const std::string& texto, LogColour cor) {
    m_services.log.line(m_exchange.forLog(texto), cor);
}

LogEntry MonitoringForm::logEntry(const std::string& resourceName, int tipo,
                                  const std::string& description, const std::string& answer,
                                  const std::string& request, const std::string& key,
                                  int statusCode) const {
    return {resourceName, tipo, description, answer, request, key, statusCode, m_idApi};
}

void MonitoringForm::gravarLog(const std::string& resourceName, int tipo,
                               const std::string& description, const std::string& answer,
                               const std::string& request, const std::string& key, int statusCode) {
    m_exchange.record(logEntry(resourceName, tipo, description, answer, request, key, statusCode));
}

void MonitoringForm::gravarLog(const LogEntry& entry, const StoredId& stored) {
    m_exchange.record(entry, &stored);
}

void MonitoringForm::gravarLog(const LogEntry& entry, const StoredId& stored,
                               const std::function<void()>& alsoWrites) {
    m_exchange.record(entry, &stored, alsoWrites);
}

// Lets a caller tie its own statements to the recording of the row, as requestToken does with the
// update of the token.
void MonitoringForm::gravarLog(const LogEntry& entry, const std::function<void()>& writes) {
    m_exchange.record(entry, writes);
}

// Takes the context by value, so a caller may build it from m_context or pass m_context itself.
// The texts are masked before they are kept, because m_context is later reused by report and by
// OperationAborted. The row is only noted here, and press flushes it at its end. The returned
// reference is to m_context, so the next failure changes it.
const FailureContext& MonitoringForm::fail(FailureContext context) {
    context.request = mask(std::move(context.request));
    context.answer = mask(std::move(context.answer));
    m_context = std::move(context);
    // No status at all means no answer came: the failure status says so.
    LogEntry entry =
        logEntry(m_context.resource, 0, m_context.description, m_context.answer, m_context.request,
                 failureKey(), m_context.statusCode == 0 ? 999 : m_context.statusCode);
    entry.failure = true;
    m_exchange.noteFailure(std::move(entry));
    return m_context;
}

// Envia stopped after "o pedido 4001" gives "Operação cancelada pelo usuário após o pedido 4001:
// execute novamente para enviar apenas o que falta."; with nothing concluded the "após" part is
// left out, and ProcessaRetorno says "buscar" in place of "enviar".
std::string cancelledLine(Operation operation, const std::string& concluded) {
    return "Operação cancelada pelo usuário" + (concluded.empty() ? "" : " após " + concluded) +
           ": execute novamente para " +
           (operation == Operation::ProcessaRetorno ? "buscar" : "enviar") + " apenas o que falta.";
}

// A refused confirmation returns before the context, the flags or a lock are touched, so Declined
// leaves the form exactly as it was.
PressOutcome MonitoringForm::press(Operation operation) {
    if (operation == Operation::Cancela &&
        !m_services.log.confirm("Atenção! Confirma o cancelamento?!"))
        return PressOutcome::Declined;
    // A caller that walks records (the vehicles of an initial load) presses on after the
    // person stopped: the stop was said once, the records after it are left for a new run.
    if (m_stopped && m_services.cancelRequested())
        return PressOutcome::Cancelled;
    // Also reached after a stop once cancelRequested is false again, which is how a new run gets
    // past the test above.
    m_stopped = false;
    setActionButton(operation);
    // Texts left by the previous press would otherwise end up in the failure row of this one.
    m_context.resource.clear();
    m_context.request.clear();
    m_context.answer.clear();
    m_context.description.clear();
    m_completed = false;
    m_exchange.beginOperation();
    // Aborted is the starting value because the two handlers that call report leave the outcome
    // alone.
    PressOutcome outcome = PressOutcome::Aborted;
    try {
        runOperation(operation);
        // A chain that returned false, a busy manifest, a refused validation and a failed login
        // all leave m_completed false, and so count as Stopped.
        outcome = m_completed ? PressOutcome::Done : PressOutcome::Stopped;
    } catch (const OperationCancelled&) {
        outcome = PressOutcome::Cancelled;
        m_stopped = true;
        exibirLog(cancelledLine(operation, m_concluded), LogColour::Red);
    } catch (const OperationAborted& aborted) {
        // The context travels inside the exception and has to be restored before report, which
        // takes the resource, request, description and status from m_context.
        m_context = aborted.context();
        report(aborted.what());
    } catch (const std::exception& error) {
        report(error.what());
    }
    // Runs after success as well as failure, because checks that only return false leave their row
    // noted. It has its own try so that an error while writing that row is shown without changing
    // the outcome or escaping to the caller.
    try {
        m_exchange.flushFailure();
    } catch (const std::exception& error) {
        exibirLog(error.what(), LogColour::Black);
    }
    return outcome;
}

// Throws so that a chain can be left from any depth; press catches it and returns Cancelled.
void MonitoringForm::checkCancel() const {
    if (m_services.cancelRequested())
        throw OperationCancelled();
}

// The message replaces the answer in m_context, masked, and the row is recorded at once instead of
// being noted as in fail. The status goes in unchanged, so a 0 stays 0 here where fail would write
// 999.
void MonitoringForm::report(const std::string& message) {
    m_context.answer = mask(message);
    exibirLog(message, LogColour::Black);
    // Envia names the resource of the failing context; the other operations name the one that
    // checkLogin looked at last.
    const std::string resource =
        m_operation == Operation::Envia ? m_context.resource : m_lastResource;
    // Keyed by the record the operation sends (the order, the vehicle, the manifest), so that
    // the row names what to send again.
    LogEntry entry = logEntry(resource, 0, m_context.description, m_context.answer,
                              m_context.request, failureKey(), m_context.statusCode);
    entry.failure = true;
    m_exchange.record(entry);
}

void MonitoringForm::runOperation(Operation operation) {
    if (operation == Operation::Envia)
        m_erro = false;
    // A trip action holds its manifest from before its status is read: a press on the same
    // manifest at another workstation is told and sends nothing, and a later press reads the
    // status this one left.
    std::optional<RecordLock> romaneio;
    // The lock lives in a local of this method, so it covers validation, login and the whole
    // chain. Other operations take no manifest lock here.
    if (operation == Operation::Envia || operation == Operation::Resolve ||
        operation == Operation::Cancela) {
        romaneio = holdOrFail(LockKind::Romaneio, vSequencialRomaneio,
                              "o romaneio " + romaneioKey(), "nada foi enviado.");
        if (!romaneio)
            return;
    }
    if (!ValidaParametrizacao(m_idApi, m_platform))
        return;
    if (!Autenticacao(m_idApi, "Authenticate"))
        return;
    const PlatformOperation chain = findPlatformOperation(m_platform, operation);
    // An unsupported operation is noticed only after validation and login have passed, so a
    // missing parameter is reported ahead of it.
    if (!chain)
        throw UserError(std::string("Operação \"") + actionButtonText(operation) +
                        "\" ainda não disponível para a plataforma \"" +
                        m_parameters.layoutIntegracao + "\"");
    m_completed = chain(*this);
}

// Reports what keeps the action from starting and returns false if a check failed. The refusals
// depend on the platform, the stored status and the action together.
bool MonitoringForm::ValidaParametrizacao(double /*idApi*/, Platform platform) {
    // The status is read afresh and not taken from m_romaneio, which dates from when the form was
    // shown and may be older than another workstation's press. No row and a null status both count
    // as 0, not sent.
    const Value status = m_services.db.scalar(
        "SELECT COALESCE(R.STATUS_MONITORAMENTO, 0) STATUS_MONITORAMENTO\n"
        "  FROM ZENTA_VEN.ROMANEIO R\n"
        " WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
        {{"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
    m_statusRomaneio = status.isNull() ? 0 : static_cast<int>(status.toDouble());
    const int s = m_statusRomaneio;
    const Operation action = m_operation;
    const std::string manifest = romaneioKey();
    bool result = true;

    // A check that fails leaves its line and context; the later checks still run.
    const auto refuse = [&](std::optional<std::string> recurso, const std::string& identificador,
                            const std::string& message) {
        exibirLog(message, LogColour::Red);
        m_erro = true;
        // Starts from a copy of the current context, so that a check without a resource of its own
        // keeps the one already there. The request is cleared because nothing was sent.
        FailureContext context = m_context;
        context.statusCode = 999;
        if (recurso)
            context.resource = *recurso;
        context.description = identificador;
        context.request.clear();
        fail(context);
        result = false;
    };
    const std::string pathfind = "Validação Romaneio Pathfind";
    const std::string trafegus = "Validação Romaneio Trafegus";

    // For PathFind a missing API hides the status check of a cancellation, which demands status 3:
    // a trip at 2 is refused as not released.
    if (platform == Platform::PathFind) {
        if (!m_parameters.idApiCargaPathfind)
            refuse("Parametrização", "API não encontrada", kApiMessage);
        else if (s != 3 && action == Operation::Cancela)
            refuse("Validação Romaneio ", "Viagem não liberada", "Atenção viagem não liberada!");
    }
    // The parameter checks and the status checks are separate here, so both may speak: without a
    // PGR code, Envia on a trip at status 1 leaves two lines.
    if (platform == Platform::Trafegus) {
        if (!m_parameters.idApiCargaTrafegus)
            refuse("Parametrização", "API não encontrada", kApiMessage);
        else if (!m_parameters.codigoPgrPadrao)
            refuse("Parametrização", "Código PGR Padrão não encontrada", kPgrMessage);
        if (s == 1 && action == Operation::Envia)
            refuse(trafegus, manifest, "Atenção Viagem Agendada, utilize a opção resolve!");
        if (s == 3 && action == Operation::Cancela)
            refuse(trafegus, manifest, "Atenção, Viagem Cancelada");
    }
    if (platform == Platform::Ravex && !m_parameters.idApiRavex)
        refuse("Parametrização", "API não encontrada", kApiMessage);
    // Ravex is left out, since in this method it depends on its API id alone. A platform that is
    // neither PathFind nor Trafegus passes no resource and keeps the one in the context.
    if (platform != Platform::Ravex && s == 0 && action == Operation::Resolve) {
        const std::optional<std::string> recurso =
            platform == Platform::PathFind   ? std::optional(pathfind)
            : platform == Platform::Trafegus ? std::optional(trafegus)
                                             : std::nullopt;
        refuse(recurso, manifest, "Atenção, viagem não enviada, utilize o botão Envia");
    }
    // The same number means different things: at status 3 PathFind refuses Envia and Resolve
    // because the trip is released, Trafegus because it is cancelled. At status 2 only Envia is
    // refused, which leaves Resolve open.
    const bool enviaOrResolve = action == Operation::Envia || action == Operation::Resolve;
    if (platform == Platform::PathFind && s == 3 && enviaOrResolve)
        refuse(pathfind, manifest, "Viagem Liberada");
    if (platform == Platform::Trafegus && s == 3 && enviaOrResolve)
        refuse(trafegus, manifest, "Atenção Viagem Cancelada");
    if (platform == Platform::PathFind && s == 2 && action == Operation::Envia)
        refuse(pathfind, manifest, "Viagem em Liberação, utilize a opção Resolve");
    if (platform == Platform::Trafegus && s == 2 && action == Operation::Envia)
        refuse(trafegus, manifest, "Atenção Viagem Enviada!");

    if (platform == Platform::PathFind) {
        const Result withoutRoute =
            m_services.db.query("SELECT P.SEQUENCIAL_PEDIDO\n"
                                "  FROM ZENTA_VEN.PEDIDO P\n"
                                " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
                                "   AND P.ROTA_MONITORAMENTO_ID IS NULL\n"
                                " ORDER BY P.SEQUENCIAL_PEDIDO",
                                {{"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
        // Only the lowest order number is named: if 4001 and 4003 both lack a route, the line
        // speaks of 4001. The return skips the point-of-interest check below.
        if (!withoutRoute.empty()) {
            refuse("Validação Romaneio", "Pedido sem id de monitoramento",
                   "Atenção, pedido " +
                       formatNumber(withoutRoute.value(0, "SEQUENCIAL_PEDIDO").toDouble()) +
                       " não possui id de monitoramento informado ");
            return false;
        }
        // Before "::" the language looks up only namespaces and types, so this reaches the
        // namespace and not the local string of the same name.
        if (pathfind::queryPoiRows(m_services.db, vSequencialRomaneio).empty())
            refuse(std::nullopt, "Pedido sem poi de monitoramento",
                   "Atenção, pedido  não possui poi de monitoramento informado ");
    }
    return result;
}

bool MonitoringForm::checkLogin(const std::optional<IntegrationResource>& resource,
                                std::string_view label) {
    // Set before the checks, so that report can name the resource even when its login is
    // incomplete; a resource that was not found leaves it empty.
    m_lastResource = resource ? resource->nomeRecurso : "";
    // The password goes to m_exchange even without a user, and before this method shows or notes
    // anything.
    if (resource && resource->senha)
        m_exchange.addCredentials(resource->usuario.value_or(""), *resource->senha);
    if (resource && resource->usuario && resource->senha)
        return true;
    // The braces fill status, resource, request, answer and description in that order. The earlier
    // answer is passed along because fail overwrites the whole context.
    fail({999, std::string(label), "", m_context.answer, "Autenticação Pendente"});
    exibirLog(kLoginMessage, LogColour::Red);
    return false;
}

bool MonitoringForm::checkName(const std::optional<IntegrationResource>& resource, double idApi,
                               std::string_view name, std::string_view label) {
    // The wanted name is put in capitals before comparing, so "Authenticate" matches a nomeRecurso
    // of "AUTHENTICATE" and not one in mixed case.
    if (resource && resource->nomeRecurso == upperAscii(name))
        return true;
    fail({999, std::string(label), "", m_context.answer, "Recurso Pendente"});
    exibirLog("Atenção, recurso " + std::string(name) + " não parametrizado na API " +
                  formatNumber(idApi) + ", verifique no console de Integração.",
              LogColour::Red);
    return false;
}

std::optional<IntegrationResource> MonitoringForm::resolveResourceOrFail(double idApi,
                                                                         std::string_view name,
                                                                         std::string_view label,
                                                                         bool nameFirst) {
    auto resource = m_exchange.resource(idApi, name);
    // The second check is skipped when the first fails, so one line is shown, and nameFirst
    // chooses which problem is told when both exist. Autenticacao makes both checks instead.
    const bool resolved =
        nameFirst ? checkName(resource, idApi, name, label) && checkLogin(resource, label)
                  : checkLogin(resource, label) && checkName(resource, idApi, name, label);
    if (resolved)
        return resource;
    m_erro = true;
    return std::nullopt;
}

// For callers that cannot go on without the resource: the exception takes along the context that
// fail has just filled, and press reports it.
IntegrationResource MonitoringForm::resolveResource(double idApi, std::string_view name,
                                                    std::string_view label) {
    auto resource = resolveResourceOrFail(idApi, name, label);
    if (!resource)
        throw OperationAborted(m_context);
    return *resource;
}

bool MonitoringForm::Autenticacao(double idApi, std::string_view recurso) {
    const auto resource = m_exchange.resource(idApi, recurso);
    // Both checks are made, so that both lines show what is missing.
    const bool login = checkLogin(resource, recurso);
    const bool named = checkName(resource, idApi, recurso, recurso);
    if (!login || !named)
        m_erro = true;
    // Past this point the resource exists and has both user and password, because a failed check
    // has set m_erro; the dereferences below depend on that.
    if (m_erro)
        throw OperationAborted(m_context);

    // Platforms other than PathFind and Ravex work with user and password directly, so no token is
    // looked up or requested.
    if (m_platform != Platform::PathFind && m_platform != Platform::Ravex) {
        m_exchange.useBasic({resource->usuario.value_or(""), resource->senha.value_or("")});
        return true;
    }
    const CachedToken cached = queryCachedToken(m_services.db, idApi, recurso);
    // A stored token that can still be used saves a login request. The flag given to useToken
    // tells m_exchange whether the token came from the table (true) or was just requested (false).
    if (tokenReusable(cached, m_services.clock.localNow())) {
        m_accessToken = *cached.token;
        m_exchange.useToken(m_accessToken, true);
        return true;
    }
    const bool result = requestToken(*resource, recurso);
    m_exchange.useToken(m_accessToken, false);
    return result;
}

// Called by m_exchange through the callback set in the constructor. An incomplete login returns
// false without a line or a row, unlike Autenticacao.
bool MonitoringForm::renewToken() {
    const auto resource = m_exchange.resource(m_idApi, "Authenticate");
    if (!resource || !resource->usuario || !resource->senha)
        return false;
    // requestToken assigns m_accessToken only on success, so without this a failed renewal would
    // hand the old token back to m_exchange.
    m_accessToken.clear();
    const bool renewed = requestToken(*resource, "Authenticate");
    m_exchange.useToken(m_accessToken, false);
    return renewed;
}

bool MonitoringForm::requestToken(const IntegrationResource& resource, std::string_view recurso) {
    // The login comes in two forms: body is what is sent, recorded is what goes into the log rows
    // and the failure context.
    const LoginRequest login = loginRequest(m_platform, resource);
    ApiRequest request{HttpMethod::Post, resource.recurso, login.body, login.contentType, false};
    const Exchange exchange = send(request);
    // Done for an answer of whatever shape, before it is logged, so that tokens in it are known to
    // m_exchange even when tokenFromAnswer finds none.
    if (exchange.answered)
        m_exchange.addTokensOf(exchange.answer);
    const std::optional<std::string> token =
        exchange.answered ? tokenFromAnswer(m_platform, exchange.answer) : std::nullopt;
    if (token) {
        m_exchange.addSecret(*token);
        try {
            // The log row and the new token are written through one recording, with the update
            // queued inside it.
            gravarLog(logEntry(std::string(recurso), 0, "Atualização Token", exchange.answer,
                               login.recorded, romaneioKey(), exchange.status),
                      [&] {
                          m_services.db.queue(
                              "UPDATE ZENTA_MAT.INTEGRACAO_API\n"
                              "   SET TOKEN = :TOKEN\n"
                              " WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API",
                              {{"TOKEN", *token}, {"ID_INTEGRACAO_API", resource.idApi}});
                      });
            // Assigned only once the recording has succeeded; after a DatabaseError the token just
            // received is not used, and the exchange ends as failed.
            m_accessToken = *token;
            return true;
        } catch (const DatabaseError&) {
            // Reported below as a failed token exchange.
        }
    }
    fail({exchange.status, "Authenticate", login.recorded, exchange.answer,
          "Validação Token Pendente"});
    exibirLog("Erro ao executar " + exchange.answer, LogColour::Red);
    m_erro = true;
    // Besides the noted failure, a row is written straight away with status 999. A login answered
    // with 200 but without a token therefore has 200 in the context and 999 in this row.
    gravarLog(std::string(recurso), 0, "Atualização Token Falha", exchange.answer, login.recorded,
              romaneioKey(), 999);
    return false;
}

Exchange MonitoringForm::send(const ApiRequest& request) { return m_exchange.send(request); }

} // namespace zenta::monitoring
