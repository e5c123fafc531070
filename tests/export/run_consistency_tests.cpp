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

const std::string kAsk = std::string("confirmation: ") + msg::kConfirmaGeracao;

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
                              " WHERE locktype = 'advisory' AND NOT granted")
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
              (Lines{kAsk, std::string("warning: ") + msg::kAlgunsJaEnviados + "7001.",
                     "information: Arquivos gerados com sucesso!"}));
    EXPECT_EQ(m_ui.progressCaptions().front(), msg::kAguardandoExportacao);
}

TEST_F(RunConsistency, RunWhoseOrdersWereAllSentMeanwhileWritesNothing) {
    gravaPedidoIntegracao(other(), {{7001, "L", "E"}, {7002, "L", "E"}}, "PRIMEIRA.txt");
    m_ui.progressShow();
    EXPECT_THROW(geraArquivosRoteirizacao(*m_console), SilentCancel);

    EXPECT_EQ(states(), (Lines{"7001|L|E|PRIMEIRA.txt", "7002|L|E|PRIMEIRA.txt"}));
    EXPECT_TRUE(test::folderFiles(folder()).empty());
    EXPECT_EQ(test::messageLines(m_ui),
              (Lines{kAsk, std::string("warning: ") + msg::kTodosJaEnviados + "7001, 7002."}));
    EXPECT_FALSE(m_ui.progressVisible());
}

// The server goes away while the states are written (the backend ends itself at the second
// row, as an administrator's kill would end it).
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
    EXPECT_THROW(geraArquivosRoteirizacao(*m_console), DatabaseError);

    EXPECT_TRUE(states().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    const Lines shown = test::messageLines(m_ui);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], kAsk);
    EXPECT_EQ(shown[1], std::string("error: ") + msg::kEstadosNaoGravados + msg::kArquivoApagado +
                            file + ".");
}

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
