// zenta-console-benchmark: fills a host database with about a million orders and five million
// items, then times "&Localizar" of each console list over a 30-day period next to the
// server's own execution time of the same statement (EXPLAIN ANALYZE), and prints the plans.
//
//   zenta-console-benchmark --db CONNINFO [--orders N] [--skip-fill] [--runs N]
//
// The database must hold the host schema (hostdb/schema.sql) and nothing else when filling.

#include "console/bench/list_fill.h"
#include "console/core/routing_console.h"
#include "host/core/scripted_ui.h"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <iostream>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zenta;
using Stopwatch = std::chrono::steady_clock;

// Owns the libpq handle, so PQfinish runs both when the try block in main ends and when an
// exception leaves it. The deleter is a function pointer, which is why even the empty holder has
// to name it.
struct Connection {
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn{nullptr, &PQfinish};
};

// PQexec runs a string of several statements as one implicit transaction: the first error stops
// it, undoes the earlier statements and becomes the result. A null result reads as
// PGRES_FATAL_ERROR, so it throws as well.
void exec(PGconn* conn, const std::string& sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql.c_str()), &PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(conn));
}

double milliseconds(Stopwatch::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    std::string conninfo;
    long orders = 1000000;
    bool fill = true;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option with a value matches only when another argument follows, so a trailing --db
        // ends in the usage text and exit code 2. A --runs value that atoi reads as 0 becomes 1,
        // which keeps the list of times below from being empty.
        if (a == "--db" && i + 1 < argc)
            conninfo = argv[++i];
        else if (a == "--orders" && i + 1 < argc)
            orders = std::stol(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--skip-fill")
            fill = false;
        else {
            std::cerr << "usage: zenta-console-benchmark --db CONNINFO [--orders N] "
                         "[--skip-fill] [--runs N]\n";
            return 2;
        }
    }
    try {
        Connection c;
        c.conn.reset(PQconnectdb(conninfo.c_str()));
        if (PQstatus(c.conn.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(c.conn.get()));
        if (fill) {
            const auto start = Stopwatch::now();
            std::cout << "filling " << orders << " orders and " << orders * 5 << " items...\n"
                      << std::flush;
            exec(c.conn.get(), listBenchmarkFill(orders));
            // Needs a call of its own, because VACUUM cannot run inside the transaction that a
            // multi-statement string forms. The ANALYZE half gives the planner statistics on the
            // new rows; without them the plans printed below would rest on default estimates.
            exec(c.conn.get(), "VACUUM ANALYZE");
            std::cout << fmt::format("filled in {:.1f} s\n",
                                     milliseconds(Stopwatch::now() - start) / 1000);
        }

        Database db;
        db.adopt(c.conn.get());
        ScriptedUi ui;
        const Settings settings;
        HostServices services(db, settings, ui);
        RoutingConsole console(services.services());
        console.openEmpresas();
        console.selectCompany(1);
        console.openParametros();
        console.setPeriod(DateTime::fromParts(2024, 3, 1), DateTime::fromParts(2024, 3, 31));
        // Repeats the company and period given to the console above, so change them together.
        // After a default fill, company 1 has 500,000 orders over 750 days, and the 31 days of
        // March hold about 20,700.
        std::cout << "orders of company 1 issued in the period: "
                  << db.scalar("SELECT count(*) FROM zenta_ven.pedido WHERE codigo_empresa = 1 "
                               "AND data_emissao BETWEEN '2024-03-01' AND '2024-03-31'")
                         .toInt()
                  << "\n\n";

        for (OrderPage page : kOrderPages) {
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                const auto start = Stopwatch::now();
                console.openList(page);
                times.push_back(milliseconds(Stopwatch::now() - start));
            }
            // After sorting, index size / 2 is the median: the second of 3 runs, or the upper of
            // the two middle ones when the number is even.
            std::sort(times.begin(), times.end());
            const Params params = {{"CODIGO_EMPRESA", 1.0},
                                   {"DATA_INICIAL", console.dataInicial()},
                                   {"DATA_FINAL", console.dataFinal()}};
            // EXPLAIN ANALYZE really executes the statement, so it comes after the timed runs. It
            // returns one text row per plan line, and the last one, with the execution time, is
            // reused in the summary.
            const Result plan =
                db.query("EXPLAIN (ANALYZE, BUFFERS) " + listStatement(page), params);
            std::string planText;
            bool wholeTable = false;
            for (int r = 0; r < plan.rowCount(); ++r) {
                const std::string line = plan.value(r, 0).toString();
                planText += line + "\n";
                // The space after each name keeps "pedido" from matching "pedido_integracao".
                // Parallel scans are caught too, since their plan lines contain the same words.
                for (const char* big : {"Seq Scan on pedido ", "Seq Scan on item_pedido ",
                                        "Seq Scan on pedido_integracao ", "Seq Scan on cliente "})
                    wholeTable |= line.find(big) != std::string::npos;
            }
            std::cout << fmt::format("== {} ({} rows): Localizar median {:.1f} ms (best {:.1f} "
                                     "ms, {} runs); {}\n",
                                     listName(page), console.list(page).rows().rowCount(),
                                     times[times.size() / 2], times.front(), runs,
                                     plan.value(plan.rowCount() - 1, 0).toString());
            if (wholeTable)
                std::cout << "WARNING: the plan scans a whole large table\n";
            std::cout << planText << '\n';
        }
        // Done while c still holds the open connection that db was given.
        db.release();
    } catch (const std::exception& e) {
        std::cerr << "zenta-console-benchmark: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
