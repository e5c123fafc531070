#include "host/core/database.h"

#include "host/core/text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <fmt/format.h>
#include <libpq-fe.h>
#include <optional>
#include <random>

namespace zenta {

namespace {

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Type identifiers of the built-in types that the results convert.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

std::string serverMessage(const PGresult* result, const PGconn* conn) {
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : (conn ? PQerrorMessage(conn) : "");
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        message = "database error";
    return message;
}

std::string sqlStateOf(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

// Read without a copy of the text: a long list holds thousands of numbers. Whatever the fast
// reading does not take whole goes the usual way, with its usual errors.
template <class Number> Number numberOf(std::string_view text) {
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error == std::errc() && stop == end)
        return number;
    if constexpr (std::is_floating_point_v<Number>)
        return std::stod(std::string(text));
    else
        return std::stoll(std::string(text));
}

} // namespace

namespace sql {

Translated translateBinds(std::string_view s) {
    Translated out;
    out.text.reserve(s.size());
    std::size_t i = 0;
    auto copyUntil = [&](std::string_view terminator) {
        const auto end = s.find(terminator, i);
        const auto stop = end == std::string_view::npos ? s.size() : end + terminator.size();
        out.text.append(s.substr(i, stop - i));
        i = stop;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'') {
            // A doubled quote inside a literal ends one literal and starts the next: same effect.
            out.text += c;
            ++i;
            copyUntil("'");
        } else if (c == '"') {
            out.text += c;
            ++i;
            copyUntil("\"");
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            copyUntil("\n");
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            copyUntil("*/");
        } else if (c == ':' && i + 1 < s.size() && (s[i + 1] == ':' || s[i + 1] == '=')) {
            out.text.append(s.substr(i, 2));
            i += 2;
        } else if (c == ':' && i + 1 < s.size() && isNameChar(s[i + 1]) &&
                   (i == 0 || s[i - 1] != ':')) {
            std::size_t j = i + 1;
            while (j < s.size() && isNameChar(s[j]))
                ++j;
            const std::string name = upperAscii(s.substr(i + 1, j - i - 1));
            auto found = std::find(out.names.begin(), out.names.end(), name);
            if (found == out.names.end()) {
                out.names.push_back(name);
                found = out.names.end() - 1;
            }
            out.text += '$';
            out.text += std::to_string(found - out.names.begin() + 1);
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace sql

void Result::Clear::operator()(pg_result* r) const { PQclear(r); }

Result::Result(pg_result* result) : m_result(result, Clear{}) {}

int Result::rowCount() const { return m_result ? PQntuples(m_result.get()) : 0; }
int Result::columnCount() const { return m_result ? PQnfields(m_result.get()) : 0; }
std::string Result::columnName(int column) const { return PQfname(m_result.get(), column); }

int Result::columnIndex(std::string_view name) const {
    for (int c = 0; c < columnCount(); ++c)
        if (iequals(PQfname(m_result.get(), c), name))
            return c;
    return -1;
}

long Result::affectedRows() const {
    const char* n = m_result ? PQcmdTuples(m_result.get()) : "";
    return *n ? std::stol(n) : 0;
}

Value Result::value(int row, int column) const {
    PGresult* r = m_result.get();
    if (PQgetisnull(r, row, column))
        return {};
    const char* raw = PQgetvalue(r, row, column);
    const std::string_view text(raw, static_cast<std::size_t>(PQgetlength(r, row, column)));
    switch (PQftype(r, column)) {
    case kBool:
        return Value(text == "t");
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return Value(numberOf<long long>(text));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return Value(numberOf<double>(text));
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        if (auto dt = DateTime::parseIso(text))
            return Value(*dt);
        return Value(std::string(text));
    case kBytea: {
        std::size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &length);
        Bytes data(bytes, bytes + length);
        PQfreemem(bytes);
        return Value(std::move(data));
    }
    default:
        return Value(std::string(text));
    }
}

Value Result::value(int row, std::string_view column) const {
    const int index = columnIndex(column);
    if (index < 0)
        throw DatabaseError("Campo " + std::string(column) + " não encontrado.");
    return value(row, index);
}

bool Result::isNull(int row, std::string_view column) const { return value(row, column).isNull(); }

void Database::adopt(pg_conn* connection) {
    if (connection != m_conn) {
        // Releases that waited belong to the connection they were taken on.
        releasePendingLocks();
        m_pendingUnlocks.clear();
        m_prepared.clear();
        // Other users of the same connection (the host, an earlier adoption) prepare their own
        // statements: a random prefix keeps the names apart.
        std::random_device random;
        m_statementPrefix = fmt::format("zr{:08x}{:08x}_", random(), random());
    }
    m_conn = connection;
}

void Database::release() {
    releasePendingLocks();
    m_conn = nullptr;
}

bool Database::connectionLost() const { return m_conn && PQstatus(m_conn) == CONNECTION_BAD; }

pg_conn* Database::requireConnection() const {
    if (!m_conn)
        throw DatabaseError("Conexão com o banco de dados não está ativa.");
    return m_conn;
}

Database::Prepared& Database::prepared(std::string_view statement) {
    // The bind names of a statement are read once; the cache is keyed by the text as written.
    std::string key(statement);
    if (const auto found = m_prepared.find(key); found != m_prepared.end())
        return found->second;
    sql::Translated translated = sql::translateBinds(statement);
    Prepared made{m_statementPrefix + std::to_string(++m_statementCount),
                  std::move(translated.text), std::move(translated.names)};
    return m_prepared.emplace(std::move(key), std::move(made)).first->second;
}

void Database::prepareNow(Prepared& prepared) {
    // Preparing waits for the server: what is queued goes first.
    collect(true);
    PGconn* conn = requireConnection();
    std::unique_ptr<PGresult, decltype(&PQclear)> prep(
        PQprepare(conn, prepared.name.c_str(), prepared.text.c_str(), 0, nullptr), &PQclear);
    if (PQresultStatus(prep.get()) != PGRES_COMMAND_OK)
        throw DatabaseError(serverMessage(prep.get(), conn), sqlStateOf(prep.get()));
    prepared.sent = true;
}

Database::Bound Database::bind(const Prepared& prepared, const Params& params) {
    const std::vector<std::string>& binds = prepared.binds;
    Bound bound;
    bound.texts.resize(binds.size());
    bound.values.assign(binds.size(), nullptr);
    bound.lengths.assign(binds.size(), 0);
    bound.formats.assign(binds.size(), 0);
    for (std::size_t n = 0; n < binds.size(); ++n) {
        auto param = std::find_if(params.begin(), params.end(),
                                  [&](const Param& p) { return iequals(p.first, binds[n]); });
        if (param == params.end())
            throw DatabaseError("Parâmetro " + binds[n] + " sem valor.");
        const Value& v = param->second;
        if (v.isNull())
            continue;
        if (const Bytes* b = v.bytes()) {
            bound.texts[n].assign(b->begin(), b->end());
            bound.formats[n] = 1;
        } else {
            bound.texts[n] = v.sqlText();
        }
        bound.values[n] = bound.texts[n].data();
        bound.lengths[n] = static_cast<int>(bound.texts[n].size());
    }
    return bound;
}

Result Database::run(std::string_view statement, const Params& params) {
    PGconn* conn = requireConnection();
    releasePendingLocks();
    Prepared& prepared = this->prepared(statement);
    const Bound bound = bind(prepared, params);
    // A transaction the host opened is the host's work: outside the plug-in's own units of
    // work a failed statement of ours undoes only itself, as on the host's own database, and
    // leaves that work usable. Inside a unit a failure ends the unit, unless the caller asked
    // for StatementRollback around the statements it recovers from.
    const bool guarded =
        m_queued.empty() && m_units == 0 && PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (!guarded && (!m_queued.empty() || !prepared.sent)) {
        // Goes with the queued statements, or with its own preparation: one round trip.
        send(prepared, bound, 0);
        return collect(true, true);
    }

    if (guarded)
        runPlain("SAVEPOINT zenta_statement");
    if (!prepared.sent) {
        // A statement the server cannot prepare fails inside the savepoint as well.
        try {
            prepareNow(prepared);
        } catch (const DatabaseError&) {
            runPlain("ROLLBACK TO SAVEPOINT zenta_statement");
            throw;
        }
    }
    PGresult* raw =
        PQexecPrepared(conn, prepared.name.c_str(), static_cast<int>(bound.values.size()),
                       bound.values.data(), bound.lengths.data(), bound.formats.data(), 0);
    Result result(raw);
    const auto status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        DatabaseError error(serverMessage(raw, conn), sqlStateOf(raw));
        if (guarded)
            runPlain("ROLLBACK TO SAVEPOINT zenta_statement");
        throw error;
    }
    if (guarded)
        runPlain("RELEASE SAVEPOINT zenta_statement");
    return result;
}

namespace {
// Enough to keep what waits in the buffers small; a longer run is collected and goes on.
constexpr std::size_t kMostQueued = 1000;
} // namespace

void Database::enterPipeline() {
    PGconn* conn = requireConnection();
    if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF && PQenterPipelineMode(conn) != 1)
        throw DatabaseError(serverMessage(nullptr, conn));
}

void Database::send(Prepared& prepared, const Bound& bound, long tag) {
    enterPipeline();
    if (!prepared.sent) {
        if (PQsendPrepare(m_conn, prepared.name.c_str(), prepared.text.c_str(), 0, nullptr) != 1)
            throw DatabaseError(serverMessage(nullptr, m_conn));
        prepared.sent = true;
        m_queued.push_back({tag, &prepared});
    }
    if (PQsendQueryPrepared(m_conn, prepared.name.c_str(), static_cast<int>(bound.values.size()),
                            bound.values.data(), bound.lengths.data(), bound.formats.data(),
                            0) != 1)
        throw DatabaseError(serverMessage(nullptr, m_conn));
}

void Database::queue(std::string_view statement, const Params& params, long tag) {
    if (m_units == 0) {
        run(statement, params);
        return;
    }
    Prepared& prepared = this->prepared(statement);
    send(prepared, bind(prepared, params), tag);
    m_queued.push_back({tag});
    if (m_queued.size() >= kMostQueued)
        flush();
}

void Database::sendCommand(const char* command) {
    enterPipeline();
    if (PQsendQueryParams(m_conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
        throw DatabaseError(serverMessage(nullptr, m_conn));
}

void Database::queueCommand(const std::string& command, long tag) {
    if (m_units == 0) {
        runPlain(command.c_str());
        return;
    }
    sendCommand(command.c_str());
    m_queued.push_back({tag});
}

void Database::flush() { collect(true); }

Result Database::collect(bool throwRefused, bool withLast) {
    if (!m_conn || PQpipelineStatus(m_conn) == PQ_PIPELINE_OFF)
        return {};
    PGconn* conn = m_conn;
    const std::vector<Queued> queued = std::exchange(m_queued, {});
    const std::size_t entries = queued.size() + (withLast ? 1 : 0);
    std::optional<QueuedStatementError> refused;
    std::optional<DatabaseError> lastError;
    Result last;
    const bool synced = PQpipelineSync(conn) == 1;
    // Each entry's results end with a null; the sync's own result ends the lot.
    for (std::size_t entry = 0; synced && entry <= entries;) {
        PGresult* raw = PQgetResult(conn);
        if (!raw) {
            ++entry;
            continue;
        }
        Result result(raw);
        const auto status = PQresultStatus(raw);
        if (status == PGRES_PIPELINE_SYNC)
            break;
        const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (entry < queued.size() && queued[entry].preparing && !done)
            queued[entry].preparing->sent = false; // not made: the next run prepares it again
        if (status == PGRES_PIPELINE_ABORTED)
            continue;
        // The preparation of the statement sent last fails as that statement.
        const bool ofLast = withLast && entry + 1 == queued.size() && queued[entry].preparing;
        if (entry < queued.size() && !ofLast) {
            if (!done && !refused)
                refused.emplace(DatabaseError(serverMessage(raw, conn), sqlStateOf(raw)),
                                queued[entry].tag);
        } else if (done) {
            if (!ofLast)
                last = result;
        } else {
            lastError.emplace(serverMessage(raw, conn), sqlStateOf(raw));
        }
    }
    if (PQexitPipelineMode(conn) != 1 || !synced)
        throw DatabaseError(serverMessage(nullptr, conn));
    if (refused && throwRefused)
        throw *refused;
    if (lastError)
        throw *lastError;
    return last;
}

Result Database::query(std::string_view sql, const Params& params) { return run(sql, params); }

long Database::execute(std::string_view sql, const Params& params) {
    return run(sql, params).affectedRows();
}

Value Database::scalar(std::string_view sql, const Params& params) {
    Result r = run(sql, params);
    return r.rowCount() > 0 && r.columnCount() > 0 ? r.value(0, 0) : Value{};
}

bool Database::inTransaction() const {
    const auto status = PQtransactionStatus(requireConnection());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void Database::runUndoing(const char* command) {
    collect(false);
    runPlain(command);
}

void Database::runPlain(const char* command) {
    collect(true);
    PGconn* conn = requireConnection();
    Result result(PQexec(conn, command));
    if (PQresultStatus(result.raw()) != PGRES_COMMAND_OK)
        throw DatabaseError(serverMessage(result.raw(), conn), sqlStateOf(result.raw()));
    // The end of a transaction is what lets a waiting release run.
    releasePendingLocks();
}

void Database::releaseSessionLock(std::int64_t key) noexcept {
    m_pendingUnlocks.push_back(key);
    releasePendingLocks();
}

void Database::releasePendingLocks() noexcept {
    if (m_pendingUnlocks.empty() || !m_conn || !m_queued.empty() ||
        PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF)
        return;
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    // Taken out first: the statements below come back here, and find nothing to do.
    std::vector<std::int64_t> keys = std::exchange(m_pendingUnlocks, {});
    for (std::size_t k = 0; k < keys.size(); ++k) {
        try {
            run("SELECT pg_advisory_unlock(CAST(:CHAVE AS BIGINT))",
                {{"CHAVE", Value(static_cast<long long>(keys[k]))}});
        } catch (...) {
            // Kept for the next chance; on a lost connection the session's locks are gone.
            m_pendingUnlocks.insert(m_pendingUnlocks.end(), keys.begin() + static_cast<long>(k),
                                    keys.end());
            return;
        }
    }
}

void Database::commitQueued() {
    if (m_queued.empty()) {
        runPlain("COMMIT");
        return;
    }
    sendCommand("COMMIT");
    collect(true, true);
    // The end of a transaction is what lets a waiting release run.
    releasePendingLocks();
}

void Database::begin() { runPlain("BEGIN"); }
void Database::commit() { runPlain("COMMIT"); }
void Database::rollback() { runUndoing("ROLLBACK"); }

std::string Database::parameter(std::string_view name) const {
    for (const auto& line : m_parameters) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && iequals(std::string_view(line).substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return {};
}

namespace {
// Names only need to be unique among the savepoints open at once on this connection; each
// thread works on a connection of its own, and the count is shared between them.
std::string nextSavepointName() {
    static std::atomic<unsigned long> counter = 0;
    return "zenta_unit_" + std::to_string(++counter);
}
} // namespace

StatementRollback::StatementRollback(Database& db) : StatementRollback(db, false) {}

StatementRollback::StatementRollback(Database& db, bool queued) : m_db(db), m_queued(queued) {
    // Queued statements of the caller's go before the savepoint.
    m_db.flush();
    if (PQtransactionStatus(m_db.requireConnection()) == PQTRANS_INTRANS) {
        m_savepoint = nextSavepointName();
        if (m_queued)
            m_db.queueCommand("SAVEPOINT " + m_savepoint);
        else
            m_db.runPlain(("SAVEPOINT " + m_savepoint).c_str());
    }
}

StatementRollback::~StatementRollback() {
    if (m_savepoint.empty())
        return;
    try {
        m_db.runUndoing(("ROLLBACK TO SAVEPOINT " + m_savepoint).c_str());
        m_db.runPlain(("RELEASE SAVEPOINT " + m_savepoint).c_str());
    } catch (...) {
        // The connection is gone or the transaction already ended: nothing left to undo.
    }
}

void StatementRollback::keep() {
    if (!m_savepoint.empty()) {
        const std::string release = "RELEASE SAVEPOINT " + m_savepoint;
        if (m_queued)
            m_db.queueCommand(release);
        else
            m_db.runPlain(release.c_str());
    }
    m_db.flush();
    m_savepoint.clear();
}

Transaction::Transaction(Database& db, TransactionMode mode) : m_db(db), m_mode(mode) { open(); }

void Transaction::open() {
    m_joined = m_db.inTransaction();
    m_savepoint.clear();
    m_done = false;
    ++m_db.m_units;
    try {
        if (!m_joined) {
            // Goes to the server with the unit's first statement.
            m_db.queueCommand("BEGIN");
        } else if (m_mode == TransactionMode::Nested) {
            m_savepoint = nextSavepointName();
            m_db.runPlain(("SAVEPOINT " + m_savepoint).c_str());
        }
    } catch (...) {
        finish();
        throw;
    }
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // The connection is gone or already out of the transaction: nothing left to undo.
        }
    }
}

void Transaction::finish() {
    if (!m_done)
        --m_db.m_units;
    m_done = true;
}

void Transaction::commit() {
    // A queued statement refused leaves the unit open, for its guard to roll back.
    if (!m_savepoint.empty()) {
        m_db.flush();
        finish();
        m_db.runPlain(("RELEASE SAVEPOINT " + m_savepoint).c_str());
        return;
    }
    try {
        m_db.commitQueued();
    } catch (const QueuedStatementError&) {
        throw;
    } catch (...) {
        finish(); // a refused or lost COMMIT has ended the transaction on the server
        throw;
    }
    finish();
}

void Transaction::rollback() {
    finish();
    if (!m_savepoint.empty()) {
        m_db.runUndoing(("ROLLBACK TO SAVEPOINT " + m_savepoint).c_str());
        m_db.runPlain(("RELEASE SAVEPOINT " + m_savepoint).c_str());
    } else {
        m_db.rollback();
    }
}

void Transaction::restart() {
    if (!m_done)
        throw std::logic_error("Transaction::restart while the unit is still open");
    open();
}

} // namespace zenta
