#pragma once
// A fresh host database for one test: a clone of the schema template (or of the template with
// the demo data) in the private cluster that scripts/test starts ($ZENTA_TEST_PG).

#include "host/core/database.h"

#include <memory>
#include <string>
#include <vector>

namespace zenta::test {

class HostDatabase {
public:
    enum class Content { Schema, Demo };

    explicit HostDatabase(Content content = Content::Schema);
    ~HostDatabase();
    HostDatabase(const HostDatabase&) = delete;
    HostDatabase& operator=(const HostDatabase&) = delete;

    // libpq connection string of this database.
    const std::string& conninfo() const { return m_conninfo; }
    // A new connection in the host's manner (session formats, time zone), closed with the
    // fixture. The first one is the host connection of `db()`.
    pg_conn* connect();
    struct Finish {
        void operator()(pg_conn* c) const;
    };
    using Session = std::unique_ptr<pg_conn, Finish>;
    // The same, owned by the caller: closed when the caller lets it go.
    Session newSession() const;
    pg_conn* hostConnection() const { return m_connections.front().get(); }
    // A Database that has adopted the first connection.
    Database& db() { return m_db; }

    // Runs SQL text (several statements allowed) on the first connection; fails the test on
    // error.
    void run(const std::string& sql);
    // The number of rows of `table` (or of any FROM clause).
    long count(const std::string& table);

private:
    std::string m_admin;
    std::string m_name;
    std::string m_conninfo;
    std::vector<Session> m_connections;
    Database m_db;
};

} // namespace zenta::test
