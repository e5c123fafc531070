#include "host/core/database.h"
#include "tests/support/host_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace zenta {
namespace {

using test::HostDatabase;

TEST(Database, BindsTypedValuesAndReadsThemBack) {
    HostDatabase host;
    Database& db = host.db();
    const Result r = db.query(
        "select :n::integer n, :f::numeric f, :t::text t, :d::timestamp d, :x::bytea x, "
        ":nul::text nul, :n + 1 n2",
        {{"N", 41}, {"f", 2.5}, {"t", "São"}, {"d", DateTime::fromParts(2024, 3, 1, 8, 5, 7)},
         {"x", Bytes{0, 1, 255}}, {"nul", Value{}}});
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
        EXPECT_THROW(db.execute("insert into zenta_fis.empresa (codigo_empresa) values (2)"),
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

} // namespace
} // namespace zenta
