/*
 * Each fixture clones a template database under a name of its own and drops the clone at the end.
 * Work on whole databases goes through short-lived admin connections, while the tests' statements
 * use sessions on the clone, prepared like the host's. The sessions belong to m_connections and
 * m_db only borrows the first, so m_db lets go before they are closed, and they are closed before
 * the drop.
 */
#include "tests/support/host_database.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>

namespace zenta::test {

namespace {

std::string adminConninfo() {
    const char* env = std::getenv("ZENTA_TEST_PG");
    if (!env || !*env)
        throw std::runtime_error(
            "ZENTA_TEST_PG is not set: run the tests through scripts/test, which starts the "
            "private PostgreSQL cluster");
    return env;
}

// Accepts only commands without a result set; a SELECT would throw. Each call has its own
// connection, closed on a throw too.
void adminExec(const std::string& conninfo, const std::string& sql) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.c_str()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(conn.get()));
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn.get(), sql.c_str()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(sql + ": " + PQerrorMessage(conn.get()));
}

std::string replaceDbname(const std::string& conninfo, const std::string& name) {
    // The admin string names dbname=postgres; a later key wins in libpq.
    return conninfo + " dbname=" + name;
}

// Prepares a connection as the host does after its login.
void prepareHostSession(pg_conn* connection) {
    // PQexec stops at the first failing statement and returns its error, so one status check
    // covers both.
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexec(connection, "CALL zenta.set_nls_parameters(); SET TIME ZONE 'America/Sao_Paulo'"),
        &PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(connection));
}

} // namespace

void HostDatabase::Finish::operator()(pg_conn* c) const { PQfinish(c); }

HostDatabase::HostDatabase(Content content) : m_admin(adminConninfo()) {
    // The process id separates test programs running at once, the counter the fixtures within one:
    // zt_4711_0, then zt_4711_1.
    static std::atomic<int> counter{0};
    m_name = "zt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    const char* source = content == Content::Demo ? "zenta_demo_template" : "zenta_template";
    adminExec(m_admin, "CREATE DATABASE " + m_name + " TEMPLATE " + source);
    // A copy does not take the settings the host database was given (no JIT, the cost of an
    // index probe): without them the statements run with plans the host never uses.
    adminExec(m_admin,
              std::string("DO $$ DECLARE s text; BEGIN\n"
                          "  FOR s IN SELECT unnest(c.setconfig) FROM pg_db_role_setting c\n"
                          "             JOIN pg_database d ON d.oid = c.setdatabase\n"
                          "            WHERE d.datname = '") +
                  source +
                  "' AND c.setrole = 0 LOOP\n"
                  "    EXECUTE format('ALTER DATABASE %I SET %I = %L', '" +
                  m_name +
                  "', split_part(s, '=', 1), substr(s, strpos(s, '=') + 1));\n"
                  "  END LOOP;\n"
                  "END $$");
    // Database settings apply only to sessions begun later, so the first session is opened after
    // the copy above. That copy cuts each entry at its first "=", so a value may itself contain
    // one.
    m_conninfo = replaceDbname(m_admin, m_name);
    m_db.adopt(connect());
}

HostDatabase::~HostDatabase() {
    m_db.release();
    m_connections.clear();
    try {
        // FORCE ends sessions still open on the clone, such as one a caller got from newSession;
        // they would otherwise block the drop.
        adminExec(m_admin, "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the program, so the error becomes a test
        // failure.
        ADD_FAILURE() << e.what();
    }
}

HostDatabase::Session HostDatabase::newSession() const {
    Session conn(PQconnectdb(m_conninfo.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(conn.get()));
    prepareHostSession(conn.get());
    return conn;
}

pg_conn* HostDatabase::connect() {
    m_connections.push_back(newSession());
    // The pointer stays valid when the vector grows, since only the owning handles move.
    return m_connections.back().get();
}

void HostDatabase::run(const std::string& sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(hostConnection(), sql.c_str()),
                                                    &PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQerrorMessage(hostConnection()));
}

long HostDatabase::count(const std::string& table) {
    return static_cast<long>(m_db.scalar("select count(*) from " + table).toInt());
}

} // namespace zenta::test
