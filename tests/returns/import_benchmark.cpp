// How the two file imports scale: a 10,000-stop Roadnet file and a 10,000-stop PathFind file of
// 500 routes, timed, with the process's peak memory and the statements the run sent to the
// database (counted from the connection's protocol trace).

#include "returns/core/pathfind_import.h"
#include "returns/core/roadnet_import.h"
#include "tests/returns/returns_fixture.h"
#include "tests/support/protocol_trace.h"

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace zenta::returns {
namespace {

// Both files and the expected counts are derived from these numbers: 500 routes of 20 stops make
// 10,000 stops.
constexpr int kRoutes = 500;
constexpr int kStopsPerRoute = 20;
// The orders run from 100001 to 110000, one for each stop.
constexpr int kFirstOrder = 100001;

// Reads the highest resident memory the process has reached, which Linux reports in kilobytes. The
// value cannot fall, so a second benchmark in the same process shows growth only beyond the peak
// of the first.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Creates the orders that the generated files refer to, then times one import per test and checks
// that every stop really was imported before it reports figures.
class ImportBenchmark : public test::ReturnsFixture {
protected:
    ImportBenchmark() {
        // generate_series includes its upper bound, hence the minus one: 100001 + 10000 - 1 =
        // 110000.
        m_host.run("INSERT INTO zenta_ven.pedido (sequencial_pedido, codigo_empresa, "
                   "codigo_cliente, situacao) SELECT n, 1, 10, 'L' FROM generate_series(" +
                   std::to_string(kFirstOrder) + ", " +
                   std::to_string(kFirstOrder + kRoutes * kStopsPerRoute - 1) + ") n");
        // As on a working host, the planner knows the orders table.
        m_host.run("ANALYZE zenta_ven.pedido");
    }

    // Runs one import with the trace and the clock around it. The trace is opened before the clock
    // starts and stopped after the time is taken, so its own work stays out of the measured time.
    void measure(const char* name, const std::function<double()>& import) {
        const long before = peakKilobytes();
        test::ProtocolTrace trace(m_host.hostConnection(), m_dir / "trace.txt");
        const auto start = std::chrono::steady_clock::now();
        const double result = import();
        const auto elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        const test::ProtocolCounts counts = trace.stop();
        // A failed assertion leaves this method at once, so no figures are printed for a run that
        // was refused.
        ASSERT_GT(result, 0) << ::testing::PrintToString(messageTexts());
        EXPECT_EQ(count("zenta_ven.romaneio"), kRoutes);
        EXPECT_EQ(count("zenta_ven.pedido where sequencial_romaneio is not null"),
                  kRoutes * kStopsPerRoute);
        // Statements per stop show whether the import writes in groups: 5,000 statements would
        // print as 0.5, while one statement per stop would give at least 1.
        std::printf("%s: %d stops in %.2f s (%.0f stops/s), peak memory %ld KiB (+%ld KiB), "
                    "%ld statements and %ld plain commands sent (%.1f statements per stop)\n",
                    name, kRoutes * kStopsPerRoute, elapsed.count(),
                    kRoutes * kStopsPerRoute / elapsed.count(), peakKilobytes(),
                    peakKilobytes() - before, counts.statements, counts.commands,
                    static_cast<double>(counts.statements) / (kRoutes * kStopsPerRoute));
        // The properties put the same figures into the test report, where a tool can read them
        // without parsing the printed line.
        RecordProperty("seconds", std::to_string(elapsed.count()));
        RecordProperty("peak_kib", std::to_string(peakKilobytes()));
        RecordProperty("statements", std::to_string(counts.statements));
        RecordProperty("plain_commands", std::to_string(counts.commands));
    }
};

// The first line is ABC1234;10,5;1;2024-03-01;100001;1 and the last is
// DEF5678;509,5;20;2024-03-01;110000;500. The distance has a decimal comma.
TEST_F(ImportBenchmark, RoadnetTenThousandStops) {
    std::vector<std::string> lines;
    for (int r = 0; r < kRoutes; ++r)
        for (int s = 0; s < kStopsPerRoute; ++s)
            lines.push_back(std::string(r % 2 ? "DEF5678" : "ABC1234") + ";" +
                            std::to_string(10 + r) + ",5;" + std::to_string(s + 1) +
                            ";2024-03-01;" + std::to_string(kFirstOrder + r * kStopsPerRoute + s) +
                            ";" + std::to_string(r + 1));
    const auto file = writeFile("roadnet_10000.txt", lines);
    measure("Roadnet", [&] {
        RoadnetImporter importer(db(), m_ui, m_services.clock(), parameters(1));
        return importer.processaRetorno(file, 1);
    });
}

TEST_F(ImportBenchmark, PathFindTenThousandStopsInFiveHundredRoutes) {
    std::vector<std::string> lines;
    // Each route takes a header, a polyline of 400 characters and 20 stops, so the file has 11,000
    // lines. Every fifth route has a toll, which makes 100 of them.
    for (int r = 0; r < kRoutes; ++r) {
        const std::string plate = r % 2 ? "DEF 5678" : "ABC-1234";
        lines.push_back(test::pathFindHeader(plate, std::to_string(kStopsPerRoute),
                                             std::to_string(100 + r), r % 5 ? "0" : "12.5"));
        lines.push_back(test::pathFindPolyline(plate, std::string(400, 'p')));
        for (int s = 0; s < kStopsPerRoute; ++s)
            lines.push_back(
                test::pathFindStop(plate, std::to_string(s + 1), "10",
                                   std::to_string(kFirstOrder + r * kStopsPerRoute + s)));
    }
    const auto file = writeFile("pathfind_10000.txt", lines);
    measure("PathFind", [&] {
        ReturnParameters withToll = parameters(1);
        // Without a toll expense type the tolls would create no expenses, and that part of the
        // import would not be measured.
        withToll.idTipoDespesaPedagio = 9;
        PathFindImporter importer(db(), m_ui, m_services.clock(), withToll);
        return importer.processaRetorno(file, 1);
    });
}

} // namespace
} // namespace zenta::returns
