// Record locks between two sessions of one host database: the second is refused at once and
// told who holds the record, the lock goes with its guard, and a guard that dies inside a
// transaction (a failed one included) releases it when that transaction ends.

#include "host/core/record_lock.h"
#include "tests/support/host_database.h"
#include "tests/support/table_cases.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace zenta {
namespace {

using test::HostDatabase;

class RecordLocks : public ::testing::Test {
protected:
    void SetUp() override {
        other.adopt(host.connect());
        host.run("SET application_name = 'estacao-01'");
        user = host.db().scalar("SELECT session_user").toString();
        pid = PQbackendPID(host.hostConnection());
    }
    // Whether the other session can take the manifest's lock now (and gives it back at once).
    bool freeForTheOther(double romaneio = 9501) {
        return RecordLock(other, LockKind::Romaneio, romaneio).held();
    }

    HostDatabase host;
    Database& db = host.db();
    Database other;
    std::string user;
    int pid = 0;
};

TEST_F(RecordLocks, SecondSessionIsRefusedAtOnceAndToldWhoHoldsTheRecord) {
    RecordLock held(db, LockKind::Romaneio, 9501);
    ASSERT_TRUE(held.held());
    EXPECT_FALSE(held.holder());

    const RecordLock refused(other, LockKind::Romaneio, 9501);
    EXPECT_FALSE(refused.held());
    ASSERT_TRUE(refused.holder());
    EXPECT_EQ(refused.holder()->pid, pid);
    EXPECT_EQ(refused.holder()->user, user);
    EXPECT_EQ(refused.holder()->application, "estacao-01");
    // A local socket has no address.
    EXPECT_EQ(refused.holder()->address, "");
    EXPECT_EQ(recordBusyMessage("o romaneio 9501", refused.holder(), "nada foi enviado."),
              "Atenção, o romaneio 9501 está em uso por outra estação (usuário " + user +
                  ", estação estacao-01, sessão " + std::to_string(pid) +
                  "): nada foi enviado. Tente novamente quando ela terminar.");

    // Another record, or the same number of another kind, is free.
    EXPECT_TRUE(RecordLock(other, LockKind::Pedido, 9501).held());
    EXPECT_TRUE(freeForTheOther(9502));
}

TEST_F(RecordLocks, TheHoldingSessionTakesItAgainAndKeepsItUntilItsOuterGuardDies) {
    {
        RecordLock outer(db, LockKind::Produto, 3);
        {
            RecordLock inner(db, LockKind::Produto, 3);
            EXPECT_TRUE(inner.held());
        }
        EXPECT_FALSE(RecordLock(other, LockKind::Produto, 3).held());
    }
    EXPECT_TRUE(RecordLock(other, LockKind::Produto, 3).held());
}

TEST_F(RecordLocks, ReleasedWhenItsGuardDiesOrWhenAskedAndOnlyOnce) {
    {
        RecordLock held(db, LockKind::Romaneio, 9501);
        EXPECT_FALSE(freeForTheOther());
    }
    EXPECT_TRUE(freeForTheOther());

    RecordLock first(db, LockKind::Romaneio, 9501);
    RecordLock moved(std::move(first));
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(moved.held());
    moved.release();
    EXPECT_FALSE(moved.held());
    EXPECT_TRUE(freeForTheOther());
    moved.release();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM pg_locks L JOIN pg_database D"
                        " ON D.oid = L.database AND D.datname = current_database()"
                        " WHERE L.locktype = 'advisory'"),
              Value(0));
}

TEST_F(RecordLocks, HeldUntilTheTransactionItDiedInCommits) {
    db.begin();
    { RecordLock held(db, LockKind::Pedido, 4001); }
    // What it guarded is not yet seen by the others.
    EXPECT_EQ(db.pendingLockReleases(), 1u);
    EXPECT_FALSE(RecordLock(other, LockKind::Pedido, 4001).held());
    db.commit();
    EXPECT_EQ(db.pendingLockReleases(), 0u);
    EXPECT_TRUE(RecordLock(other, LockKind::Pedido, 4001).held());
}

TEST_F(RecordLocks, DyingInAFailedTransactionReleasesAfterItsRollbackWithoutThrowing) {
    std::optional<Transaction> unit(std::in_place, db);
    std::optional<RecordLock> held(std::in_place, db, LockKind::Cliente, 101);
    ASSERT_TRUE(held->held());
    EXPECT_THROW(db.execute("SELECT 1 / 0"), DatabaseError);
    // The unlock cannot run in the failed transaction: it waits, and nothing is thrown.
    EXPECT_NO_THROW(held.reset());
    EXPECT_EQ(db.pendingLockReleases(), 1u);
    EXPECT_FALSE(RecordLock(other, LockKind::Cliente, 101).held());
    unit.reset(); // rolls back
    EXPECT_EQ(db.pendingLockReleases(), 0u);
    EXPECT_TRUE(RecordLock(other, LockKind::Cliente, 101).held());
}

TEST_F(RecordLocks, TransactionTheHostEndsItselfReleasesAtTheNextStatement) {
    host.run("BEGIN");
    { RecordLock held(db, LockKind::Veiculo, 15); }
    PQclear(PQexec(host.hostConnection(), "SELECT 1 / 0"));
    host.run("ROLLBACK");
    EXPECT_EQ(db.pendingLockReleases(), 1u);
    EXPECT_FALSE(RecordLock(other, LockKind::Veiculo, 15).held());
    EXPECT_EQ(db.scalar("SELECT 1"), Value(1));
    EXPECT_EQ(db.pendingLockReleases(), 0u);
    EXPECT_TRUE(RecordLock(other, LockKind::Veiculo, 15).held());
}

TEST(RecordLockKey, KindInTheTopSixteenBitsNumberBelow) {
    EXPECT_EQ(recordLockKey(LockKind::Romaneio, 9501), 0x5A0100000000251DLL);
    EXPECT_EQ(recordLockKey(LockKind::BuscaRotas, 4), 0x5A09000000000004LL);
    // Numbers are whole values kept in floating point.
    EXPECT_EQ(recordLockKey(LockKind::Produto, 2.9999999999), recordLockKey(LockKind::Produto, 3));
    EXPECT_NE(recordLockKey(LockKind::Pedido, 1), recordLockKey(LockKind::Cliente, 1));
}

struct HolderRow {
    const char* name;
    LockHolder holder;
    const char* text;
};

class HolderText : public ::testing::TestWithParam<HolderRow> {};

TEST_P(HolderText, NamesWhatIdentifiesTheWorkstation) {
    EXPECT_EQ(describeHolder(GetParam().holder), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    RecordLocks, HolderText,
    ::testing::Values(
        HolderRow{"user only", {12345, "vendas", "", ""}, "usuário vendas, sessão 12345"},
        HolderRow{"application",
                  {7, "vendas", "zenta-routing@pc01", ""},
                  "usuário vendas, estação zenta-routing@pc01, sessão 7"},
        HolderRow{"address only",
                  {7, "vendas", "", "10.0.0.8"},
                  "usuário vendas, estação 10.0.0.8, sessão 7"},
        HolderRow{"application and address",
                  {7, "vendas", "zenta-host@pc02", "10.0.0.9"},
                  "usuário vendas, estação zenta-host@pc02 (10.0.0.9), sessão 7"}),
    test::RowName{});

TEST(RecordBusyMessage, WithoutAHolderSaysItCouldNotBeTold) {
    EXPECT_EQ(recordBusyMessage("a busca de rotas da empresa 4", std::nullopt,
                                "nenhuma rota foi importada."),
              "Atenção, a busca de rotas da empresa 4 está em uso por outra estação (sessão não "
              "identificada): nenhuma rota foi importada. Tente novamente quando ela terminar.");
}

} // namespace
} // namespace zenta
