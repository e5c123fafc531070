#include "host/core/database.h"
#include "tests/support/host_database.h"
#include "tests/support/protocol_trace.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <optional>
#include <thread>

namespace zenta {
namespace {

using test::HostDatabase;

TEST(Database, BindsTypedValuesAndReadsThemBack) {
    HostDatabase host;
    Database& db = host.db();
    const Result r =
        db.query("select :n::integer n, :f::numeric f, :t::text t, :d::timestamp d, :x::bytea x, "
                 ":nul::text nul, :n + 1 n2",
                 {{"N", 41},
                  {"f", 2.5},
                  {"t", "São"},
                  {"d", DateTime::fromParts(2024, 3, 1, 8, 5, 7)},
                  {"x", Bytes{0, 1, 255}},
                  {"nul", Value{}}});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "N"), Value(41));
    EXPECT_EQ(r.value(0, "f"), Value(2.5));
    EXPECT_EQ(r.value(0, "T"), Value("São"));
    EXPECT_EQ(r.value(0, "d"), Value(DateTime::fromParts(2024, 3, 1, 8, 5, 7)));
    EXPECT_EQ(r.value(0, "x"), Value(Bytes{0, 1, 255}));
    EXPECT_TRUE(r.isNull(0, "nul"));
    EXPECT_EQ(r.value(0, "n2"), Value(42));
    EXPECT_THROW(r.value(0, "missing"), DatabaseError);
}

// Every test's database is a copy of the host database, settings included: the statements are
// planned as the host plans them.
TEST(Database, CopiesOfTheHostDatabaseKeepItsSettings) {
    for (const auto content : {HostDatabase::Content::Schema, HostDatabase::Content::Demo}) {
        HostDatabase host(content);
        EXPECT_EQ(host.db().scalar("SHOW jit").toString(), "off");
        EXPECT_EQ(host.db().scalar("SHOW random_page_cost").toString(), "1.1");
    }
}

// Many rows in one parameter: every item arrives as it would bound alone, whatever it holds.
TEST(Database, ArrayParameterKeepsEveryItem) {
    HostDatabase host;
    const std::vector<Value> texts = {"a\"b", "c\\d", "{x,y}", "NULL", " ", "", Value(), "São"};
    const Result r = host.db().query("select t, t is null as missing from "
                                     "unnest(cast(:itens as text[])) with ordinality as a(t, n) "
                                     "order by n",
                                     {{"itens", arrayOf(texts)}});
    ASSERT_EQ(r.rowCount(), static_cast<int>(texts.size()));
    for (int row = 0; row < r.rowCount(); ++row) {
        EXPECT_EQ(r.value(row, "missing"), Value(texts[row].isNull())) << row;
        if (!texts[row].isNull()) {
            EXPECT_EQ(r.value(row, "t"), texts[row]) << row;
        }
    }
    EXPECT_EQ(host.db().scalar("select array_to_string(cast(:n as numeric[]), ' ')",
                               {{"n", arrayOf({Value(101.0), Value(2.5), Value(7)})}}),
              Value("101 2.5 7"));
    EXPECT_EQ(host.db().scalar("select cardinality(cast(:n as numeric[]))", {{"n", arrayOf({})}}),
              Value(0));
}

TEST(Database, ReportsTheServersMessage) {
    HostDatabase host;
    try {
        host.db().execute("insert into zenta_fis.empresa (codigo_empresa) values (1)");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), "23502");
        EXPECT_NE(std::string(e.what()).find("razao_social"), std::string::npos) << e.what();
    }
    EXPECT_THROW(host.db().query("select :missing"), DatabaseError);
}

// Ended by an administrator from another session, the connection is told lost by the server's
// code or by libpq's status, never by the message's words; a refused statement is not.
TEST(Database, TellsALostConnectionFromARefusedStatement) {
    HostDatabase host;
    Database& db = host.db();
    try {
        db.execute("select 1 / 0");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.endsConnection());
        EXPECT_FALSE(db.connectionLostBy(e));
    }
    EXPECT_FALSE(db.connectionLost());
    // The server's codes of a session it ends or a link that fails; a cancelled statement is not.
    for (const char* code : {"57P01", "57P02", "57P03", "08006", "08003"})
        EXPECT_TRUE(DatabaseError("x", code).endsConnection()) << code;
    for (const char* code : {"57014", "40001", "23505", ""})
        EXPECT_FALSE(DatabaseError("x", code).endsConnection()) << code;

    const Value pid = db.scalar("select pg_backend_pid()");
    Database admin;
    admin.adopt(host.connect());
    EXPECT_EQ(admin.scalar("select cast(pg_terminate_backend(cast(:pid as integer)) as integer)",
                           {{"pid", pid}}),
              Value(1));
    // Bounded wait until the session is gone.
    const auto alive = [&] {
        return admin
                   .scalar(
                       "select count(*) from pg_stat_activity where pid = cast(:pid as integer)",
                       {{"pid", pid}})
                   .toInt() > 0;
    };
    for (int i = 0; i < 200 && alive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    try {
        db.execute("select 1");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(db.connectionLostBy(e)) << e.sqlState() << " " << e.what();
    }
    EXPECT_TRUE(db.connectionLost());
}

TEST(Database, NeverClosesTheAdoptedConnection) {
    HostDatabase host;
    {
        Database other;
        other.adopt(host.hostConnection());
        EXPECT_EQ(other.scalar("select 1"), Value(1));
        other.release();
        EXPECT_THROW(other.scalar("select 1"), DatabaseError);
    }
    EXPECT_EQ(PQstatus(host.hostConnection()), CONNECTION_OK);
    // A second adoption of the same connection prepares its own statements.
    Database again;
    again.adopt(host.hostConnection());
    EXPECT_EQ(again.scalar("select 1"), Value(1));
    EXPECT_EQ(host.db().scalar("select 1"), Value(1));
}

TEST(Transaction, RollsBackUnlessCommittedAndEndsAJoinedTransaction) {
    HostDatabase host;
    Database& db = host.db();
    auto count = [&] { return db.scalar("select count(*) from zenta_fis.empresa").toInt(); };
    {
        Transaction tx(db);
        EXPECT_FALSE(tx.joined());
        db.execute("insert into zenta_fis.empresa (codigo_empresa, razao_social) values (1, 'A')");
    }
    EXPECT_EQ(count(), 0);
    {
        Transaction tx(db);
        db.execute("insert into zenta_fis.empresa (codigo_empresa, razao_social) values (1, 'A')");
        // A failed statement undoes only itself; the transaction goes on.
        EXPECT_THROW(
            {
                StatementRollback statement(db);
                db.execute("insert into zenta_fis.empresa (codigo_empresa) values (2)");
                statement.keep();
            },
            DatabaseError);
        db.execute("insert into zenta_fis.empresa (codigo_empresa, razao_social) values (3, 'C')");
        tx.commit();
    }
    EXPECT_EQ(count(), 2);

    db.begin();
    {
        Transaction tx(db);
        EXPECT_TRUE(tx.joined());
        db.execute("insert into zenta_fis.empresa (codigo_empresa, razao_social) values (4, 'D')");
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count(), 2);
}

struct RecoveryCase {
    const char* name;
    bool hostOpensTheTransaction; // else the plug-in's own unit of work does
    bool rollbackAroundTheFailure;
    bool goesOn; // the transaction stays usable and keeps the work done before the failure
};

class StatementRecovery : public ::testing::TestWithParam<RecoveryCase> {};

// Oracle undoes just the failed statement. The host's open transaction keeps that on its own;
// inside a unit of the plug-in a failure ends the unit unless the caller opted in.
TEST_P(StatementRecovery, AfterAFailedStatement) {
    const RecoveryCase& c = GetParam();
    HostDatabase host;
    Database& db = host.db();
    auto insert = [&](int code) {
        db.execute("insert into zenta_fis.empresa (codigo_empresa, razao_social) "
                   "values (:c, 'E')",
                   {{"c", code}});
    };
    auto failing = [&] {
        insert(2); // undone with the failure when wrapped together
        db.execute("insert into zenta_fis.empresa (codigo_empresa) values (3)");
    };
    std::optional<Transaction> unit;
    if (c.hostOpensTheTransaction)
        host.run("BEGIN");
    else
        unit.emplace(db);
    insert(1);
    if (c.rollbackAroundTheFailure) {
        EXPECT_THROW(
            {
                StatementRollback statements(db);
                failing();
                statements.keep();
            },
            DatabaseError);
    } else {
        EXPECT_THROW(failing(), DatabaseError);
    }
    if (c.goesOn) {
        insert(4);
        if (unit)
            unit->commit();
        else
            db.commit();
        EXPECT_EQ(host.count("zenta_fis.empresa"), c.rollbackAroundTheFailure ? 2 : 3);
        EXPECT_EQ(db.scalar("select string_agg(codigo_empresa::text, ',' order by 1) "
                            "from zenta_fis.empresa"),
                  Value(c.rollbackAroundTheFailure ? "1,4" : "1,2,4"));
    } else {
        try {
            insert(4);
            FAIL() << "the transaction went on";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), "25P02"); // in failed transaction
        }
        unit.reset();
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(host.count("zenta_fis.empresa"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Database, StatementRecovery,
    ::testing::Values(RecoveryCase{"HostTransaction", true, false, true},
                      RecoveryCase{"HostTransactionWithRollbackGuard", true, true, true},
                      RecoveryCase{"UnitOfWork", false, false, false},
                      RecoveryCase{"UnitOfWorkWithRollbackGuard", false, true, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StatementRollback, KeepsWhatSucceededAndSendsNothingOutsideATransaction) {
    HostDatabase host;
    Database& db = host.db();
    {
        StatementRollback statements(db);
        db.execute("insert into zenta_fis.empresa (codigo_empresa, razao_social) values (1, 'A')");
        statements.keep();
    }
    {
        Transaction unit(db);
        {
            StatementRollback statements(db);
            db.execute(
                "insert into zenta_fis.empresa (codigo_empresa, razao_social) values (2, 'B')");
            statements.keep();
        }
        unit.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(host.count("zenta_fis.empresa"), 2);
}

// Companies present, in code order: what a unit of work left behind.
std::string companies(Database& db) {
    std::string codes;
    const Result r = db.query("select codigo_empresa from zenta_fis.empresa order by 1");
    for (int row = 0; row < r.rowCount(); ++row)
        codes += r.value(row, 0).toString() + ";";
    return codes;
}

void addCompany(Database& db, int code) {
    db.execute("insert into zenta_fis.empresa (codigo_empresa, razao_social) values (:C, 'X')",
               {{"C", code}});
}

void addCompanyQueued(Database& db, int code) {
    db.queue("insert into zenta_fis.empresa (codigo_empresa, razao_social) values (:C, 'X')",
             {{"C", code}});
}

// Statements queued inside a unit of work go out together and are collected by whatever next
// waits for the server.
TEST(QueuedStatements, RunInOrderAndCostOneWaitWithTheNextStatement) {
    HostDatabase host;
    Database& db = host.db();
    db.execute("create temporary table fila (n serial, texto text)");
    const char* insert = "insert into fila (texto) values (:texto)";
    db.queue(insert, {{"texto", "fora"}}); // outside a unit: runs at once
    EXPECT_FALSE(db.hasQueued());
    db.execute(insert, {{"texto", "preparado"}});
    const char* read = "select string_agg(texto, ',' order by n) from fila";
    EXPECT_EQ(db.scalar(read), Value("fora,preparado"));
    Transaction unit(db);
    const test::TempDir dir;
    test::ProtocolTrace trace(host.hostConnection(), dir.path() / "trace.txt");
    for (const char* texto : {"a", "b", "c"})
        db.queue(insert, {{"texto", texto}}, 7);
    EXPECT_TRUE(db.hasQueued());
    EXPECT_EQ(db.scalar(read), Value("fora,preparado,a,b,c"));
    const test::ProtocolCounts counts = trace.stop();
    EXPECT_EQ(counts.statements, 4);
    EXPECT_EQ(counts.waits(), 1);
    unit.commit();
    EXPECT_EQ(db.scalar("select count(*) from fila"), Value(5));
}

TEST(QueuedStatements, TheFirstRefusedIsThrownWithItsTagAndEndsTheUnit) {
    HostDatabase host;
    Database& db = host.db();
    const char* insert = "insert into zenta_fis.empresa (codigo_empresa, razao_social) "
                         "values (:c, :r)";
    {
        Transaction unit(db);
        db.queue(insert, {{"c", 1}, {"r", "A"}}, 10);
        db.queue(insert, {{"c", 2}, {"r", Value()}}, 11); // razao_social is required
        db.queue(insert, {{"c", 3}, {"r", Value()}}, 12);
        try {
            db.scalar("select 1");
            FAIL() << "nothing thrown";
        } catch (const QueuedStatementError& e) {
            EXPECT_EQ(e.tag(), 11);
            EXPECT_EQ(e.sqlState(), "23502");
            EXPECT_NE(std::string(e.what()).find("razao_social"), std::string::npos);
        }
        EXPECT_FALSE(db.hasQueued());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(host.count("zenta_fis.empresa"), 0);

    // Committing collects first: a refusal leaves the unit for its guard to roll back.
    {
        Transaction unit(db);
        db.queue(insert, {{"c", 4}, {"r", "D"}});
        db.queue(insert, {{"c", 5}, {"r", Value()}}, 13);
        EXPECT_THROW(unit.commit(), QueuedStatementError);
        EXPECT_TRUE(unit.active());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(host.count("zenta_fis.empresa"), 0);

    // Rolling back undoes what is queued, refused or not, without a word.
    {
        Transaction unit(db);
        db.queue(insert, {{"c", 6}, {"r", Value()}});
        EXPECT_NO_THROW(unit.rollback());
    }
    EXPECT_EQ(db.scalar("select 1"), Value(1));
}

// A statement's first run carries its preparation, a unit's BEGIN goes with its first
// statements and its COMMIT with its last queued ones: none of them waits on its own.
TEST(PreparedStatements, FirstRunsBeginAndCommitTakeNoWaitOfTheirOwn) {
    HostDatabase host;
    Database& db = host.db();
    const char* rename = "update zenta_fis.empresa set razao_social = :r where codigo_empresa = 1";
    const char* name = "select razao_social from zenta_fis.empresa where codigo_empresa = 1";
    const test::TempDir dir;
    test::ProtocolTrace trace(host.hostConnection(), dir.path() / "trace.txt");
    EXPECT_EQ(db.scalar("select 41 + :n", {{"n", 1}}), Value(42));
    EXPECT_EQ(db.scalar("select 41 + :n", {{"n", 2}}), Value(43));
    {
        Transaction unit(db);
        addCompanyQueued(db, 1);
        db.queue(rename, {{"r", "Um"}});
        EXPECT_EQ(db.scalar(name), Value("Um"));
        db.queue(rename, {{"r", "Uno"}});
        unit.commit();
    }
    const test::ProtocolCounts counts = trace.stop();
    EXPECT_EQ(counts.statements, 8); // BEGIN and COMMIT among them
    EXPECT_EQ(counts.waits(), 4);    // each select, BEGIN to the read, the rename with COMMIT
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(name), Value("Uno"));
}

struct UnpreparedCase {
    const char* name;
    bool hostOpensTheTransaction;
    bool queuedAfterARefusal; // else it cannot be prepared on its own: its table is missing
};

class UnpreparedStatement : public ::testing::TestWithParam<UnpreparedCase> {};

// A statement the server did not prepare (refused, or left out behind a refused one) fails as
// itself, undoes only what a failed statement undoes, and is prepared again at its next run.
TEST_P(UnpreparedStatement, FailsAsItselfAndIsPreparedAgain) {
    const UnpreparedCase& c = GetParam();
    HostDatabase host;
    Database& db = host.db();
    const char* read = "select count(*) from zenta_fis.tardia";
    if (c.queuedAfterARefusal) {
        host.run("create table zenta_fis.tardia (n integer)");
        Transaction unit(db);
        db.queue("insert into zenta_fis.empresa (codigo_empresa) values (1)", {}, 1);
        db.queue("insert into zenta_fis.tardia (n) values (:n)", {{"n", 1}}, 2);
        try {
            db.flush();
            FAIL() << "nothing thrown";
        } catch (const QueuedStatementError& e) {
            EXPECT_EQ(e.tag(), 1);
            EXPECT_EQ(e.sqlState(), "23502");
        }
    } else {
        if (c.hostOpensTheTransaction) {
            host.run("BEGIN");
            addCompany(db, 1);
        }
        try {
            db.scalar(read);
            FAIL() << "nothing thrown";
        } catch (const QueuedStatementError&) {
            FAIL() << "told as a queued statement";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), "42P01");
        }
        if (c.hostOpensTheTransaction) {
            addCompany(db, 2); // the host's transaction goes on
            db.commit();
            EXPECT_EQ(companies(db), "1;2;");
        }
        host.run("create table zenta_fis.tardia (n integer)");
    }
    db.execute("insert into zenta_fis.tardia (n) values (:n)", {{"n", 1}});
    EXPECT_EQ(db.scalar(read), Value(1));
}

INSTANTIATE_TEST_SUITE_P(Database, UnpreparedStatement,
                         ::testing::Values(UnpreparedCase{"Refused", false, false},
                                           UnpreparedCase{"RefusedInTheHostsTransaction", true,
                                                          false},
                                           UnpreparedCase{"LeftOutBehindARefusal", false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// A queued savepoint: the statements it wraps go out with it, and a refusal among them undoes
// only them, as StatementRollback does.
TEST(QueuedStatements, UnderAQueuedSavepointARefusalUndoesOnlyThem) {
    HostDatabase host;
    Database& db = host.db();
    Transaction unit(db);
    addCompany(db, 1);
    db.queue("insert into zenta_fis.empresa (codigo_empresa, razao_social) values (2, 'B')", {});
    EXPECT_THROW(
        {
            // Company 2, queued before, goes before the savepoint and stays.
            StatementRollback together(db, true);
            addCompanyQueued(db, 3);
            db.queue("insert into zenta_fis.empresa (codigo_empresa) values (4)", {});
            addCompanyQueued(db, 5);
            together.keep();
        },
        QueuedStatementError);
    {
        StatementRollback together(db, true);
        addCompanyQueued(db, 6);
        together.keep();
    }
    addCompany(db, 7);
    unit.commit();
    EXPECT_EQ(companies(db), "1;2;6;7;");
}

TEST(Transaction, NestedCommitKeepsItsWorkOnlyUntilTheOuterRollsBack) {
    HostDatabase host;
    Database& db = host.db();
    {
        Transaction outer(db, TransactionMode::Nested);
        EXPECT_FALSE(outer.joined());
        addCompany(db, 1);
        {
            Transaction inner(db, TransactionMode::Nested);
            EXPECT_TRUE(inner.joined());
            addCompany(db, 2);
            inner.commit();
        }
        // The inner commit did not end the outer unit: its work is still undone with it.
        EXPECT_TRUE(db.inTransaction());
        EXPECT_EQ(companies(db), "1;2;");
        outer.rollback();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(companies(db), "");
}

TEST(Transaction, NestedRollbackUndoesOnlyItsOwnWork) {
    HostDatabase host;
    Database& db = host.db();
    {
        Transaction outer(db, TransactionMode::Nested);
        addCompany(db, 1);
        {
            Transaction inner(db, TransactionMode::Nested);
            addCompany(db, 2);
            inner.rollback();
        }
        {
            // A unit that dies without commit or rollback is undone the same way.
            Transaction dropped(db, TransactionMode::Nested);
            addCompany(db, 3);
        }
        addCompany(db, 4);
        outer.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(companies(db), "1;4;");
}

TEST(Transaction, JoinedUnitsCommitOrRollBackTheCallersTransaction) {
    HostDatabase host;
    Database& db = host.db();
    db.begin();
    addCompany(db, 1);
    {
        Transaction joined(db);
        EXPECT_TRUE(joined.joined());
        addCompany(db, 2);
        joined.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(companies(db), "1;2;");

    db.begin();
    addCompany(db, 3);
    {
        Transaction joined(db);
        addCompany(db, 4);
        joined.rollback();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(companies(db), "1;2;");

    // Inside a nested outer unit a joined unit ends the outer one too.
    {
        Transaction outer(db, TransactionMode::Nested);
        addCompany(db, 5);
        Transaction joined(db);
        addCompany(db, 6);
        joined.commit();
        EXPECT_FALSE(db.inTransaction());
    }
    EXPECT_EQ(companies(db), "1;2;5;6;");
}

TEST(Transaction, RestartAfterCommitOpensANewUnit) {
    HostDatabase host;
    Database& db = host.db();
    {
        Transaction unit(db);
        addCompany(db, 1);
        EXPECT_THROW(unit.restart(), std::logic_error);
        unit.commit();
        EXPECT_FALSE(unit.active());
        unit.restart();
        EXPECT_TRUE(unit.active());
        EXPECT_TRUE(db.inTransaction());
        addCompany(db, 2);
        unit.rollback();
        unit.restart();
        addCompany(db, 3);
    }
    EXPECT_EQ(companies(db), "1;");

    // Nested inside an open transaction, each restarted unit is a savepoint of it.
    db.begin();
    {
        Transaction unit(db, TransactionMode::Nested);
        addCompany(db, 4);
        unit.commit();
        unit.restart();
        EXPECT_TRUE(unit.joined());
        addCompany(db, 5);
        unit.rollback();
    }
    EXPECT_TRUE(db.inTransaction());
    db.commit();
    EXPECT_EQ(companies(db), "1;4;");
}

} // namespace
} // namespace zenta
