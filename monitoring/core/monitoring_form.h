#pragma once
// The trip-monitoring form's operation driver (TF_IntegracaoMonitoramentoViagens without its
// window): the company's platform and API row, the manifest in work, the button handler, the
// parameter validation, the authentication and the request envelope the platforms' chains use.

#include "host/core/clock.h"
#include "host/core/database.h"
#include "host/core/http.h"
#include "host/core/record_lock.h"
#include "host/core/services.h"
#include "host/core/settings.h"
#include "monitoring/core/exchange.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zenta::monitoring {

// The company's sales parameters as the form reads them (Q_Parametros).
struct MonitoringParameters {
    std::string layoutIntegracao;
    std::optional<double> idApiCargaPathfind;
    std::optional<double> idApiCargaTrafegus;
    std::optional<double> idApiRavex;
    std::optional<double> codigoPgrPadrao;
    std::optional<double> idEmpresaRavex;
    std::optional<double> idEmbarcadorRavex;
};

// Q_Romaneio: one row per order of the manifest, with its vehicle and driver.
Result queryRomaneio(Database& db, int codigoEmpresa, double sequencialRomaneio);

// How the outcome of a button press reads for a caller that needs one (the command line).
// Cancelled: the person asked it to stop, and it did at a safe point.
enum class PressOutcome { Done, Stopped, Aborted, Declined, Cancelled };

// The log line of an operation stopped at the person's request, after the record `concluded`
// ("o pedido 4002"; empty when none was finished).
std::string cancelledLine(Operation operation, const std::string& concluded);

class MonitoringForm {
public:
    explicit MonitoringForm(MonitoringServices services);

    // Fields a caller sets before showing the form (Part of the caller contract).
    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;
    std::string vForm;
    double vSequencialPedido = 0;
    double vCodigoVeiculo = 0; // the vehicle list's CODIGO for "Envia Carga"

    // FormShow: reads the parameters, chooses the API row, loads the manifest unless the
    // platform is Ravex (or the caller is "Faturamento").
    void FormShow();
    void CarregaDadosRomaneio(int codigoEmpresa, double sequencialRomaneio);

    // The button handler shared by the six buttons.
    PressOutcome press(Operation operation);

    bool ValidaParametrizacao(double idApi, Platform platform);
    // The operation the checks above judge (set by press; a caller may set it to check alone).
    void setActionButton(Operation operation) {
        m_operation = operation;
        m_actionButton = actionButtonText(operation);
    }
    bool Autenticacao(double idApi, std::string_view recurso);

    // Read-only state for windows and tests.
    const MonitoringParameters& parameters() const { return m_parameters; }
    Platform platform() const { return m_platform; }
    double vIdApi() const { return m_idApi; }
    bool vErro() const { return m_erro; }
    const std::string& accessToken() const { return m_accessToken; }
    const FailureContext& failureContext() const { return m_context; }
    const std::string& actionButton() const { return m_actionButton; }
    const Result& romaneio() const { return m_romaneio; } // Q_Romaneio
    // Trafegus only: Q_BuscaAjudanteRomaneio and Q_InserirViagemTrafegus of the manifest.
    const Result& buscaAjudanteRomaneio() const { return m_buscaAjudante; }
    const Result& inserirViagemTrafegus() const { return m_inserirViagem; }
    // The header's texts: "Romaneio:", "Transportador:" and "Placa:" of the first row.
    std::string headerRomaneio() const;
    std::string headerTransportador() const;
    std::string headerPlaca() const;

    // ---- What the platforms' chains use. ----
    Database& db() { return m_services.db; }
    Clock& clock() { return m_services.clock; }
    const Settings& settings() const { return m_services.settings; }
    Operation operation() const { return m_operation; }
    // The manifest's monitoring status as the validation read it.
    int statusRomaneio() const { return m_statusRomaneio; }
    void setErro() { m_erro = true; }
    // Writes the manifest's monitoring status (status_monitoramento).
    void setStatusMonitoramento(int status);

    // A record the operation finished and stored ("o pedido 4002"): a cancellation says it
    // stopped after it.
    void concluded(std::string what) { m_concluded = std::move(what); }
    // At a safe point between records: raises OperationCancelled when the person asked to stop.
    void checkCancel() const;
    // The line a cancellation of the last press wrote: what it stopped after, and that a new
    // run sends only what is missing.
    std::string cancelledMessage() const { return cancelledLine(m_operation, m_concluded); }
    // How far the operation has come through the records it walks.
    void progress(int done, int total) const {
        if (m_services.progress)
            m_services.progress(done, total);
    }

    // Writes a line of the log pane, with every secret in play masked.
    void exibirLog(const std::string& texto, LogColour cor);
    // Holds a record in the host database while the guard returned lives, so that another
    // workstation does not send it at the same time. When another session holds it: the red
    // line naming the record (`what`: "o pedido 4001"), that session and what was left unsent
    // (`consequence`), and nullopt; the caller ends the operation without sending.
    std::optional<RecordLock> holdOrFail(LockKind kind, double number, const std::string& what,
                                         const std::string& consequence);
    // Writes an integration log row for this form's API row.
    void gravarLog(const std::string& resourceName, int tipo, const std::string& description,
                   const std::string& answer, const std::string& request, const std::string& key,
                   int statusCode);
    // The same row together with what the platform's answer makes the host keep (the id it gave,
    // a status): both are committed at once or not at all.
    void gravarLog(const LogEntry& entry, const StoredId& stored);
    // The same with further writes in the unit.
    void gravarLog(const LogEntry& entry, const StoredId& stored,
                   const std::function<void()>& alsoWrites);
    void gravarLog(const LogEntry& entry, const std::function<void()>& writes);
    // A log row of this form's API row.
    LogEntry logEntry(const std::string& resourceName, int tipo, const std::string& description,
                      const std::string& answer, const std::string& request, const std::string& key,
                      int statusCode) const;
    // Resolves a request's resource; on failure logs the red line, records the context and
    // raises OperationAborted.
    IntegrationResource resolveResource(double idApi, std::string_view name,
                                        std::string_view label);
    // The same without raising: nullopt after the red line, with vErro set. `nameFirst` checks
    // the resource's name before its login (the state lookup's order).
    std::optional<IntegrationResource> resolveResourceOrFail(double idApi, std::string_view name,
                                                             std::string_view label,
                                                             bool nameFirst = false);
    // Sends a request with the authentication that Autenticacao configured.
    Exchange send(const ApiRequest& request);
    std::size_t requestsSent() const { return m_exchange.requestsSent(); }
    // Records a failing step's context (with secrets masked) and returns it. A failure that
    // follows an exchange is logged even when no handler row follows.
    const FailureContext& fail(FailureContext context);
    // The manifest number as the log rows' key ("123").
    std::string romaneioKey() const;

private:
    void runOperation(Operation operation);
    void report(const std::string& message);
    bool checkLogin(const std::optional<IntegrationResource>& resource, std::string_view label);
    bool checkName(const std::optional<IntegrationResource>& resource, double idApi,
                   std::string_view name, std::string_view label);
    bool requestToken(const IntegrationResource& resource, std::string_view recurso);
    // A new login after the platform refused the stored token.
    bool renewToken();
    std::string mask(std::string text) const;
    // The key of a failure row: the record the operation sends.
    std::string failureKey() const;

    MonitoringServices m_services;
    MonitoringParameters m_parameters;
    Platform m_platform = Platform::Other;
    double m_idApi = 0;
    Result m_romaneio;
    Result m_buscaAjudante;
    Result m_inserirViagem;
    Operation m_operation = Operation::Envia;
    std::string m_actionButton;
    int m_statusRomaneio = 0;
    bool m_erro = false;
    bool m_completed = false;
    std::string m_accessToken;
    FailureContext m_context;
    std::string m_lastResource; // nome_recurso of the last resource query
    std::string m_concluded;
    bool m_stopped = false; // the last press stopped at the person's request
    ExchangePath m_exchange;
};

} // namespace zenta::monitoring
