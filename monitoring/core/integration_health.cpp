/*
 * Reads the integration log and the company's order parameters to show how each configured
 * platform API is doing, list its exchanges and settle the rows that await attention. Constructing
 * an IntegrationLog loads the company's API rows once and registers their credentials in
 * m_secrets; the later methods take platforms from that list and pass the texts they return
 * through the mask. The ...Reading methods pair a statement with its parameters, and health,
 * exchanges and taxAnswers run them and turn the rows into structs. A resend goes from a logged
 * row through resendTarget, which finds the record behind it, to resend, which drives the
 * monitoring form and resolves the row once the press is done.
 */
#include "monitoring/core/integration_health.h"

#include "host/core/bounded_json.h"
#include "host/core/helpers.h"
#include "host/core/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/format.h>
#include <map>
#include <nlohmann/json.hpp>

namespace zenta::monitoring {

namespace {

// The API rows the company's parameters name; an API row named by two columns counts once,
// under the first.
const char* const kApis =
    "SELECT API.ID_INTEGRACAO_API, API.NOME, API.URL, TRIM(API.USUARIO) USUARIO,\n"
    "       TRIM(API.SENHA) SENHA, TRIM(API.TOKEN) TOKEN,\n"
    "       CASE API.ID_INTEGRACAO_API WHEN P.ID_API_CARGA_PATHFIND THEN 'P'\n"
    "                                  WHEN P.ID_API_CARGA_TRAFEGUS THEN 'T'\n"
    "                                  WHEN P.ID_API_RAVEX THEN 'X' END PLATAFORMA\n"
    "  FROM ZENTA_VEN.PARAMETROS P\n"
    "  JOIN ZENTA_MAT.INTEGRACAO_API API\n"
    "    ON API.ID_INTEGRACAO_API IN (P.ID_API_CARGA_PATHFIND, P.ID_API_CARGA_TRAFEGUS,\n"
    "                                 P.ID_API_RAVEX)\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    " ORDER BY API.ID_INTEGRACAO_API";

// Spliced as a subquery into the log statements below, so each of them must bind :CODIGO_EMPRESA;
// this is what keeps a company from reading or resolving another company's log rows. As a plain
// pointer to a literal it is set before the std::string constants that append it are built, so
// their order of initialization does not matter.
const char* const kCompanyApis =
    "SELECT API.ID_INTEGRACAO_API\n"
    "  FROM ZENTA_VEN.PARAMETROS P\n"
    "  JOIN ZENTA_MAT.INTEGRACAO_API API\n"
    "    ON API.ID_INTEGRACAO_API IN (P.ID_API_CARGA_PATHFIND, P.ID_API_CARGA_TRAFEGUS,\n"
    "                                 P.ID_API_RAVEX)\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Per resource: its newest row, newest success, newest failure, failures since :DESDE and rows
// awaiting attention, each read from an index of the log.
const std::string kHealth =
    std::string("SELECT R.ID_INTEGRACAO_API, R.NOME_RECURSO,\n"
                "       U.TIMESTAMP_LOG ULTIMO_MOMENTO,\n"
                "       S.TIMESTAMP_LOG SUCESSO_MOMENTO,\n"
                "       F.ID_INTEGRACAO_LOG FALHA_ID,\n"
                "       F.TIMESTAMP_LOG FALHA_MOMENTO,\n"
                "       F.SITUACAO FALHA_SITUACAO,\n"
                "       F.IDENTIFICADOR FALHA_IDENTIFICADOR,\n"
                "       (SELECT COUNT(*) FROM ZENTA_MAT.INTEGRACAO_LOG C\n"
                "         WHERE C.ID_INTEGRACAO_RECURSO = "
                "R.ID_INTEGRACAO_RECURSO\n"
                "           AND C.SITUACAO IS DISTINCT FROM 'Integração "
                "Concluida'\n"
                "           AND ZENTA_MAT.MOMENTO_INTEGRACAO_LOG(C.TIMESTAMP_LOG)"
                " >= :DESDE) FALHAS_JANELA,\n"
                "       (SELECT COUNT(*) FROM ZENTA_MAT.INTEGRACAO_LOG C\n"
                "         WHERE C.ID_INTEGRACAO_RECURSO = "
                "R.ID_INTEGRACAO_RECURSO\n"
                "           AND C.RESOLVE_INTEGRACAO = 1) PENDENTES\n"
                "  FROM ZENTA_MAT.INTEGRACAO_RECURSO R\n"
                "  LEFT JOIN LATERAL (SELECT L.ID_INTEGRACAO_LOG, "
                "L.TIMESTAMP_LOG\n"
                "                       FROM ZENTA_MAT.INTEGRACAO_LOG L\n"
                "                      WHERE L.ID_INTEGRACAO_RECURSO = "
                "R.ID_INTEGRACAO_RECURSO\n"
                "                      ORDER BY L.ID_INTEGRACAO_LOG DESC LIMIT "
                "1) U ON TRUE\n"
                "  LEFT JOIN LATERAL (SELECT L.TIMESTAMP_LOG\n"
                "                       FROM ZENTA_MAT.INTEGRACAO_LOG L\n"
                "                      WHERE L.ID_INTEGRACAO_RECURSO = "
                "R.ID_INTEGRACAO_RECURSO\n"
                "                        AND L.SITUACAO = 'Integração "
                "Concluida'\n"
                "                      ORDER BY L.ID_INTEGRACAO_LOG DESC LIMIT "
                "1) S ON TRUE\n"
                "  LEFT JOIN LATERAL (SELECT L.ID_INTEGRACAO_LOG, "
                "L.TIMESTAMP_LOG, L.SITUACAO,\n"
                "                            L.IDENTIFICADOR\n"
                "                       FROM ZENTA_MAT.INTEGRACAO_LOG L\n"
                "                      WHERE L.ID_INTEGRACAO_RECURSO = "
                "R.ID_INTEGRACAO_RECURSO\n"
                "                        AND L.SITUACAO IS DISTINCT FROM "
                "'Integração Concluida'\n"
                "                      ORDER BY L.ID_INTEGRACAO_LOG DESC LIMIT "
                "1) F ON TRUE\n"
                " WHERE R.ID_INTEGRACAO_API IN (") +
    kCompanyApis + ")";

// Each optional filter is switched off by a null parameter, and the CASTs give PostgreSQL a type
// for parameters that are only tested for null. A null :LIMITE means no limit. :ATE is exclusive.
// With :CORPOS at 0 the two JSON columns come back null, which spares the transfer of large bodies
// when only the list is needed.
const std::string kExchanges =
    std::string("SELECT L.ID_INTEGRACAO_LOG, L.TIMESTAMP_LOG, R.ID_INTEGRACAO_API,\n"
                "       API.NOME INTEGRACAO, R.NOME_RECURSO, L.IDENTIFICADOR, L.CHAVE,\n"
                "       L.SITUACAO, L.RESOLVE_INTEGRACAO,\n"
                "       CASE WHEN CAST(:CORPOS AS integer) = 1 THEN L.JSON_ENVIO END JSON_ENVIO,\n"
                "       CASE WHEN CAST(:CORPOS AS integer) = 1 THEN L.JSON_RETORNO END\n"
                "           JSON_RETORNO,\n"
                "       X.USUARIO RESOLVIDO_POR, X.DATA_RESOLUCAO\n"
                "  FROM ZENTA_MAT.INTEGRACAO_LOG L\n"
                "  JOIN ZENTA_MAT.INTEGRACAO_RECURSO R\n"
                "    ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO\n"
                "  JOIN ZENTA_MAT.INTEGRACAO_API API\n"
                "    ON API.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API\n"
                "  LEFT JOIN ZENTA_MAT.INTEGRACAO_LOG_RESOLUCAO X\n"
                "    ON X.ID_INTEGRACAO_LOG = L.ID_INTEGRACAO_LOG\n"
                " WHERE R.ID_INTEGRACAO_API IN (") +
    kCompanyApis +
    ")\n"
    "   AND (CAST(:ID_API AS numeric) IS NULL OR R.ID_INTEGRACAO_API = :ID_API)\n"
    "   AND (CAST(:RECURSO AS varchar) IS NULL OR UPPER(R.NOME_RECURSO) = UPPER(:RECURSO))\n"
    "   AND (CAST(:DESDE AS timestamp) IS NULL\n"
    "        OR ZENTA_MAT.MOMENTO_INTEGRACAO_LOG(L.TIMESTAMP_LOG) >= :DESDE)\n"
    "   AND (CAST(:ATE AS timestamp) IS NULL\n"
    "        OR ZENTA_MAT.MOMENTO_INTEGRACAO_LOG(L.TIMESTAMP_LOG) < :ATE)\n"
    "   AND (CAST(:CHAVE AS varchar) IS NULL OR L.CHAVE = :CHAVE)\n"
    "   AND (CAST(:PENDENTES AS integer) = 0 OR L.RESOLVE_INTEGRACAO = 1)\n"
    " ORDER BY L.ID_INTEGRACAO_LOG DESC\n"
    " LIMIT CAST(:LIMITE AS bigint)";

// The company condition is repeated here although the row id alone would find the row, so an id of
// another company's log yields no bodies.
const std::string kBodies = std::string("SELECT L.JSON_ENVIO, L.JSON_RETORNO\n"
                                        "  FROM ZENTA_MAT.INTEGRACAO_LOG L\n"
                                        "  JOIN ZENTA_MAT.INTEGRACAO_RECURSO R\n"
                                        "    ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO\n"
                                        " WHERE L.ID_INTEGRACAO_LOG = :ID\n"
                                        "   AND R.ID_INTEGRACAO_API IN (") +
                            kCompanyApis + ")";

// Locks the log rows before their state is judged: a second session resolving the same ids waits
// here until this transaction ends. OF L restricts the lock to the log, leaving the resource rows
// free. Ids that do not exist or belong to another company are simply absent from the result,
// which is how resolve recognizes them.
const std::string kLockRows =
    std::string("SELECT L.ID_INTEGRACAO_LOG, L.RESOLVE_INTEGRACAO\n"
                "  FROM ZENTA_MAT.INTEGRACAO_LOG L\n"
                "  JOIN ZENTA_MAT.INTEGRACAO_RECURSO R\n"
                "    ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO\n"
                " WHERE L.ID_INTEGRACAO_LOG = ANY (CAST(:IDS AS numeric[]))\n"
                "   AND R.ID_INTEGRACAO_API IN (") +
    kCompanyApis +
    ")\n"
    "   FOR UPDATE OF L";

// Carries no company condition of its own; it relies on being given only ids that kLockRows has
// returned.
const char* const kResolve = "UPDATE ZENTA_MAT.INTEGRACAO_LOG\n"
                             "   SET RESOLVE_INTEGRACAO = 0\n"
                             " WHERE ID_INTEGRACAO_LOG = ANY (CAST(:IDS AS numeric[]))";

// UNNEST makes one row per id. A row that was resolved before, and then marked as awaiting again,
// has its user and time overwritten instead of failing on the key. PostgreSQL refuses to update
// the same conflicting row twice in one statement, so the id list must hold no duplicates; resolve
// guarantees that.
const char* const kWhoResolved =
    "INSERT INTO ZENTA_MAT.INTEGRACAO_LOG_RESOLUCAO (ID_INTEGRACAO_LOG, USUARIO, DATA_RESOLUCAO)\n"
    "SELECT UNNEST(CAST(:IDS AS numeric[])), :USUARIO, LOCALTIMESTAMP(0)\n"
    "    ON CONFLICT (ID_INTEGRACAO_LOG) DO UPDATE\n"
    "   SET USUARIO = EXCLUDED.USUARIO, DATA_RESOLUCAO = EXCLUDED.DATA_RESOLUCAO";

// The company is taken from the order, since the occurrence is tied to a customer. The period is
// half open: :DE is included and :ATE is not.
const char* const kTaxAnswers =
    "SELECT O.DATA, K.SEQUENCIAL_PEDIDO, O.CODIGO_CLIENTE, K.SITUACAO, K.MOTIVO\n"
    "  FROM ZENTA_FIN.OCORRENCIA_CLIENTE O\n"
    "  JOIN ZENTA_FIN.CONSULTA_CADASTRO_PEDIDO K\n"
    "    ON K.SEQUENCIAL_OCORRENCIA_CLIENTE = O.SEQUENCIAL_OCORRENCIA_CLIENTE\n"
    "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = K.SEQUENCIAL_PEDIDO\n"
    " WHERE O.TIPO_CONSULTA = 'Z'\n"
    "   AND O.DATA >= :DE AND O.DATA < :ATE\n"
    "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    " ORDER BY O.SEQUENCIAL_OCORRENCIA_CLIENTE DESC";

// The log keeps its moment as Brazilian date text, so it has to be parsed before it can be
// compared with a DateTime. A null column, as the outer joins give for a resource with no matching
// row, becomes nullopt.
std::optional<DateTime> momentOf(const Value& text) {
    if (text.isNull())
        return std::nullopt;
    return DateTime::parseBrazilian(text.toString());
}

// Which chain a resource's refusal belongs to. The trip chains' resources are many and named by
// the host: any resource not listed here is part of the manifest's trip.
enum class Chain { OrderSend, VehicleSend, Trip, TripRelease, TripCancel, None };

// Expects the name already in upper case. The order of the tests matters: login and route queries
// are dropped first, then the exact Ravex names are matched, and only then the looser fragments.
// ENVIARPEDIDO is therefore OrderSend for Ravex but falls through to Trip for PathFind.
Chain chainOf(Platform platform, const std::string& upper) {
    static const std::array kNone{"AUTHENTICATE", "OBTERROTAS", "OBTERITENSROTA"};
    for (const char* name : kNone)
        if (upper == name)
            return Chain::None;
    // These names mean an order or a vehicle only under Ravex; a new Ravex resource of either kind
    // must be added to its list, or its refusals will be taken for a manifest's.
    if (platform == Platform::Ravex) {
        static const std::array kOrder{"ENVIARGRUPOREFERENCIA", "OBTERESTADO",    "OBTERCIDADE",
                                       "ENVIARPONTOREFERENCIA", "ENVIARPRODUTOS", "ENVIARPEDIDO",
                                       "ENVIARITENSPEDIDO"};
        static const std::array kVehicle{"ENVIARTIPOVEICULO", "LOCALIZARTRANSPORTADORA",
                                         "ENVIARVEICULO"};
        for (const char* name : kOrder)
            if (upper == name)
                return Chain::OrderSend;
        for (const char* name : kVehicle)
            if (upper == name)
                return Chain::VehicleSend;
    }
    // Must stay ahead of the fragment tests and the final Trip, which would otherwise give a
    // resource of an unrecognized platform a manifest to resend.
    if (platform == Platform::Other)
        return Chain::None;
    // Tested before the release names, so a name holding both kinds of fragment counts as a
    // cancellation, for which resendTargetOf offers no resend.
    if (upper.find("CANCEL") != std::string::npos || upper.find("REVERTER") != std::string::npos)
        return Chain::TripCancel;
    if (upper.find("CONSULTALIBERACAO") != std::string::npos ||
        upper.find("CONSULTARLIBERACAO") != std::string::npos || upper == "ATUALIZARVIAGEM")
        return Chain::TripRelease;
    return Chain::Trip;
}

} // namespace

// Platform::Other gives an empty text, not a name, so callers that print it get nothing.
const char* platformName(Platform platform) {
    switch (platform) {
    case Platform::PathFind:
        return "PathFind";
    case Platform::Trafegus:
        return "Trafegus";
    case Platform::Ravex:
        return "Ravex";
    case Platform::Other:
        break;
    }
    return "";
}

// Accepts the full name or the one-letter code in any case: "ravex" and "x" both give Ravex. The
// codes are the ones kApis produces in PLATAFORMA, so the two places must change together.
// Platform::Other is never returned; an unknown name is nullopt.
std::optional<Platform> platformFromName(std::string_view name) {
    for (const Platform platform : {Platform::PathFind, Platform::Trafegus, Platform::Ravex}) {
        const std::string code = platform == Platform::PathFind   ? "P"
                                 : platform == Platform::Trafegus ? "T"
                                                                  : "X";
        if (iequals(name, platformName(platform)) || iequals(name, code))
            return platform;
    }
    return std::nullopt;
}

const char* healthColourName(HealthColour colour) {
    switch (colour) {
    case HealthColour::Red:
        return "vermelho";
    case HealthColour::Amber:
        return "amarelo";
    case HealthColour::Green:
        break;
    }
    return "verde";
}

// The struct's own initial values are handed over as the last argument of each lookup, so the
// defaults are declared in one place, with the type.
HealthOptions HealthOptions::from(const Settings& settings) {
    HealthOptions options;
    options.staleHours = settings.intValue("integracoes", "horas_sem_troca", options.staleHours);
    options.windowHours = settings.intValue("integracoes", "horas_falhas", options.windowHours);
    return options;
}

// Rows awaiting attention win over everything else: an API that exchanged a minute ago is still
// red while one is pending. Amber covers both an API that has never exchanged and one whose last
// exchange is older than staleHours. The comparison is strict, so with staleHours at 24 an
// exchange exactly 24 hours old is still green.
HealthColour healthColour(const ApiHealth& health, const DateTime& now, int staleHours) {
    if (health.awaiting > 0)
        return HealthColour::Red;
    // The hours are widened to 64 bits before the multiplication, so a large configured value does
    // not overflow an int.
    if (!health.lastExchange ||
        *health.lastExchange < now.addSeconds(-std::int64_t{staleHours} * 3600))
        return HealthColour::Amber;
    return HealthColour::Green;
}

// Units are truncated, not rounded: 59 seconds is "agora", 5400 seconds is "há 1 h 30 min", 7200
// seconds is "há 2 h", and 71 hours is "há 2 dias". Days start at 48 hours, so a span of one day
// is still told in hours.
std::string howLongAgo(const std::optional<DateTime>& then, const DateTime& now) {
    if (!then)
        return "nunca";
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.timePoint() - then->timePoint())
            .count();
    // Also catches a moment later than now, whose difference is negative, as when the clock that
    // wrote the row runs ahead.
    if (seconds < 60)
        return "agora";
    const long long minutes = seconds / 60;
    if (minutes < 60)
        return fmt::format("há {} min", minutes);
    const long long hours = minutes / 60;
    if (hours < 48)
        return minutes % 60 == 0 ? fmt::format("há {} h", hours)
                                 : fmt::format("há {} h {} min", hours, minutes % 60);
    return fmt::format("há {} dias", hours / 24);
}

std::string momentText(const std::optional<DateTime>& moment) {
    return moment ? moment->format("dd/mm/yyyy hh:nn:ss") : "";
}

// Combines two readings of a log row: chainOf says what kind of record the resource deals with,
// and the digits at the end of the key say which one. The result is only a candidate, since no
// database is consulted here; resendTarget checks that the record exists.
std::optional<ResendTarget> resendTargetOf(Platform platform, std::string_view resource,
                                           std::string_view key) {
    const std::string upper = upperAscii(trim(std::string(resource)));
    // A trip's refusal may name its manifest inside a text ("Romaneio: 9501"): the number at
    // its end.
    std::string digits;
    const std::string text = trim(std::string(key));
    // Walks back from the end over the digits. For "Romaneio: 9501" it stops with start at 10 and
    // digits "9501"; a key made of digits alone ends with start at 0, which the order and vehicle
    // cases below rely on.
    std::size_t start = text.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    digits = text.substr(start);
    // A double holds any integer of up to 15 digits exactly, so a longer number could silently
    // become another record's. The empty test also keeps std::stod from throwing.
    if (digits.empty() || digits.size() > 15)
        return std::nullopt;
    const double record = std::stod(digits);
    // A key of "0" or "000" names no record.
    if (record <= 0)
        return std::nullopt;
    const std::string number = formatNumber(record);
    switch (chainOf(platform, upper)) {
    case Chain::OrderSend:
        // For an order the whole key must be the number. Text ahead of the digits means the key is
        // about something else, so "ABC 12" gives no target here, whereas a trip's key would
        // accept it.
        if (platform == Platform::Ravex && start == 0)
            return ResendTarget{Operation::EnviaPedido, record, "o pedido " + number};
        break;
    case Chain::VehicleSend:
        // The same whole-key rule as for orders: a vehicle is accepted only when the key is
        // nothing but its number.
        if (start == 0)
            return ResendTarget{Operation::EnviaCarga, record, "o veículo " + number};
        break;
    case Chain::Trip:
        return ResendTarget{Operation::Envia, record, "o romaneio " + number};
    case Chain::TripRelease:
        return ResendTarget{Operation::Resolve, record, "o romaneio " + number};
    // Cancellations and the login and route queries are never offered for resending; they leave
    // the switch and end in nullopt.
    case Chain::TripCancel:
    case Chain::None:
        break;
    }
    return std::nullopt;
}

// The rows of this reading include the API's user, password and token columns, which the
// constructor needs to build the mask.
Reading IntegrationLog::apisReading(int company) { return {kApis, {{"CODIGO_EMPRESA", company}}}; }

// The window counts back from the given moment, not from midnight: with windowHours at 24 the
// failures counted are those of the last 86400 seconds. It limits only that count; the newest rows
// and the pending count are read without regard to it.
Reading IntegrationLog::healthReading(const DateTime& now, const HealthOptions& options) const {
    const DateTime since = now.addSeconds(-std::int64_t{options.windowHours} * 3600);
    return {kHealth, {{"DESDE", since}, {"CODIGO_EMPRESA", m_company}}};
}

// An empty result means that the question has no answer for this company, which differs from a
// reading that finds no rows; exchanges turns it into an empty list.
std::optional<Reading> IntegrationLog::exchangesReading(const ExchangeFilter& filter) const {
    Value idApi;
    if (filter.platform) {
        const auto api = apiOf(*filter.platform);
        // Without this return a platform the company has not configured would leave idApi null,
        // and the statement reads a null :ID_API as "any API", listing the other platforms'
        // exchanges.
        if (!api)
            return std::nullopt;
        idApi = *api;
    }
    // Both dates are cut to whole days and the end is moved one day on, because the statement
    // excludes :ATE: a filter up to 05/03 14:30 sends 06/03 00:00 and so covers the whole of
    // 05/03. Blank texts become null and thereby no filter, and a limit of zero or less becomes
    // null, which means no limit.
    return Reading{kExchanges,
                   {{"CODIGO_EMPRESA", m_company},
                    {"ID_API", idApi},
                    {"RECURSO", textOrNull(trim(filter.resource))},
                    {"DESDE", filter.from ? Value(filter.from->date()) : Value()},
                    {"ATE", filter.to ? Value(filter.to->date().addDays(1)) : Value()},
                    {"CHAVE", textOrNull(trim(filter.key))},
                    {"PENDENTES", filter.onlyAwaiting ? 1 : 0},
                    {"CORPOS", filter.withBodies ? 1 : 0},
                    {"LIMITE", filter.limit > 0 ? Value(filter.limit) : Value()}}};
}

// Uses the same whole-day rule as exchangesReading, so equal from and to dates cover that one day.
Reading IntegrationLog::taxAnswersReading(const DateTime& from, const DateTime& to) const {
    return {kTaxAnswers,
            {{"DE", from.date()}, {"ATE", to.date().addDays(1)}, {"CODIGO_EMPRESA", m_company}}};
}

// The API list and the secrets are read once and not refreshed, so a token or password changed
// later is not known to an object that already exists.
IntegrationLog::IntegrationLog(Database& db, int company) : m_db(db), m_company(company) {
    const Reading apis = apisReading(company);
    const Result rows = m_db.query(apis.statement, apis.params);
    for (int r = 0; r < rows.rowCount(); ++r) {
        IntegrationApi api;
        api.idApi = rows.value(r, "ID_INTEGRACAO_API").toDouble();
        api.nome = rows.text(r, "NOME");
        // The address is meant for display, so any user and password written inside it are taken
        // out before it is kept.
        api.url = urlWithoutCredentials(rows.text(r, "URL"));
        api.platform = platformFromCode(rows.text(r, "PLATAFORMA"));
        m_apis.push_back(api);
        // The secrets go into the mask and not into IntegrationApi, so the list of APIs can be
        // handed out without them.
        m_secrets.addCredentials(rows.text(r, "USUARIO"), rows.text(r, "SENHA"));
        m_secrets.add(rows.text(r, "TOKEN"));
    }
}

// The list follows kApis's order by id, so if two rows shared a platform the lowest id would be
// returned.
std::optional<double> IntegrationLog::apiOf(Platform platform) const {
    for (const auto& api : m_apis)
        if (api.platform == platform)
            return api.idApi;
    return std::nullopt;
}

// Starts from the configured APIs, not from the log, so an API without resources or exchanges
// still appears, with zero counts. The statement returns one row per resource, and the loop folds
// these into their API's entry.
std::vector<ApiHealth> IntegrationLog::health(const DateTime& now,
                                              const HealthOptions& options) const {
    std::vector<ApiHealth> out;
    std::map<double, std::size_t> index;
    for (const auto& api : m_apis) {
        // Remembers the position in out and not a pointer, since out may still move its elements
        // while it grows.
        index[api.idApi] = out.size();
        out.push_back({});
        out.back().api = api;
    }
    const Reading reading = healthReading(now, options);
    const Result rows = m_db.query(reading.statement, reading.params);
    // The newest failure of the API row is the one with the highest id over its resources.
    std::map<double, double> newestFailure;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const auto found = index.find(rows.value(r, "ID_INTEGRACAO_API").toDouble());
        // The statement reads the company's parameters again, so it can return an API that was
        // configured after this object was built; such rows are skipped.
        if (found == index.end())
            continue;
        ApiHealth& health = out[found->second];
        // Keeps the later of two moments. A resource with no exchange, or whose time text gave no
        // moment, leaves the kept value alone.
        const auto latest = [](std::optional<DateTime>& kept, std::optional<DateTime> seen) {
            if (seen && (!kept || *kept < *seen))
                kept = seen;
        };
        latest(health.lastExchange, momentOf(rows.value(r, "ULTIMO_MOMENTO")));
        latest(health.lastSuccess, momentOf(rows.value(r, "SUCESSO_MOMENTO")));
        health.failuresInWindow += static_cast<long>(rows.value(r, "FALHAS_JANELA").toInt());
        health.awaiting += static_cast<long>(rows.value(r, "PENDENTES").toInt());
        if (!rows.isNull(r, "FALHA_ID")) {
            const double id = rows.value(r, "FALHA_ID").toDouble();
            // A new map entry starts at 0, so the first failure is taken. With failures 95, 120
            // and 110 in three resources, 120 replaces 95 and 110 is ignored, and the four
            // lastFailure fields all come from the same log row.
            auto& newest = newestFailure[health.api.idApi];
            if (id > newest) {
                newest = id;
                health.lastFailure = momentOf(rows.value(r, "FALHA_MOMENTO"));
                health.lastFailureResource = rows.text(r, "NOME_RECURSO");
                health.lastFailureSituacao = rows.text(r, "FALHA_SITUACAO");
                health.lastFailureIdentificador = mask(rows.text(r, "FALHA_IDENTIFICADOR"));
            }
        }
    }
    // The colour has to wait until here, because awaiting and lastExchange are complete only after
    // the last resource has been added.
    for (auto& health : out)
        health.colour = healthColour(health, now, options.staleHours);
    return out;
}

std::vector<LoggedExchange> IntegrationLog::exchanges(const ExchangeFilter& filter) const {
    const auto reading = exchangesReading(filter);
    if (!reading)
        return {};
    const Result rows = m_db.query(reading->statement, reading->params);
    std::vector<LoggedExchange> out;
    out.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        LoggedExchange row;
        row.id = rows.value(r, "ID_INTEGRACAO_LOG").toDouble();
        row.timestampLog = rows.text(r, "TIMESTAMP_LOG");
        row.idApi = rows.value(r, "ID_INTEGRACAO_API").toDouble();
        row.integracao = rows.text(r, "INTEGRACAO");
        // If the row's API is not in the list loaded at construction, platform keeps its initial
        // value.
        for (const auto& api : m_apis)
            if (api.idApi == row.idApi)
                row.platform = api.platform;
        row.resource = rows.text(r, "NOME_RECURSO");
        row.identificador = mask(rows.text(r, "IDENTIFICADOR"));
        row.chave = mask(rows.text(r, "CHAVE"));
        row.situacao = rows.text(r, "SITUACAO");
        row.awaiting = rows.value(r, "RESOLVE_INTEGRACAO").toInt() == 1;
        row.request = mask(rows.text(r, "JSON_ENVIO"));
        row.answer = mask(rows.text(r, "JSON_RETORNO"));
        // Records whether the bodies were asked for, so that an empty request or answer can be
        // told from one not read yet; readBodies depends on this flag.
        row.bodiesRead = filter.withBodies;
        row.resolvidoPor = rows.text(r, "RESOLVIDO_POR");
        row.resolvidoEm = rows.value(r, "DATA_RESOLUCAO").toDateTime();
        out.push_back(std::move(row));
    }
    return out;
}

// Fetches the bodies of a row that was listed without them, and does nothing on a second call.
void IntegrationLog::readBodies(LoggedExchange& row) const {
    if (row.bodiesRead)
        return;
    const Result bodies = m_db.query(kBodies, {{"ID", row.id}, {"CODIGO_EMPRESA", m_company}});
    if (bodies.rowCount() > 0) {
        row.request = mask(bodies.text(0, "JSON_ENVIO"));
        row.answer = mask(bodies.text(0, "JSON_RETORNO"));
    }
    // Set even when no row was found, so that repeated calls do not query again; the texts then
    // stay as they were.
    row.bodiesRead = true;
}

// Prepares a body for display in three passes: the configured secrets are masked, then the tokens
// found in the text itself, and finally the result is indented if it is JSON. Text that does not
// parse, or is only a number or a string, is returned masked but otherwise unchanged.
std::string IntegrationLog::shown(std::string_view text) const {
    std::string masked = mask(std::string(text));
    // A login answer may carry a token that differs from the one stored in the API row, so the
    // tokens are collected from the text at hand, in a mask used for this call only.
    SecretMask tokens;
    tokens.addTokensOf(masked);
    masked = tokens.mask(std::move(masked));
    const auto parsed = parseBoundedJsonOrDiscarded(masked);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array()))
        return masked;
    return mask(parsed.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Sorts the ids into three lists and updates only those still awaiting. With ids {7, 7, 8, 9},
// where 7 is awaiting, 8 is already settled and 9 is not in this company's log, the outcome is
// resolved {7}, alreadyResolved {8} and unknown {9}.
ResolveOutcome IntegrationLog::resolve(const std::vector<double>& ids) {
    ResolveOutcome outcome;
    if (ids.empty())
        return outcome;
    std::vector<Value> items;
    for (double id : ids)
        items.emplace_back(id);
    // Opened before the locking query, because the row locks last only as long as the transaction.
    // The flag and the record of who resolved it belong to the same unit.
    Transaction unit(m_db, TransactionMode::Nested);
    const Result rows =
        m_db.query(kLockRows, {{"IDS", arrayOf(items)}, {"CODIGO_EMPRESA", m_company}});
    std::map<double, bool> awaiting;
    for (int r = 0; r < rows.rowCount(); ++r)
        awaiting[rows.value(r, "ID_INTEGRACAO_LOG").toDouble()] =
            rows.value(r, "RESOLVE_INTEGRACAO").toInt() == 1;
    std::vector<Value> marked;
    for (double id : ids) {
        const auto found = awaiting.find(id);
        if (found == awaiting.end()) {
            if (std::find(outcome.unknown.begin(), outcome.unknown.end(), id) ==
                outcome.unknown.end())
                outcome.unknown.push_back(id);
        } else if (!found->second) {
            if (std::find(outcome.alreadyResolved.begin(), outcome.alreadyResolved.end(), id) ==
                outcome.alreadyResolved.end())
                outcome.alreadyResolved.push_back(id);
        } else if (std::find(outcome.resolved.begin(), outcome.resolved.end(), id) ==
                   outcome.resolved.end()) {
            // Reached once per id, as the lists are searched before adding; kWhoResolved needs
            // marked to be free of duplicates.
            outcome.resolved.push_back(id);
            marked.emplace_back(id);
        }
    }
    if (!marked.empty()) {
        m_db.execute(kResolve, {{"IDS", arrayOf(marked)}});
        m_db.execute(kWhoResolved, {{"IDS", arrayOf(marked)}, {"USUARIO", DatabaseUser(m_db)}});
    }
    // Also runs when nothing was marked, to end the unit that took the locks.
    unit.commit();
    return outcome;
}

// Adds to resendTargetOf the two conditions that need more than the row's text: the row must still
// await attention, and the record must exist, in this company where the table has one. A number
// picked out of a free text that matches no record gives nullopt.
std::optional<ResendTarget> IntegrationLog::resendTarget(const LoggedExchange& row) const {
    if (!row.awaiting)
        return std::nullopt;
    const auto target = resendTargetOf(row.platform, row.resource, row.chave);
    if (!target)
        return std::nullopt;
    Value count;
    switch (target->operation) {
    case Operation::EnviaPedido:
        count = m_db.scalar("SELECT COUNT(*) FROM ZENTA_VEN.PEDIDO\n"
                            " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                            "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
                            {{"SEQUENCIAL_PEDIDO", target->record}, {"CODIGO_EMPRESA", m_company}});
        break;
    case Operation::EnviaCarga:
        // The fleet is the group's, not a company's.
        count = m_db.scalar("SELECT COUNT(*) FROM ZENTA_FRO.EQUIPAMENTO\n"
                            " WHERE CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO",
                            {{"CODIGO_EQUIPAMENTO", target->record}});
        break;
    // The remaining operations that resendTargetOf produces, Envia and Resolve, both name a
    // manifest. A new operation about another kind of record needs its own case, or its number
    // would be looked up among the manifests.
    default:
        count =
            m_db.scalar("SELECT COUNT(*) FROM ZENTA_VEN.ROMANEIO\n"
                        " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
                        "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
                        {{"SEQUENCIAL_ROMANEIO", target->record}, {"CODIGO_EMPRESA", m_company}});
        break;
    }
    if (count.toInt() == 0)
        return std::nullopt;
    return target;
}

// Uses the form as a user would: fill in the company and the record, show it, press the operation.
// The target should come from resendTarget for the same row, since nothing is checked again here.
PressOutcome IntegrationLog::resend(const LoggedExchange& row, const ResendTarget& target,
                                    MonitoringForm& form) {
    form.vCodigoEmpresa = m_company;
    switch (target.operation) {
    case Operation::EnviaPedido:
        // The chain sends the orders staged as the console's "Enviar" stages them.
        ClearInClause(m_db, staging::kOrders);
        // The clear just before leaves this order as the only one staged; without it, orders
        // staged earlier would be sent along.
        AddInClauseValue(m_db, staging::kOrders, target.record);
        form.vSequencialPedido = target.record;
        break;
    case Operation::EnviaCarga:
        form.vCodigoVeiculo = target.record;
        break;
    default:
        form.vSequencialRomaneio = target.record;
        break;
    }
    // The company and record fields, and the staged order, must be in place before this call, and
    // press comes after it.
    form.FormShow();
    const PressOutcome outcome = form.press(target.operation);
    // With any other outcome the row stays awaiting, so the refusal remains visible and can be
    // resent. resolve tolerates a row that was settled in the meantime, reporting it as already
    // resolved.
    if (outcome == PressOutcome::Done)
        resolve({row.id});
    return outcome;
}

std::vector<TaxAnswer> IntegrationLog::taxAnswers(const DateTime& from, const DateTime& to) const {
    const Reading reading = taxAnswersReading(from, to);
    const Result rows = m_db.query(reading.statement, reading.params);
    std::vector<TaxAnswer> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        TaxAnswer answer;
        // A null date becomes a default DateTime instead of dropping the row.
        answer.data = rows.value(r, "DATA").toDateTime().value_or(DateTime());
        answer.pedido = rows.value(r, "SEQUENCIAL_PEDIDO").toDouble();
        answer.cliente = rows.value(r, "CODIGO_CLIENTE").toDouble();
        answer.situacao = rows.text(r, "SITUACAO");
        // The reason is free text from an outside answer, so it is masked like the log's texts.
        answer.motivo = mask(rows.text(r, "MOTIVO"));
        out.push_back(std::move(answer));
    }
    return out;
}

} // namespace zenta::monitoring
