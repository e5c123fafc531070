/*
 * Holds the stateless parts of a platform exchange: reading resource and token rows, building the
 * login, finding values in answers and writing the integration log. A login starts from the
 * resource row, and its token can be reused while the time derived from the resource's pointer has
 * not passed. queueLogRow turns status and body into an outcome through outcomeOf, then queues the
 * row and usually the pointer for the caller's transaction. Text helpers mask secrets, cut long
 * answers and find tokens even in answers that are not valid JSON.
 */
#include "monitoring/core/integration.h"

#include "host/core/bounded_json.h"
#include "host/core/helpers.h"
#include "host/core/text.h"

#include <cctype>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <vector>

namespace zenta::monitoring {

namespace {

// RECURSO is the API's base URL joined directly to the resource's path, with no separator added.
// The inner join means that a resource without its API row is not found. The quotes around
// dataInicial keep its mixed case in the result.
const char* const kResourceQuery =
    "SELECT API.ID_INTEGRACAO_API ID_INTEGRACAO_API,\n"
    "       API.NOME INTEGRACAO,\n"
    "       TRIM(API.DOMINIO) OPERADOR,\n"
    "       TRIM(API.USUARIO) USUARIO,\n"
    "       TRIM(API.SENHA) SENHA,\n"
    "       TRIM(API.TOKEN) TOKEN,\n"
    "       UPPER(RECURSO_API.NOME_RECURSO) NOME_RECURSO,\n"
    "       API.URL || RECURSO_API.STORED_PROCEDURE RECURSO,\n"
    "       RECURSO_API.ID_INTEGRACAO_RECURSO ID_INTEGRACAO_RECURSO,\n"
    "       TO_CHAR(TO_TIMESTAMP(RECURSO_API.PONTEIRO_INTEGRACAO, 'DD/MM/YYYY HH24:MI:SS'),\n"
    "               'DD/MM/YYYY HH24:MI:SS') \"dataInicial\"\n"
    "  FROM ZENTA_MAT.INTEGRACAO_RECURSO RECURSO_API\n"
    "  JOIN ZENTA_MAT.INTEGRACAO_API API\n"
    "    ON API.ID_INTEGRACAO_API = RECURSO_API.ID_INTEGRACAO_API\n"
    " WHERE UPPER(RECURSO_API.NOME_RECURSO) = UPPER(:NOME_RECURSO)\n"
    "   AND API.ID_INTEGRACAO_API = :ID_INTEGRACAO_API";

// The token expires 120 minutes after the resource's pointer: a pointer at 23:30:00 gives 01:30:00
// on the next day. queueLogRow moves that pointer with its rows, so the time runs from the last
// row logged for this resource. A null pointer gives a null expiry.
const char* const kTokenQuery =
    "SELECT API.NOME INTEGRACAO,\n"
    "       RECURSO_API.NOME_RECURSO,\n"
    "       TRIM(API.TOKEN) TOKEN,\n"
    "       RECURSO_API.PONTEIRO_INTEGRACAO PONTEIRO,\n"
    "       TO_CHAR(TO_TIMESTAMP(RECURSO_API.PONTEIRO_INTEGRACAO, 'DD/MM/YYYY HH24:MI:SS')\n"
    "               + INTERVAL '120 minutes', 'DD/MM/YYYY HH24:MI:SS') VALIDADE_TOKEN,\n"
    "       RECURSO_API.FREQUENCIA\n"
    "  FROM ZENTA_MAT.INTEGRACAO_RECURSO RECURSO_API\n"
    "  JOIN ZENTA_MAT.INTEGRACAO_API API\n"
    "    ON API.ID_INTEGRACAO_API = RECURSO_API.ID_INTEGRACAO_API\n"
    " WHERE UPPER(RECURSO_API.NOME_RECURSO) = UPPER(:NOME_RECURSO)\n"
    "   AND API.ID_INTEGRACAO_API = :ID_INTEGRACAO_API";

// Reads row 0, so callers check for an empty result first. Null becomes nullopt, which keeps a
// missing column apart from an empty text.
std::optional<std::string> optionalText(const Result& rows, std::string_view column) {
    if (rows.isNull(0, column))
        return std::nullopt;
    return rows.text(0, column);
}

// Every character outside 7-bit ASCII (one UTF-8 sequence, or a stray byte) becomes "?".
std::string toAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // The lead byte gives the expected length, but only real continuation bytes are consumed.
        // "é" (C3 A9) becomes one "?", and a cut sequence E2 82 followed by "a" becomes "?a"
        // without swallowing the letter.
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        std::size_t taken = 1;
        while (taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80)
            ++taken;
        out.push_back('?');
        i += taken;
    }
    return out;
}

// Numbers and booleans come back as JSON writes them, 12 as "12" and true as "true". Null gives an
// empty text, which searchObject treats as an empty match.
std::string scalarText(const nlohmann::ordered_json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump();
}

// Depth first over the pairs of the object, with a stack of the objects being walked rather
// than recursion. A match with an empty text ends only the object that holds it; an array is
// searched in its first element, and one that has no object there ends the whole search.
std::string searchObject(const nlohmann::ordered_json& object, std::string_view name) {
    using Pairs = nlohmann::ordered_json::const_iterator;
    struct Walk {
        Pairs next;
        Pairs end;
    };
    // With the name "id", {"a":{"id":""},"id":7} gives "7": the empty match closes only the inner
    // object. {"list":[],"id":7} gives an empty text, because the empty array ends the search
    // before "id" is reached.
    std::vector<Walk> open{{object.cbegin(), object.cend()}};
    while (!open.empty()) {
        Walk& walk = open.back();
        if (walk.next == walk.end) {
            open.pop_back();
            continue;
        }
        // Advanced before anything is pushed: push_back can reallocate the stack and leave walk
        // dangling, and the outer object must resume at the following pair.
        const Pairs pair = walk.next++;
        const nlohmann::ordered_json& value = pair.value();
        // Containers are tested before the key, so a matching key that holds an object or array is
        // searched inside and its own text is never returned.
        if (value.is_object()) {
            open.push_back({value.cbegin(), value.cend()});
        } else if (value.is_array()) {
            if (value.empty() || !value.front().is_object())
                return {};
            open.push_back({value.front().cbegin(), value.front().cend()});
        } else if (iequals(trim(pair.key()), name)) {
            std::string text = scalarText(value);
            if (!text.empty())
                return text;
            open.pop_back();
        }
    }
    return {};
}

} // namespace

std::optional<IntegrationResource> queryIntegrationResource(Database& db, double idApi,
                                                            std::string_view name) {
    const Result rows = db.query(
        kResourceQuery, {{"NOME_RECURSO", std::string(name)}, {"ID_INTEGRACAO_API", idApi}});
    // No row is a normal result, not an error. When there are several, the first is used.
    if (rows.empty())
        return std::nullopt;
    IntegrationResource resource;
    resource.idApi = rows.value(0, "ID_INTEGRACAO_API").toDouble();
    resource.integracao = rows.text(0, "INTEGRACAO");
    resource.operador = optionalText(rows, "OPERADOR");
    resource.usuario = optionalText(rows, "USUARIO");
    resource.senha = optionalText(rows, "SENHA");
    resource.token = optionalText(rows, "TOKEN");
    resource.nomeRecurso = rows.text(0, "NOME_RECURSO");
    resource.recurso = rows.text(0, "RECURSO");
    resource.idRecurso = rows.value(0, "ID_INTEGRACAO_RECURSO").toDouble();
    resource.dataInicial = optionalText(rows, "dataInicial");
    return resource;
}

CachedToken queryCachedToken(Database& db, double idApi, std::string_view name) {
    const Result rows =
        db.query(kTokenQuery, {{"NOME_RECURSO", std::string(name)}, {"ID_INTEGRACAO_API", idApi}});
    CachedToken cached;
    // Without a row both fields stay unset, and tokenReusable then answers false.
    if (rows.empty())
        return cached;
    cached.token = optionalText(rows, "TOKEN");
    if (const auto validity = optionalText(rows, "VALIDADE_TOKEN"))
        cached.validUntil = DateTime::parseBrazilian(*validity);
    return cached;
}

// The limit itself still counts: a token valid until 12:00:00 is reused at 12:00:00 but not at
// 12:00:01. A missing token, an empty one or an unknown expiry all lead to false.
bool tokenReusable(const CachedToken& cached, const DateTime& now) {
    return cached.token && !cached.token->empty() && cached.validUntil &&
           !(now > *cached.validUntil);
}

// Builds the body to send and, in recorded, a version without the password for the log. Missing
// credentials are sent as empty texts instead of stopping here.
LoginRequest loginRequest(Platform platform, const IntegrationResource& resource) {
    const std::string user = resource.usuario.value_or("");
    const std::string password = resource.senha.value_or("");
    LoginRequest login;
    if (platform == Platform::Ravex) {
        login.body =
            queryString({{"password", password}, {"username", user}, {"grant_type", "password"}});
        // A token endpoint reads the form only under its registered type.
        login.contentType = "application/x-www-form-urlencoded";
        login.recorded = "{}";
        return login;
    }
    nlohmann::ordered_json body;
    body["operationCode"] = resource.operador.value_or("");
    body["userCode"] = user;
    body["uuid"] = password;
    login.body = body.dump();
    // Overwritten only after the real body was dumped; done earlier, the mask would be sent as the
    // password.
    body["uuid"] = kSecretMask;
    login.recorded = body.dump();
    login.contentType = "application/json";
    return login;
}

std::optional<std::string> tokenFromAnswer(Platform platform, std::string_view answer) {
    const auto parsed = parseBoundedJsonOrDiscarded<nlohmann::json>(answer);
    // An answer that does not parse, a JSON value other than an object, and a missing, non-text or
    // empty field all give nullopt, so a returned token is never empty.
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    const char* field = platform == Platform::Ravex ? "access_token" : "token";
    const auto found = parsed.find(field);
    if (found == parsed.end() || !found->is_string() || found->get<std::string>().empty())
        return std::nullopt;
    return found->get<std::string>();
}

std::string maskSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) {
        if (secret.empty())
            continue;
        text = ReplaceAll(text, secret, kSecretMask);
        // The same secret as it stands inside a JSON string ("a\"b", "c\\d").
        const std::string quoted = nlohmann::json(secret).dump();
        // dump puts quotes around the text, and substr takes them off: a"b becomes the six
        // characters "a\"b", of which the middle four, a\"b, are searched for. The second pass is
        // skipped when escaping changed nothing.
        const std::string escaped = quoted.substr(1, quoted.size() - 2);
        if (escaped != secret)
            text = ReplaceAll(text, escaped, kSecretMask);
    }
    return text;
}

// An unknown tipo gives an empty text, not a null pointer, because describeExchange builds a
// std::string from the result.
const char* operationWord(int tipo) {
    switch (tipo) {
    case 0:
        return "INCLUSÃO";
    case 1:
        return "ALTERAÇÃO";
    case 2:
        return "CONSULTA";
    case 3:
        return "EXCLUSÃO";
    case 4:
        return "PATCH";
    default:
        return "";
    }
}

std::string describeExchange(const std::string& description, int tipo) {
    const std::string word = operationWord(tipo);
    // "Rota" with tipo 0 gives "Rota INCLUSÃO"; without a description the word stands alone.
    return description.empty() ? word : description + " " + word;
}

Outcome outcomeOf(int statusCode, std::string_view answer) {
    // Only a 2xx status is checked against the body: 200 with {"success":false} becomes pending,
    // while a 500 keeps the server outcome whatever it carries.
    if (statusCode >= 200 && statusCode <= 299 && answerRefuses(answer))
        return {"Integração Pendente (Cliente)", 1};
    return outcomeOfStatus(statusCode);
}

// Looks only at the top-level keys, in any letter case. {"errors":[]} and {"error":"  "} do not
// refuse, since many answers could carry the field empty; {"error":"x"} does. success counts only
// as a real boolean, so the text "false" is ignored. Arrays and unparsable answers do not refuse
// either.
bool answerRefuses(std::string_view answer) {
    const auto parsed = parseBoundedJsonOrDiscarded(answer);
    if (!parsed.is_object())
        return false;
    for (const auto& [key, value] : parsed.items()) {
        const bool errors = iequals(key, "error") || iequals(key, "errors");
        if (iequals(key, "success") && value.is_boolean() && !value.get<bool>())
            return true;
        if (errors &&
            ((value.is_array() && !value.empty()) || (value.is_object() && !value.empty()) ||
             (value.is_string() && !trim(value.get<std::string>()).empty())))
            return true;
    }
    return false;
}

// Only 2xx gives resolve 0. The ranges leave gaps that fall through to the last line: 415 to 499,
// so 422 and 429 too, as well as 0, the status of an exchange without an answer. 999 is no HTTP
// status but the code sendOnce aborts with when it cannot send.
Outcome outcomeOfStatus(int statusCode) {
    if (statusCode >= 200 && statusCode <= 299)
        return {"Integração Concluida", 0};
    if (statusCode >= 300 && statusCode <= 414)
        return {"Integração Pendente (Cliente)", 1};
    if (statusCode >= 500 && statusCode <= 511)
        return {"Integração Pendente (Servidor)", 1};
    if (statusCode == 999)
        return {"Integração Pendente (Falha)", 1};
    return {"ERRO DESCONHECIDO", 1};
}

// Here nn is the minutes, as mm is already the month. The layout must match the 'DD/MM/YYYY
// HH24:MI:SS' with which both queries read the pointer back.
std::string integrationTime(const DateTime& time) { return time.format("dd/mm/yyyy hh:nn:ss"); }

// Writes one row outside an ExchangePath. The entry is stored as given, without the masking and
// cutting writeRow does, so callers pass texts already fit for the log. An unknown resource writes
// nothing.
void gravarLogIntegracao(Database& db, Clock& clock, const LogEntry& entry) {
    const auto resource = queryIntegrationResource(db, entry.idApi, entry.resourceName);
    if (!resource)
        return;
    Transaction unit(db, TransactionMode::Nested);
    queueLogRow(db, clock, *resource, entry);
    unit.commit();
}

// Only queues its statements; the caller opens the transaction and commits, so the row and the
// pointer move together with whatever else was queued.
void queueLogRow(Database& db, Clock& clock, const IntegrationResource& resource,
                 const LogEntry& entry) {
    const std::string identificador = describeExchange(entry.description, entry.tipo);
    Outcome outcome = outcomeOf(entry.statusCode, entry.answer);
    // A step can fail although the platform answered 2xx, for instance when the answer lacks what
    // was needed. Such a row must not read as concluded, while an outcome already pending keeps
    // its more precise text.
    if (entry.failure && outcome.resolve == 0)
        outcome = {"Integração Pendente (Cliente)", 1};
    // Read once, so that the row's time and the pointer agree.
    const std::string now = integrationTime(clock.localNow());
    db.queue(
        "INSERT INTO ZENTA_MAT.INTEGRACAO_LOG\n"
        "  (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE,\n"
        "   SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)\n"
        "VALUES\n"
        "  (NEXTVAL('ZENTA_MAT.SQ_INTEGRACAO_LOG'), :ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG,\n"
        "   :IDENTIFICADOR, :CHAVE, :SITUACAO, :JSON_ENVIO, :JSON_RETORNO, :MENSAGEM_RETORNO,\n"
        "   :RESOLVE_INTEGRACAO)",
        {{"ID_INTEGRACAO_RECURSO", resource.idRecurso},
         {"TIMESTAMP_LOG", now},
         {"IDENTIFICADOR", identificador},
         {"CHAVE", entry.key},
         {"SITUACAO", outcome.situacao},
         {"JSON_ENVIO", entry.request},
         {"JSON_RETORNO", entry.answer},
         {"MENSAGEM_RETORNO", entry.answer},
         {"RESOLVE_INTEGRACAO", outcome.resolve}});
    // The route retrieval moves its own pointer once every route of a window is in.
    if (entry.resourceName == "obterRotas")
        return;
    // Moves after refused exchanges too, since the outcome is not consulted.
    db.queue("UPDATE ZENTA_MAT.INTEGRACAO_RECURSO\n"
             "   SET PONTEIRO_INTEGRACAO = :PONTEIRO\n"
             " WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO",
             {{"PONTEIRO", now}, {"ID_INTEGRACAO_RECURSO", resource.idRecurso}});
}

std::string cutForLog(std::string text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    const std::size_t full = text.size();
    // text[cut] is the first byte dropped and exists because the text is longer than the limit.
    // With limit 4, "abcé" has 5 bytes and text[4] is the second byte of "é", so cut steps back to
    // 3 and "abc" remains. The marker is added after the cut, so the result can exceed the limit.
    std::size_t cut = limit;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    text += fmt::format("... [cortado: {} bytes no total]", full);
    return text;
}

// Scans the raw text instead of parsing it, so a broken or truncated answer still yields its
// tokens for masking. Repeated tokens are returned repeatedly.
std::vector<std::string> tokensInAnswer(std::string_view answer) {
    std::vector<std::string> tokens;
    for (const std::string_view name : {"access_token", "token"}) {
        // "name" : "value" as JSON writes it, and name=value as a form writes it.
        const std::string quoted = std::string("\"") + std::string(name) + "\"";
        // The opening quote is part of the search, so "token" does not match the end of
        // "access_token".
        for (std::size_t at = answer.find(quoted); at != std::string_view::npos;
             at = answer.find(quoted, at + 1)) {
            std::size_t i = at + quoted.size();
            while (i < answer.size() &&
                   (answer[i] == ' ' || answer[i] == ':' || answer[i] == '\t' ||
                    answer[i] == '\r' || answer[i] == '\n'))
                ++i;
            // A number, null or anything else without an opening quote is no token text.
            if (i >= answer.size() || answer[i] != '"')
                continue;
            const std::size_t start = ++i;
            // A backslash skips the character after it, so \" does not end the value. That step
            // can pass the end of a truncated answer, hence the min below. The token is returned
            // still escaped.
            while (i < answer.size() && answer[i] != '"')
                i += answer[i] == '\\' ? 2 : 1;
            if (i > start)
                tokens.emplace_back(answer.substr(start, std::min(i, answer.size()) - start));
        }
        const std::string form = std::string(name) + "=";
        for (std::size_t at = answer.find(form); at != std::string_view::npos;
             at = answer.find(form, at + 1)) {
            // The name must start the text or follow "&", "?" or white space; otherwise "token="
            // would also match inside "access_token=". From "access_token=abc&x=1" this takes
            // "abc" once.
            if (at > 0 && answer[at - 1] != '&' && answer[at - 1] != '?' &&
                !std::isspace(static_cast<unsigned char>(answer[at - 1])))
                continue;
            const std::size_t start = at + form.size();
            const std::size_t end = answer.find_first_of("&\r\n \"", start);
            const std::string_view value = answer.substr(
                start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (!value.empty())
                tokens.emplace_back(value);
        }
    }
    return tokens;
}

std::string getCamposJsonString(std::string_view json, std::string_view value) {
    const auto parsed = parseBoundedJsonOrDiscarded(toAscii(json));
    if (!parsed.is_object())
        return {};
    return searchObject(parsed, value);
}

} // namespace zenta::monitoring
