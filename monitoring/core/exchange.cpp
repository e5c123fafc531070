/*
 * Sends requests and keeps each exchange tied to its log row. send marks the exchange as
 * unrecorded, record writes the row and clears the mark, and a failure noted in between waits for
 * the next resource, send or flushFailure. Resource rows are cached until beginOperation.
 * Credentials given to useBasic or useToken also enter the secret mask, which writeRow applies to
 * the texts it stores.
 */
#include "monitoring/core/exchange.h"

#include "host/core/text.h"

namespace zenta::monitoring {

ExchangePath::ExchangePath(MonitoringServices services) : m_services(services) {
    const int limit = m_services.settings.intValue("monitoring", "log_answer_bytes",
                                                   static_cast<int>(kDefaultLogAnswerBytes));
    // Zero or a negative setting keeps the default; cast to size_t, a negative one would become a
    // huge limit.
    if (limit > 0)
        m_logAnswerBytes = static_cast<std::size_t>(limit);
}

void ExchangePath::setPlatform(Platform platform, double idApi) {
    m_platform = platform;
    m_idApi = idApi;
}

// A pending failure is dropped here, not written, so flushFailure has to run first if its row is
// wanted.
void ExchangePath::beginOperation() {
    m_resources.clear();
    m_unrecorded = false;
    m_pendingFailure.reset();
}

std::optional<IntegrationResource> ExchangePath::resource(double idApi, std::string_view name) {
    flushFailure();
    // From here until the next send, noteFailure ignores what it is given, since the new step has
    // no exchange yet.
    m_unrecorded = false;
    return lookup(idApi, name);
}

const std::optional<IntegrationResource>& ExchangePath::lookup(double idApi,
                                                               std::string_view name) {
    // The query compares names in upper case, so the key does too. A resource that was not found
    // is cached as nullopt and not queried again. The returned reference lasts until
    // beginOperation clears the map.
    const auto key = std::make_pair(idApi, upperAscii(name));
    const auto found = m_resources.find(key);
    if (found != m_resources.end())
        return found->second;
    return m_resources.emplace(key, queryIntegrationResource(m_services.db, idApi, name))
        .first->second;
}

void ExchangePath::useBasic(HttpBasicAuth credentials) {
    // Registered before the move below empties the strings.
    addCredentials(credentials.user, credentials.password);
    m_auth = std::move(credentials);
}

void ExchangePath::useToken(std::string token, bool stored) {
    addSecret(token);
    m_auth = Token{std::move(token), stored};
}

void ExchangePath::addSecret(const std::string& secret) { m_secrets.add(secret); }

void ExchangePath::addCredentials(const std::string& user, const std::string& password) {
    m_secrets.addCredentials(user, password);
}

void ExchangePath::addTokensOf(std::string_view answer) { m_secrets.addTokensOf(answer); }

std::string ExchangePath::mask(std::string text) const { return m_secrets.mask(std::move(text)); }

std::string ExchangePath::forLog(std::string text) const {
    return cutForLog(mask(std::move(text)), m_logAnswerBytes);
}

Exchange ExchangePath::send(const ApiRequest& request) {
    // Taken before flushFailure, which clears m_unrecorded: afterwards, an exchange whose row was
    // still owed would already look like a safe point.
    const bool safePoint = !m_unrecorded && !m_services.db.inTransaction();
    if (safePoint && m_services.cancelRequested())
        throw OperationCancelled();
    flushFailure();
    // Counted before the attempt, so a request that throws or gets no answer counts as well.
    ++m_requestsSent;
    Exchange exchange = sendOnce(request, safePoint);
    const auto* token = std::get_if<Token>(&m_auth);
    if (exchange.answered && exchange.status == 401 && request.authenticated && token &&
        token->stored && m_renew) {
        // The stored token was revoked: no workstation may reuse it, and this request is made
        // once more with a token of a new login.
        m_services.db.execute("UPDATE ZENTA_MAT.INTEGRACAO_API\n"
                              "   SET TOKEN = NULL\n"
                              " WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API",
                              {{"ID_INTEGRACAO_API", m_idApi}});
        // Cleared before the renewal runs, so a 401 met meanwhile cannot enter this branch again.
        // If m_renew returns false, the caller gets the first 401.
        std::get<Token>(m_auth).stored = false;
        if (m_renew())
            exchange = sendOnce(request, safePoint);
    }
    // Set last, because a login recorded during the renewal clears the mark while this exchange
    // still has no row.
    m_unrecorded = true;
    return exchange;
}

Exchange ExchangePath::sendOnce(const ApiRequest& request, bool abortable) {
    HttpRequest http;
    // Inside a unit of work the request runs its course: the unit keeps what came before it.
    if (abortable && m_services.cancelled)
        http.cancelled = m_services.cancelled;
    http.method = request.method;
    http.url = request.address;
    // The client keeps a request with credentials or a body on its own origin.
    http.followRedirects = true;
    if (request.body) {
        http.body = *request.body;
        http.headers.push_back({"Content-Type", request.contentType});
    } else {
        http.headers.push_back({"Content-Type", kDefaultContentType});
    }
    if (m_platform == Platform::Trafegus) {
        const std::string appId = m_services.settings.value("trafegus", "app_id");
        if (appId.empty()) {
            // Nothing can be sent: said in red as every other stop of a chain.
            const std::string message =
                "Identificador da aplicação Trafegus não configurado ([trafegus] app_id)";
            m_services.log.line(message, LogColour::Red);
            throw OperationAborted({999, "", "", message, "Parametrização"});
        }
        http.headers.push_back({"X-App-Trafegus", appId});
    }
    if (request.authenticated) {
        if (const auto* basic = std::get_if<HttpBasicAuth>(&m_auth))
            http.basicAuth = *basic;
        else if (const auto* token = std::get_if<Token>(&m_auth))
            http.bearerToken = token->value;
    }
    Exchange exchange;
    exchange.address = request.address;
    try {
        const HttpResponse response = m_services.http.send(http);
        exchange.answered = true;
        exchange.status = response.status;
        exchange.answer = decodeAnswerText(response.body, response.header("Content-Type"));
    } catch (const HttpError& error) {
        // Abandoned at the person's request before the platform could take it: a stop, not a
        // failure of the platform, and nothing to log for it.
        if (error.kind() == HttpError::Kind::Cancelled)
            throw OperationCancelled();
        // answered stays false and status 0, which outcomeOfStatus reports as "ERRO DESCONHECIDO".
        exchange.answer = error.what();
    }
    return exchange;
}

void ExchangePath::writeRow(const LogEntry& entry) {
    LogEntry masked = entry;
    masked.description = mask(entry.description);
    masked.answer = forLog(entry.answer);
    masked.request = mask(entry.request);
    // Uses lookup, not resource, which would start a new step and flush failures in the middle of
    // this write. An unknown resource gets no row and raises no error.
    if (const auto& found = lookup(entry.idApi, entry.resourceName))
        queueLogRow(m_services.db, m_services.clock, *found, masked);
}

void ExchangePath::record(const LogEntry& entry, const StoredId* stored,
                          const std::function<void()>& alsoWrites) {
    record(entry, [&] {
        if (stored)
            m_services.db.queue(stored->update,
                                {{"ID", textOrNull(stored->id)}, {"CHAVE", stored->key}});
        if (alsoWrites)
            alsoWrites();
    });
}

void ExchangePath::record(const LogEntry& entry, const std::function<void()>& writes) {
    // The row about to be written stands for the exchange, so the noted failure is no longer
    // needed.
    m_pendingFailure.reset();
    Transaction unit(m_services.db, TransactionMode::Nested);
    // If these writes throw, commit is not reached and m_unrecorded stays set, so the exchange
    // still counts as lacking its row.
    writes();
    writeRow(entry);
    unit.commit();
    m_unrecorded = false;
}

void ExchangePath::noteFailure(LogEntry entry) {
    // Kept only while the last exchange has no row; a second failure replaces the first.
    if (m_unrecorded)
        m_pendingFailure = std::move(entry);
}

void ExchangePath::flushFailure() {
    if (!m_pendingFailure)
        return;
    // Moved to a local because record resets m_pendingFailure at once; a reference into the
    // optional would then point to a destroyed entry.
    const LogEntry entry = std::move(*m_pendingFailure);
    m_pendingFailure.reset();
    record(entry);
}

} // namespace zenta::monitoring
