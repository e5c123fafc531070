// How long a large PathFind export takes next to the database's own time for the same
// statements, and how often the progress bar is moved while it runs.

#include "export/core/remittance_writers.h"
#include "export/core/statements.h"
#include "tests/export/export_fixture.h"

#include <chrono>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace zenta {
namespace {

// Counts what a window would have to draw.
class CountingUi : public ScriptedUi {
public:
    void progressPosition(int position) override {
        ++m_positions;
        ScriptedUi::progressPosition(position);
    }
    int positions() const { return m_positions; }

private:
    int m_positions = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(ExportBenchmark, FiveThousandOrdersOfFiveItems) {
    constexpr int kOrders = 5000;
    test::HostDatabase database;
    test::TempDir dir;
    test::loadExportFixture(database, dir.path());
    test::addBulkOrders(database, kOrders);
    test::stageOrders(database.db(), [] {
        std::vector<long long> orders;
        for (long long n = 1; n <= kOrders; ++n)
            orders.push_back(100000 + n);
        return orders;
    }());
    Database& db = database.db();

    // The database alone: the same statements, every row fetched; the second pass is timed, so
    // that both measurements find the data in the server's cache.
    const Params company = {{"CODIGO_EMPRESA", Value(7.0)}};
    Result orders;
    double databaseSeconds = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        db.query(sql::qryRemessaCliente(), company);
        db.query(sql::qryRemessaProduto(), company);
        orders = db.query(sql::qryRemessaPedido(), company);
        db.query(sql::qryRemessaItensPedidos(), company);
        databaseSeconds = secondsSince(start);
    }
    ASSERT_EQ(orders.rowCount(), kOrders);

    CountingUi ui;
    SystemClock clock(db);
    ExportEnvironment env{db, ui, RegionalSettings{}, clock};
    Statement clientes{sql::qryRemessaCliente(), {}};
    Statement produtos{sql::qryRemessaProduto(), {}};
    Statement pedidos{sql::qryRemessaPedido(), {}};
    Statement itens{sql::qryRemessaItensPedidos(), {}};
    const std::string folder = (dir.path() / "bench").string();
    const auto start = std::chrono::steady_clock::now();
    escreveRemessaClientes(env, folder, 7, clientes);
    escreveRemessaProdutos(env, folder, 7, ModoProdutos::Exportacao, produtos);
    const auto file = escreveRemessaPedidos(env, folder, 7, pedidos, itens);
    const double exportSeconds = secondsSince(start);

    const auto lines = test::fileLines(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kOrders));
    EXPECT_EQ(lines[0].size(), 118u + 5 * 68u);
    // Every record lets the window breathe; the bar moves at a human rate only.
    EXPECT_GE(ui.eventsProcessed(), kOrders);
    EXPECT_LT(ui.positions(), 1000);

    const std::string report = fmt::format(
        "PathFind export of {} orders of 5 items: {:.2f} s; the database alone on the same "
        "statements: {:.2f} s ({:.0f}%); progress bar moved {} times",
        kOrders, exportSeconds, databaseSeconds, 100 * databaseSeconds / exportSeconds,
        ui.positions());
    std::cout << report << '\n';
    RecordProperty("report", report);
}

} // namespace
} // namespace zenta
