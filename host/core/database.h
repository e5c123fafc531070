#pragma once
// The plug-in's view of the host database: a connection adopted from the host (never owned),
// statements with named binds, typed results and a transaction guard.

#include "host/core/value.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace zenta {

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), m_sqlState(std::move(sqlState)) {}
    const std::string& sqlState() const { return m_sqlState; }
    // The server ended the session or the link to it failed: SQLSTATE class 08 (connection
    // exception) or 57P (an administrator's termination, a shutdown, a crash).
    bool endsConnection() const {
        return m_sqlState.starts_with("08") || m_sqlState.starts_with("57P");
    }

private:
    std::string m_sqlState;
};

// A queued statement (Database::queue) that the server refused, with the caller's tag.
class QueuedStatementError : public DatabaseError {
public:
    QueuedStatementError(const DatabaseError& error, long tag) : DatabaseError(error), m_tag(tag) {}
    long tag() const { return m_tag; }

private:
    long m_tag;
};

// One bound parameter: a name as written after the colon in the statement, and its value.
using Param = std::pair<std::string, Value>;
using Params = std::vector<Param>;

// The rows of one statement. Column names compare without regard to case, since the host's
// statements name columns in upper case and PostgreSQL reports them in lower case.
class Result {
public:
    Result() = default;
    explicit Result(pg_result* result);

    int rowCount() const;
    int columnCount() const;
    bool empty() const { return rowCount() == 0; }
    std::string columnName(int column) const;
    int columnIndex(std::string_view name) const; // -1 when absent
    bool hasColumn(std::string_view name) const { return columnIndex(name) >= 0; }

    Value value(int row, int column) const;
    Value value(int row, std::string_view column) const; // throws when the column is absent
    std::string text(int row, std::string_view column) const {
        return value(row, column).toString();
    }
    bool isNull(int row, std::string_view column) const;
    long affectedRows() const;
    pg_result* raw() const { return m_result.get(); }

private:
    struct Clear {
        void operator()(pg_result* r) const;
    };
    std::shared_ptr<pg_result> m_result;
};

class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Takes the host's open connection into use; it stays the host's and is never closed here.
    void adopt(pg_conn* connection);
    void release();
    bool connected() const { return m_conn != nullptr; }
    // The adopted connection broke (libpq's status): nothing more can run on it.
    bool connectionLost() const;
    // The failure ended the connection, whether the server said so or libpq found it broken.
    bool connectionLostBy(const DatabaseError& error) const {
        return error.endsConnection() || connectionLost();
    }

    // Runs one statement. Binds are written ":NAME" (case-insensitive; one name used twice takes
    // one value). Statements are prepared once per connection and reused.
    Result query(std::string_view sql, const Params& params = {});
    // Runs a statement and returns the number of rows it touched.
    long execute(std::string_view sql, const Params& params = {});
    // First column of the first row, or null when there is no row.
    Value scalar(std::string_view sql, const Params& params = {});

    // Sends a statement whose result the caller does not need and goes on without waiting for
    // it. Inside a unit of work (a Transaction guard) the queued statements go to the server
    // together, and whatever next waits for it (a statement, a command, flush()) collects them
    // first: a run of them costs one round trip. The server runs them in order, before anything
    // sent after them. The first one it refuses is thrown where they are collected, as a
    // QueuedStatementError carrying `tag`, and the unit is over, as after any failed statement
    // in it; those after it are not run. Outside a unit of work the statement simply runs.
    // Nothing stays queued across a return to the event loop: the host may use the connection.
    void queue(std::string_view sql, const Params& params, long tag = 0);
    // A plain command (a savepoint's) queued the same way.
    void queueCommand(const std::string& command, long tag = 0);
    // Waits for the queued statements; throws the first one refused, as above.
    void flush();
    bool hasQueued() const { return !m_queued.empty(); }

    // Ends a session lock of the host's session (a RecordLock's). Inside a transaction the lock
    // is kept until the transaction ends: what it guarded reaches the other sessions only with
    // the commit, and a failed transaction runs nothing until its rollback. The release is then
    // made right after the commit or rollback, or by the first statement that finds the
    // transaction over (when the host ended it itself). Never throws; a lost connection has lost
    // its locks too.
    void releaseSessionLock(std::int64_t key) noexcept;
    // Session locks whose release waits for the end of the transaction.
    std::size_t pendingLockReleases() const { return m_pendingUnlocks.size(); }

    bool inTransaction() const;
    // True while a unit of work of the plug-in (a Transaction guard) is open on this connection.
    bool inUnitOfWork() const { return m_units > 0; }
    void begin();
    void commit();
    void rollback();

    // The connection's parameter list ("NAME=value" lines).
    const std::vector<std::string>& parameters() const { return m_parameters; }
    void setParameters(std::vector<std::string> lines) { m_parameters = std::move(lines); }
    std::string parameter(std::string_view name) const; // "" when absent

private:
    friend class Transaction;
    friend class StatementRollback;
    pg_conn* requireConnection() const;
    Result run(std::string_view sql, const Params& params);
    void runPlain(const char* command);
    // A command that undoes work: what is queued before it is undone with it, refused or not.
    void runUndoing(const char* command);
    // Makes the releases that waited, once no transaction is open.
    void releasePendingLocks() noexcept;
    // COMMIT after what is queued, in the same round trip. A queued statement refused is thrown
    // as such, the COMMIT not run; the COMMIT's own failure as a plain DatabaseError.
    void commitQueued();

    // A statement as the caller writes it, prepared on the server under `name` with its
    // ":NAME" binds, in order, as $1..$n. The preparation goes out with the statement's first
    // run, in the same round trip: `sent` from then on.
    struct Prepared {
        std::string name;
        std::string text;
        std::vector<std::string> binds;
        bool sent = false;
    };
    // What was sent without waiting: a statement carrying the caller's tag, or the preparation
    // of the statement after it (`preparing`, to be made again if the server did not make it).
    struct Queued {
        long tag = 0;
        Prepared* preparing = nullptr;
    };
    // The parameter values of one execution, as libpq takes them.
    struct Bound {
        std::vector<std::string> texts;
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
    };
    // The statement's prepared form, from the cache or made now; nothing is sent.
    Prepared& prepared(std::string_view sql);
    static Bound bind(const Prepared& prepared, const Params& params);
    // Prepares on the server now and waits for it.
    void prepareNow(Prepared& prepared);
    void enterPipeline();
    // Sends without waiting (pipeline mode), the preparation first when it is still to be made.
    void send(Prepared& prepared, const Bound& bound, long tag);
    void sendCommand(const char* command);
    // Syncs the queue and reads what it brought: the queued statements' results and, when
    // `withLast`, the result of the statement sent last, which is returned. The first queued
    // statement refused is thrown when `throwRefused`; then the last one's own failure.
    Result collect(bool throwRefused, bool withLast = false);

    pg_conn* m_conn = nullptr;
    std::unordered_map<std::string, Prepared> m_prepared; // statement text -> its prepared form
    std::vector<Queued> m_queued;                         // sent unsynced, in order
    std::string m_statementPrefix;
    unsigned long m_statementCount = 0; // names are never used twice on a connection
    std::vector<std::string> m_parameters;
    int m_units = 0; // open Transaction guards
    std::vector<std::int64_t> m_pendingUnlocks;
};

// Lets the statements run while it lives fail on their own, as a failed statement does on the
// host's database: inside an open transaction their work is undone when it dies without keep(),
// and the transaction stays usable for what follows. Outside a transaction every statement is
// already its own unit and nothing is sent. Costs two commands, so it wraps only the statements
// whose failure the caller recovers from.
class StatementRollback {
public:
    explicit StatementRollback(Database& db);
    // With `queued`, the savepoint and its release go out with the queued statements
    // (Database::queue): keep() then waits for them all and throws the first refused.
    StatementRollback(Database& db, bool queued);
    StatementRollback(const StatementRollback&) = delete;
    StatementRollback& operator=(const StatementRollback&) = delete;
    ~StatementRollback();
    void keep();

private:
    Database& m_db;
    std::string m_savepoint;
    bool m_queued = false;
};

// How a unit of work meets a transaction that is already open when it starts.
enum class TransactionMode {
    // Joins the open transaction and ends it: this unit's commit or rollback is the caller's
    // too. The import runs work this way, as the host expects of them.
    JoinAndEnd,
    // Inside an open transaction the unit is a savepoint: its commit keeps its work for the
    // outermost unit to commit, its rollback undoes only its own work. With no transaction open
    // it is a transaction of its own. Only the outermost unit commits.
    Nested,
};

// Runs the statements of one unit of work; rolls back when it dies without commit or rollback.
class Transaction {
public:
    explicit Transaction(Database& db, TransactionMode mode = TransactionMode::JoinAndEnd);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();
    void rollback();
    // Opens a new unit of the same mode after commit or rollback, so one guard can carry a
    // sequence of units (one per route of a retrieval, for example).
    void restart();
    // True when the unit found a transaction open (joined it or became a savepoint in it).
    bool joined() const { return m_joined; }
    bool active() const { return !m_done; }

private:
    void open();
    void finish(); // marks the unit ended before its closing command is sent

    Database& m_db;
    TransactionMode m_mode;
    std::string m_savepoint; // set while the unit is a savepoint of an outer transaction
    bool m_joined = false;
    bool m_done = true;
};

namespace sql {
struct Translated {
    std::string text;               // with $1..$n in place of the names
    std::vector<std::string> names; // upper-case name of each $n, in order
};
// Replaces ":NAME" binds outside literals, quoted names and comments ("::" casts and ":="
// are left alone).
Translated translateBinds(std::string_view statement);
} // namespace sql

} // namespace zenta
