#pragma once
// The integration log as the "Integrações" window and the health commands read it: the health
// of each API row of a company, its exchanges with filters (secrets masked, JSON indented),
// rows marked as dealt with, the record a refused row names for "Reenviar", and the
// registration checks of a period with the reason behind each one that could not be asked.

#include "host/core/database.h"
#include "host/core/settings.h"
#include "host/core/value.h"
#include "monitoring/core/monitoring_form.h"
#include "monitoring/core/monitoring_types.h"
#include "monitoring/core/secret_mask.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenta::monitoring {

// An API row that a company's sales parameters name, with the platform of the column naming it.
struct IntegrationApi {
    double idApi = 0;
    std::string nome;
    std::string url;
    Platform platform = Platform::Other;
};

// "PathFind", "Trafegus", "Ravex", "" for Other.
const char* platformName(Platform platform);
// A platform as the command line names it: its code ("P", "T", "X") or its name, any case.
std::optional<Platform> platformFromName(std::string_view name);

enum class HealthColour { Green, Amber, Red };
const char* healthColourName(HealthColour colour); // "verde", "amarelo", "vermelho"

struct HealthOptions {
    int windowHours = 24; // failures counted over the last hours
    int staleHours = 24;  // amber when the last exchange is older than this
    // [integracoes] horas_sem_troca and horas_falhas of the settings, these defaults otherwise.
    static HealthOptions from(const Settings& settings);
};

struct ApiHealth {
    IntegrationApi api;
    std::optional<DateTime> lastExchange;
    std::optional<DateTime> lastSuccess;
    std::optional<DateTime> lastFailure;
    std::string lastFailureResource;
    std::string lastFailureSituacao;
    std::string lastFailureIdentificador;
    long failuresInWindow = 0;
    long awaiting = 0;
    HealthColour colour = HealthColour::Green;
};

// Red when a row awaits attention; amber when the last exchange is older than the setting (or
// there was none); green otherwise.
HealthColour healthColour(const ApiHealth& health, const DateTime& now, int staleHours);
// "há 5 min", "há 3 h 10 min", "há 2 dias", "agora"; "nunca" without a moment.
std::string howLongAgo(const std::optional<DateTime>& then, const DateTime& now);
// "dd/mm/yyyy hh:mm:ss", or "" without a moment.
std::string momentText(const std::optional<DateTime>& moment);

// The window opens on the exchanges of the last days, the newest of them at most; the filters
// narrow them down.
inline constexpr int kDaysShown = 7;
inline constexpr int kExchangesShown = 500;

struct ExchangeFilter {
    std::optional<Platform> platform;
    std::string resource;         // a resource name, any case; empty for all
    std::optional<DateTime> from; // days, both included
    std::optional<DateTime> to;
    std::string key; // the row's key exactly; empty for all
    bool onlyAwaiting = false;
    int limit = 0; // the newest rows only; 0 for all
    // Without them a list of many rows moves no request or answer: the window reads the one
    // row it shows (IntegrationLog::readBodies).
    bool withBodies = true;
};

struct LoggedExchange {
    double id = 0;
    std::string timestampLog;
    double idApi = 0;
    std::string integracao;
    Platform platform = Platform::Other;
    std::string resource;
    std::string identificador;
    std::string chave;
    std::string situacao;
    bool awaiting = false;
    std::string request; // masked as kept
    std::string answer;
    bool bodiesRead = true;   // false while request and answer are still to be read
    std::string resolvidoPor; // who marked it as dealt with, and when
    std::optional<DateTime> resolvidoEm;
};

// What "Reenviar" runs for a row: the operation of the trip-monitoring form and the record.
struct ResendTarget {
    Operation operation = Operation::Envia;
    double record = 0;
    std::string what; // "o pedido 4001", "o veículo 15", "o romaneio 9501"
    bool operator==(const ResendTarget&) const = default;
};
// The record a refused exchange of `platform` on `resource` names by its key: an order of the
// Ravex order send, a vehicle of the Ravex vehicle send, the manifest of a trip. Nothing for a
// login, a route retrieval, a cancellation or a key that is not a record number.
std::optional<ResendTarget> resendTargetOf(Platform platform, std::string_view resource,
                                           std::string_view key);

struct ResolveOutcome {
    std::vector<double> resolved;
    std::vector<double> alreadyResolved;
    std::vector<double> unknown; // not a row of the company's API rows
};

// One registration check of an order, as the check stored it.
struct TaxAnswer {
    DateTime data;
    double pedido = 0;
    double cliente = 0;
    std::string situacao;
    std::string motivo;
};

// A statement the log reads with and the values it binds: what the window and the commands
// send, which the benchmark also gives the server to time on its own.
struct Reading {
    std::string_view statement;
    Params params;
};

class IntegrationLog {
public:
    IntegrationLog(Database& db, int company);

    // The company's API rows (the first read of the window and of every command).
    static Reading apisReading(int company);
    Reading healthReading(const DateTime& now, const HealthOptions& options) const;
    // Nothing when the filter's platform has no API row in the company.
    std::optional<Reading> exchangesReading(const ExchangeFilter& filter) const;
    Reading taxAnswersReading(const DateTime& from, const DateTime& to) const;

    int company() const { return m_company; }
    const std::vector<IntegrationApi>& apis() const { return m_apis; }

    std::vector<ApiHealth> health(const DateTime& now, const HealthOptions& options) const;
    // Newest first; request and answer masked again.
    std::vector<LoggedExchange> exchanges(const ExchangeFilter& filter) const;
    // Reads the request and answer of a row listed without them, masked again.
    void readBodies(LoggedExchange& row) const;
    // A request or an answer as shown: masked, and indented when it is JSON.
    std::string shown(std::string_view text) const;
    std::string mask(std::string text) const { return m_secrets.mask(std::move(text)); }

    // Marks the rows as dealt with (resolve_integracao 0), recording the session's user and the
    // server's time; all or nothing.
    ResolveOutcome resolve(const std::vector<double>& ids);

    // The record the row names, when it exists in the company.
    std::optional<ResendTarget> resendTarget(const LoggedExchange& row) const;
    // Runs the target's chain on `form` as the console's buttons do; a row whose chain did its
    // work is marked as dealt with.
    PressOutcome resend(const LoggedExchange& row, const ResendTarget& target,
                        MonitoringForm& form);

    // The company's registration checks of the days, newest first.
    std::vector<TaxAnswer> taxAnswers(const DateTime& from, const DateTime& to) const;

private:
    std::optional<double> apiOf(Platform platform) const;

    Database& m_db;
    int m_company;
    std::vector<IntegrationApi> m_apis;
    SecretMask m_secrets;
};

} // namespace zenta::monitoring
