// An export run against the database it shares with others: a second run of the same company
// waits for the first and leaves out what it sent, and a run whose states cannot be committed
// records none, tells no success and leaves no order file behind.

#include "export/core/export_run.h"
#include "export/core/integration_states.h"
#include "export/core/messages.h"
#include "host/core/helpers.h"
#include "tests/export/export_fixture.h"
#include "tests/support/ui_messages.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace zenta {
namespace {

using test::FakeConsole;
using Lines = std::vector<std::string>;

const std::string kAskToGenerate = std::string("confirmation: ") + msg::kConfirmaGeracao;

// pg_locks shows the locks of every database of the server, and the tests running beside this
// one use the same keys in theirs.
const std::string kThisDatabase =
    "(SELECT oid FROM pg_database WHERE datname = current_database())";

class RunConsistency : public testing::Test {
protected:
    void SetUp() override {
        m_ui.setDefaultAnswer(std::nullopt);
        test::loadExportFixture(m_database, folder());
        m_console = std::make_unique<FakeConsole>(m_database.db(), m_ui, 3, folder());
        for (long long order : {7001, 7002})
            FakeConsole::addOrderRow(m_console->pendentes(),
                                     {{"SELECIONADO", Value(1)},
                                      {"SEQUENCIAL_PEDIDO", Value(static_cast<double>(order))},
                                      {"SITUACAO", Value("L")}});
        m_ui.answerConfirm(true);
    }
    std::string folder() const { return (m_dir.path() / "remessa").string(); }
    std::string orderFile() {
        return folder() + "/REMESSA_PEDIDO-" +
               ServerDateTime(m_database.db()).format("dd-mm-yyyy") + ".txt";
    }
    // A connection of another workstation.
    Database& other() {
        if (!m_other.connected())
            m_other.adopt(m_database.connect());
        return m_other;
    }
    Lines states() { return test::integrationStates(other()); }

    test::HostDatabase m_database;
    test::TempDir m_dir;
    ScriptedUi m_ui;
    std::unique_ptr<FakeConsole> m_console;
    Database m_other;
};

// Another workstation's run holds the company's export; this one waits, then leaves out the
// order that run recorded and sends the other.
TEST_F(RunConsistency, SecondRunWaitsForTheFirstAndLeavesOutWhatItSent) {
    Database& first = other();
    first.begin();
    reservaExportacao(first, test::kEmpresa);

    auto second = std::async(std::launch::async, [this] { geraArquivosRoteirizacao(*m_console); });
    // Bounded wait until the second run is queued behind the lock.
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        waiting = first
                      .scalar("SELECT count(*) FROM pg_locks"
                              " WHERE locktype = 'advisory' AND NOT granted"
                              " AND database = " +
                              kThisDatabase)
                      .toInt() > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(waiting);
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    gravaPedidoIntegracao(first, {{7001, "L", "E"}}, "PRIMEIRA.txt");
    first.commit();
    second.get();

    EXPECT_EQ(states(), (Lines{"7001|L|E|PRIMEIRA.txt", "7002|L|E|" + orderFile()}));
    const auto lines = test::fileLines(orderFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(43, 15), "000000000007002");
    EXPECT_EQ(test::messageLines(m_ui),
              (Lines{kAskToGenerate, std::string("warning: ") + msg::kAlgunsJaEnviados + "7001.",
                     "information: Arquivos gerados com sucesso!"}));
    EXPECT_EQ(m_ui.progressCaptions().front(), msg::kAguardandoExportacao);
}

TEST_F(RunConsistency, RunWhoseOrdersWereAllSentMeanwhileWritesNothing) {
    gravaPedidoIntegracao(other(), {{7001, "L", "E"}, {7002, "L", "E"}}, "PRIMEIRA.txt");
    m_ui.progressShow();
    EXPECT_THROW(geraArquivosRoteirizacao(*m_console), SilentCancel);

    EXPECT_EQ(states(), (Lines{"7001|L|E|PRIMEIRA.txt", "7002|L|E|PRIMEIRA.txt"}));
    EXPECT_TRUE(test::folderFiles(folder()).empty());
    EXPECT_EQ(
        test::messageLines(m_ui),
        (Lines{kAskToGenerate, std::string("warning: ") + msg::kTodosJaEnviados + "7001, 7002."}));
    EXPECT_FALSE(m_ui.progressVisible());
}

// The server goes away while the states are written (the backend ends itself at the second
// row, as an administrator's kill would end it): nothing is recorded and no success is told;
// the complete file stays, with what to check before it is used, and no raw server text
// follows.
TEST_F(RunConsistency, RunCutOffWhileRecordingRecordsNothingAndTellsNoSuccess) {
    m_database.run(R"SQL(
CREATE FUNCTION zenta_ven.corta_exportacao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequencial_pedido = 7002 THEN
        PERFORM pg_terminate_backend(pg_backend_pid());
        PERFORM pg_sleep(5);
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER corta_exportacao AFTER INSERT ON zenta_ven.pedido_integracao
    FOR EACH ROW EXECUTE FUNCTION zenta_ven.corta_exportacao();
)SQL");
    const std::string file = orderFile();
    EXPECT_THROW(geraArquivosRoteirizacao(*m_console), SilentCancel);

    EXPECT_TRUE(states().empty());
    EXPECT_EQ(test::fileLines(file).size(), 2u);
    EXPECT_EQ(test::messageLines(m_ui),
              (Lines{kAskToGenerate,
                     std::string("error: ") + msg::kArquivoGravado + file + msg::kConexaoPerdida}));
}

struct RecordingFailure {
    const char* name;
    const char* trigger; // on the state table
    bool terminated;     // the run's session is ended from the test's connection while it waits
};

// The lock the triggers below wait on while the test holds it.
constexpr double kHeldLock = 70707;

class RecordingCutOff : public RunConsistency,
                        public testing::WithParamInterface<RecordingFailure> {};

// The run's session is held at a known point of the recording (a trigger waits on a lock the
// test holds) and ended there by pg_terminate_backend from the test's own connection, as an
// administrator would end it. A lost connection keeps the complete file and says what to check
// (at the commit the run cannot know whether the server kept the states); a refusal on a live
// connection is known to have recorded nothing, and removes the file as before.
TEST_P(RecordingCutOff, FileStaysOnlyWhenTheConnectionIsLost) {
    const RecordingFailure& c = GetParam();
    m_database.run(c.trigger);
    Database& admin = other();
    const Params lock{{"CHAVE", Value(kHeldLock)}};
    admin.execute("SELECT pg_advisory_lock(CAST(:CHAVE AS BIGINT))", lock);
    const std::string file = orderFile();

    auto run = std::async(std::launch::async, [this] { geraArquivosRoteirizacao(*m_console); });
    if (c.terminated) {
        // Bounded wait until the run's session waits on the test's lock, then end it there.
        Value waiting;
        for (int i = 0; i < 200 && waiting.isNull(); ++i) {
            waiting = admin.scalar("SELECT pid FROM pg_locks WHERE locktype = 'advisory'"
                                   " AND classid = 0 AND objid = CAST(:CHAVE AS BIGINT)"
                                   " AND NOT granted AND database = " +
                                       kThisDatabase,
                                   lock);
            if (waiting.isNull())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (waiting.isNull())
            admin.execute("SELECT pg_advisory_unlock_all()"); // lets the run end
        ASSERT_FALSE(waiting.isNull());
        // The files are complete before the states are recorded.
        EXPECT_EQ(test::fileLines(file).size(), 2u);
        EXPECT_EQ(admin
                      .scalar("SELECT CAST(pg_terminate_backend(CAST(:PID AS INTEGER)) AS INTEGER)",
                              {{"PID", waiting}})
                      .toInt(),
                  1);
        // Had the wrong session been ended, the run would wait on the lock for ever.
        const bool ended = run.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!ended)
            admin.execute("SELECT pg_advisory_unlock_all()");
        EXPECT_TRUE(ended);
        EXPECT_THROW(run.get(), SilentCancel);
    } else {
        EXPECT_THROW(run.get(), DatabaseError);
    }

    EXPECT_TRUE(states().empty());
    const Lines shown = test::messageLines(m_ui);
    if (c.terminated) {
        EXPECT_EQ(test::fileLines(file).size(), 2u);
        EXPECT_EQ(shown, (Lines{kAskToGenerate, std::string("error: ") + msg::kArquivoGravado +
                                                    file + msg::kConexaoPerdida}));
    } else {
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(shown, (Lines{kAskToGenerate, std::string("error: ") + msg::kEstadosNaoGravados +
                                                    msg::kArquivoApagado + file + "."}));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordingCutOff,
                         testing::Values(RecordingFailure{"TerminatedBeforeTheStatesAreWritten",
                                                          R"SQL(
CREATE FUNCTION zenta_ven.espera_exportacao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_advisory_lock(70707);
    RETURN NEW;
END $$;
CREATE TRIGGER espera_exportacao BEFORE INSERT ON zenta_ven.pedido_integracao
    FOR EACH ROW EXECUTE FUNCTION zenta_ven.espera_exportacao();
)SQL",
                                                          true},
                                         RecordingFailure{"TerminatedWhileCommitting", R"SQL(
CREATE FUNCTION zenta_ven.espera_exportacao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_advisory_lock(70707);
    RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER espera_exportacao AFTER INSERT ON zenta_ven.pedido_integracao
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION zenta_ven.espera_exportacao();
)SQL",
                                                          true},
                                         RecordingFailure{"RefusedWhileCommitting", R"SQL(
CREATE FUNCTION zenta_ven.recusa_exportacao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'exportação recusada';
END $$;
CREATE CONSTRAINT TRIGGER recusa_exportacao AFTER INSERT ON zenta_ven.pedido_integracao
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION zenta_ven.recusa_exportacao();
)SQL",
                                                          false}),
                         [](const auto& row) { return std::string(row.param.name); });

// A statement that fails while recording undoes the rows written before it.
TEST_F(RunConsistency, FailingRowUndoesTheRowsBeforeIt) {
    m_database.run(R"SQL(
CREATE FUNCTION zenta_ven.recusa_7002() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.sequencial_pedido = 7002 THEN
        RAISE EXCEPTION 'pedido 7002 recusado';
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER recusa_7002 BEFORE INSERT ON zenta_ven.pedido_integracao
    FOR EACH ROW EXECUTE FUNCTION zenta_ven.recusa_7002();
)SQL");
    EXPECT_THROW(geraArquivosRoteirizacao(*m_console), DatabaseError);
    EXPECT_TRUE(states().empty());
    const Lines shown = test::messageLines(m_ui);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "information: Arquivos gerados com sucesso!"),
              0);
    EXPECT_EQ(m_console->searches(), 1);
}

// However large the state table grows, recording orders reads their rows through the order's
// index, also once the server keeps one plan for every execution of the statement.
TEST_F(RunConsistency, StateUpdateFindsItsRowThroughTheIndex) {
    Database& db = m_database.db();
    m_database.run(
        "INSERT INTO zenta_ven.pedido_integracao"
        " SELECT 1000000 + n, 100000 + n, 'L', 'E', 'f' FROM generate_series(1, 50000) n;"
        " ANALYZE zenta_ven.pedido_integracao");
    gravaPedidoIntegracao(db, {{7001, "L", "E"}}, "A.txt");
    db.execute("SET plan_cache_mode = force_generic_plan");
    const Value name = db.scalar("SELECT name FROM pg_prepared_statements"
                                 " WHERE statement LIKE 'WITH REGISTRO AS MATERIALIZED%'");
    ASSERT_FALSE(name.isNull());
    // The adapter's own statement name (never data): the plan it runs with.
    const Result plan =
        db.query("EXPLAIN EXECUTE \"" + name.toString() +
                 "\"('zenta_ven.sq_pedido_integracao', '{7001}', '{L}', '{E}', 'B.txt')");
    std::string text;
    for (int r = 0; r < plan.rowCount(); ++r)
        text += plan.value(r, 0).toString() + "\n";
    EXPECT_NE(text.find("Index Scan using pedido_integracao_pedido"), std::string::npos) << text;
    db.execute("RESET plan_cache_mode");
}

} // namespace
} // namespace zenta
