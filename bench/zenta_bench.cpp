// zenta-bench OPERATION SIZE: runs one operation of the plug-in on a fresh host database of the
// given size and prints one line: the time it took, the floor measured in the same run (what
// the same work needs at the least), their ratio, the statements sent per unit and the
// process's peak memory. scripts/bench runs it for every operation at two sizes, one process
// each, so that the peak memory is the operation's own.
//
//   import N           PathFind return of N stops in routes of 50 (a toll on every fifth)
//   pathfind-export N  N ticked orders of five items, PathFind layout
//   generic-export N   N ticked orders, generic layout
//   visilog-export N   N ticked orders of 1,000 customers, Visilog workbooks
//   list N             the pending list of a database of N orders (five items each)
//   cli-list N         the same list printed by "zenta-routing list pending", a process of its
//                      own, start-up included
//   health N           the "Integrações" window's opening reads on an integration log of N
//                      rows, and "zenta-routing health" on it, start-up included
//   ravex-send N       "Enviar" of N orders of the Ravex company through the monitoring form,
//                      "zenta-routing export" against an in-process Ravex stand-in
//   ravex-vehicles N   "zenta-routing initial-load vehicles" of N vehicles, the same way
//   ravex-routes N     "zenta-routing import-return" of N orders in routes of ten, the same way
//
// Floors: round trips are the statements and commands the operation sent, each costing one
// prepared round trip as timed here (statements that go out together share theirs, so this
// one stops being a floor once they do: see the waits); "set-based" writes the same rows with a
// few statements;
// the exports' floor is the server's time of their reading statements and of their statement
// writing the states, the statements and commands they sent × one round trip and the writing of
// their file bytes (Visilog's: the workbook writer's own time for the same cells, and its
// customers' states read and written, one statement each);
// the lists' is the server's own execution of the same statement (for a command-line program,
// in a new session, as its own is); the platform operations' is
// the requests × one kept-alive HTTP round trip + the stand-in's own time + the ids stored × one
// commit's flush + the statements and commands × one round trip, each measured in the same run.

#include "console/bench/list_fill.h"
#include "console/core/routing_console.h"
#include "export/core/export_run.h"
#include "export/core/statements.h"
#include "export/core/visilog_workbook.h"
#include "host/core/curl_http.h"
#include "host/core/helpers.h"
#include "host/core/session.h"
#include "host/workbook/model.h"
#include "monitoring/core/integration_health.h"
#include "returns/core/pathfind_import.h"
#include "tests/export/export_fixture.h"
#include "tests/returns/returns_fixture.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/protocol_trace.h"
#include "tests/support/test_services.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zenta {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakMebibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// One prepared round trip, the mean of many after a warm-up.
double roundTripSeconds(Database& db) {
    for (int i = 0; i < 200; ++i)
        db.scalar("SELECT 1");
    constexpr int kTrips = 2000;
    const auto start = Clock::now();
    for (int i = 0; i < kTrips; ++i)
        db.scalar("SELECT 1");
    return secondsSince(start) / kTrips;
}

// The server's own time for a statement, without the cost of timing every plan node: its
// execution, and with `planning` its planning too.
double serverSeconds(Database& db, const std::string& statement, const Params& params,
                     bool planning = false) {
    const Result plan = db.query("EXPLAIN (ANALYZE, TIMING OFF, SUMMARY ON) " + statement, params);
    double milliseconds = 0;
    bool executed = false;
    for (int r = 0; r < plan.rowCount(); ++r) {
        const std::string line = plan.value(r, 0).toString();
        for (const std::string_view label : {"Planning Time: ", "Execution Time: "}) {
            const auto at = line.find(label);
            if (at == std::string::npos || (!planning && label.front() == 'P'))
                continue;
            milliseconds += std::stod(line.substr(at + label.size()));
            executed |= label.front() == 'E';
        }
    }
    if (!executed)
        throw std::runtime_error("no execution time in the plan");
    return milliseconds / 1000;
}

// Writes as many bytes as the folder's files hold, the way the writers do (buffered, no sync).
double fileBytesSeconds(const std::filesystem::path& folder, const std::filesystem::path& scratch) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += entry.file_size();
    const std::string line(400, 'x');
    const auto start = Clock::now();
    {
        std::ofstream out(scratch, std::ios::binary);
        for (std::uintmax_t written = 0; written < bytes; written += line.size())
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    const double seconds = secondsSince(start);
    std::filesystem::remove(scratch);
    return seconds;
}

// Processor time of this process and of the server process behind a connection (to the
// nanosecond, from the scheduler), so that the work an operation costs shows apart from the
// time it waits on a busy machine.
double processSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    in >> nanoseconds;
    return nanoseconds / 1e9;
}

struct Cpu {
    double client = 0;
    double server = 0;
};

// A command-line program's statements run in a session of its own, opened for the run: its
// server process has nothing cached and no memory of its own yet, and a first run of a large
// SELECT there costs the server a good deal more than a rerun in an old session. Its floor is
// therefore the server's time for the same statements in a new session, as the host opens it.
struct ServerRun {
    double seconds = 0;
    double cpu = 0; // the session's processor time, from its start
};
ServerRun newSessionServerRun(const test::HostDatabase& database,
                              const std::vector<std::pair<std::string, Params>>& statements) {
    const test::HostDatabase::Session connection = database.newSession();
    Database session;
    session.adopt(connection.get());
    ServerRun run;
    for (const auto& [statement, params] : statements)
        run.seconds += serverSeconds(session, statement, params, true);
    run.cpu = processSeconds(PQbackendPID(connection.get()));
    session.release();
    return run;
}

// Times one operation on a connection: wall time, processor time of both ends, and what was
// sent (from the protocol trace, when given a file for it). The trace writes out every message,
// rows included, so a long result costs the client noticeably more while it is on.
class Timing {
public:
    Timing(pg_conn* connection, const std::filesystem::path* traceFile)
        : m_pid(PQbackendPID(connection)), m_cpu{processSeconds(getpid()), processSeconds(m_pid)} {
        if (traceFile)
            m_trace.emplace(connection, *traceFile);
        m_start = Clock::now();
    }
    void stop() {
        m_seconds = secondsSince(m_start);
        m_cpu = {processSeconds(getpid()) - m_cpu.client, processSeconds(m_pid) - m_cpu.server};
        if (m_trace)
            m_counts = m_trace->stop();
    }
    double seconds() const { return m_seconds; }
    Cpu cpu() const { return m_cpu; }
    const test::ProtocolCounts& counts() const { return m_counts; }

private:
    int m_pid;
    Cpu m_cpu;
    std::optional<test::ProtocolTrace> m_trace;
    Clock::time_point m_start;
    double m_seconds = 0;
    test::ProtocolCounts m_counts;
};

struct Measure {
    std::string operation;
    long size;
    const char* unit;
    double seconds;
    // One prepared round trip, when the statements sent × it is a floor of the operation.
    double roundTrip = 0;
    std::vector<std::pair<std::string, double>> floors; // kind, seconds
    // The processor time of both ends beside the server's own for the same work, when known:
    // a ratio that a busy machine does not blur.
    std::optional<double> serverCpuFloor;
    test::ProtocolCounts counts; // what was sent
    long units;                  // what the counts are given per
    Cpu cpu;
    // The statements' round trips go into the first floor instead of one of their own.
    bool tripsInFirstFloor = false;
    // An operation run as a program of its own: what it sent and its server's processor time
    // are not seen from here; its own processor time and peak memory are.
    bool ownProcess = false;
    std::optional<double> cpuRatio{}; // when not taken from this run's own processor time
    long peakMebibytes = 0;
    std::string note{}; // printed at the end of the line
};

void print(const Measure& m) {
    std::string floors;
    auto addFloor = [&](std::string_view kind, double seconds) {
        floors += fmt::format("  floor {:7.2f} s {:<11} ratio {:5.2f}", seconds, kind,
                              m.seconds / seconds);
    };
    const double trips = static_cast<double>(m.counts.roundTrips()) * m.roundTrip;
    if (m.roundTrip > 0 && !m.tripsInFirstFloor)
        addFloor("round trips", trips);
    for (std::size_t n = 0; n < m.floors.size(); ++n)
        addFloor(m.floors[n].first,
                 m.floors[n].second + (n == 0 && m.tripsInFirstFloor ? trips : 0));
    if (m.serverCpuFloor)
        floors +=
            fmt::format("  cpu ratio {:5.2f}",
                        m.cpuRatio.value_or((m.cpu.client + m.cpu.server) / *m.serverCpuFloor));
    const auto perUnit = [&](long n) { return static_cast<double>(n) / m.units; };
    if (m.ownProcess) {
        std::cout << fmt::format("{:<16} {:>8} {:<6} {:7.2f} s{}  cpu {:.2f}+{:.2f} s  peak {} "
                                 "MiB  {}\n",
                                 m.operation, m.size, m.unit, m.seconds, floors, m.cpu.client,
                                 m.cpu.server, m.peakMebibytes, m.note);
        return;
    }
    std::cout << fmt::format(
        "{:<16} {:>8} {:<6} {:7.2f} s{}  {:6.2f} statements {:6.2f} waits/{}  cpu {:.2f}+{:.2f} s"
        "  peak {} MiB\n",
        m.operation, m.size, m.unit, m.seconds, floors, perUnit(m.counts.roundTrips()),
        perUnit(m.counts.waits()), m.unit, m.cpu.client, m.cpu.server, peakMebibytes());
}

// --- PathFind return import --------------------------------------------------------------

constexpr int kStopsPerRoute = 50;
constexpr long kFirstOrder = 100001;
constexpr long kFirstCustomer = 100001;
constexpr long kFirstPlace = 1001;

// An operation that writes runs twice, each time on a database of its own: once traced, to
// count what it sends, and once timed, untraced (the trace writes out every message).
enum class Pass { Count, Time };

struct ImportDatabase : test::ReturnsFixture {
    void TestBody() override {}
    Measure run(long stops, Pass pass);
};

// The coordinates of stop `n` (0-based, in file order): each stop gives its own, so that a
// customer or place met again later ends with those of its last stop.
std::string stopLatitude(long n) { return fmt::format("-19.{:04}", n % 10000); }
std::string stopLongitude(long n) { return fmt::format("-43.{:04}", n * 7 % 10000); }

Measure ImportDatabase::run(long stops, Pass pass) {
    const long routes = stops / kStopsPerRoute;
    stops = routes * kStopsPerRoute;
    // A day's routes as a distributor's: 18 stops in 100 go to a customer of their own, the
    // rest to customers met again in later routes; one order in ten is delivered at a place of
    // its customer's, whose coordinates the stop updates instead of the customer's.
    const long customers = std::max(1L, stops * 18 / 100);
    const long places = std::max(1L, customers / 10);
    m_host.run(fmt::format(
        R"SQL(
INSERT INTO zenta_fin.cliente (codigo_cliente, razao_social, latitude, longitude)
SELECT {customer} + c, 'CLIENTE ' || c, '-1.5', '-2.5' FROM generate_series(0, {customers} - 1) c;
INSERT INTO zenta_fin.local_entrega (sequencial_local_entrega, codigo_cliente, latitude, longitude)
SELECT {place} + l, {customer} + l, '-5.5', '-6.5' FROM generate_series(0, {places} - 1) l;
INSERT INTO zenta_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente,
                              sequencial_local_entrega, situacao)
SELECT {first} + n, 1, {customer} + n % {customers},
       CASE WHEN n % 10 = 0 THEN {place} + n / 10 % {places} END, 'L'
  FROM generate_series(0, {stops} - 1) n;
ANALYZE)SQL",
        fmt::arg("customer", kFirstCustomer), fmt::arg("customers", customers),
        fmt::arg("place", kFirstPlace), fmt::arg("places", places), fmt::arg("first", kFirstOrder),
        fmt::arg("stops", stops)));
    attachHostSession(db(), m_host.hostConnection());

    std::vector<std::string> lines;
    for (long r = 0; r < routes; ++r) {
        const std::string plate = r % 2 ? "DEF 5678" : "ABC-1234";
        lines.push_back(test::pathFindHeader(plate, std::to_string(kStopsPerRoute),
                                             std::to_string(100 + r), r % 5 ? "0" : "12.5"));
        lines.push_back(test::pathFindPolyline(plate, std::string(400, 'p')));
        for (long s = 0; s < kStopsPerRoute; ++s) {
            const long n = r * kStopsPerRoute + s;
            lines.push_back(test::pathFindStop(
                plate, std::to_string(s + 1), std::to_string(kFirstCustomer + n % customers),
                std::to_string(kFirstOrder + n), stopLatitude(n), stopLongitude(n)));
        }
    }
    const auto file = writeFile("pathfind.txt", lines);
    const double trip = pass == Pass::Time ? roundTripSeconds(db()) : 0;

    returns::ReturnParameters withToll = parameters(1);
    withToll.idTipoDespesaPedagio = 9;
    const auto traceFile = m_dir / "trace.txt";
    Timing timing(m_host.hostConnection(), pass == Pass::Count ? &traceFile : nullptr);
    returns::PathFindImporter importer(db(), m_ui, m_services.clock(), withToll);
    const double result = importer.processaRetorno(file, 1);
    timing.stop();
    if (result <= 0 || count("zenta_ven.pedido where sequencial_romaneio is not null") != stops)
        throw std::runtime_error("the import did not go through");
    if (pass == Pass::Count)
        return {"import", stops, "stop", 0, 0, {}, std::nullopt, timing.counts(), stops, {}};

    // The same rows written set-based, undone afterwards: the return with its stored file, the
    // manifests, links, orders, the final coordinates of each customer and place (those of its
    // last stop) and toll expenses, and the host's renumbering of each manifest's orders (run
    // on the server, one call per manifest).
    const std::string setBased = fmt::format(
        R"SQL(
BEGIN;
INSERT INTO zenta_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,
    data_importacao, nome_arquivo, situacao)
VALUES (nextval('zenta_ven.sq_retorno_roteirizador'), 1, localtimestamp(0), 'pathfind.txt', 'F');
CREATE TEMPORARY TABLE bench_rota ON COMMIT DROP AS
    SELECT r, nextval('zenta_ven.sq_romaneio') romaneio,
           CASE WHEN r % 2 = 1 THEN 'DEF 5678' ELSE 'ABC-1234' END placa,
           CASE WHEN r % 2 = 1 THEN 2 ELSE 1 END veiculo
      FROM generate_series(0, {routes} - 1) r;
INSERT INTO zenta_ven.romaneio
    (sequencial_romaneio, codigo_empresa, exportacao, tipo_transporte, expedido, liberado,
     valor_frete, local_expedicao, possui_romaneio_transbordo, codigo_modalidade_frete, frete,
     data, data_saida, km_final, km_inicial, vale, sobra, em_expedicao, impresso_faturamento,
     impresso_estoque, nao_possui_bo, nao_possui_cheque, pagar_descarga, pagar_entrega,
     despesa_adicional_frete, expedicao_palm, usuario_visto, codigo_veiculo, valor_pedagio,
     placa_veiculo, polyline_roteirizador)
SELECT romaneio, 1, 0, NULL, 0, 1, 0, 'L', 0, '0', NULL, localtimestamp(0), localtimestamp(0),
       100 + r, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, upper(user), veiculo,
       CASE WHEN r % 5 = 0 THEN 12.5 ELSE 0 END, NULL, repeat('p', 400)
  FROM bench_rota;
INSERT INTO zenta.clausula_in (chave, numero) SELECT 2, romaneio FROM bench_rota;
INSERT INTO zenta_ven.retorno_roteirizador_pedido
    (id_retorno_roteirizador_pedido, id_retorno_roteirizador, codigo_empresa, placa,
     ordem_carregamento, sequencial_pedido)
SELECT nextval('zenta_ven.sq_retorno_roteirizador_pedido'),
       currval('zenta_ven.sq_retorno_roteirizador'), 1, placa, s + 1,
       {first} + r * {per} + s
  FROM bench_rota, generate_series(0, {per} - 1) s;
INSERT INTO zenta.clausula_in (chave, numero)
SELECT 3, {first} + r * {per} + s FROM bench_rota, generate_series(0, {per} - 1) s;
UPDATE zenta_ven.pedido p
   SET sequencial_romaneio = b.romaneio, usuario_inclusao_romaneio = upper(user),
       data_inclusao_romaneio = localtimestamp(0)
  FROM bench_rota b
 WHERE p.sequencial_pedido BETWEEN {first} + b.r * {per} AND {first} + b.r * {per} + {per} - 1;
CREATE TEMPORARY TABLE bench_parada ON COMMIT DROP AS
    SELECT n, {customer} + n % {customers} cliente,
           CASE WHEN n % 10 = 0 THEN {place} + n / 10 % {places} END local_entrega,
           '-19.' || lpad((n % 10000)::text, 4, '0') latitude,
           '-43.' || lpad((n * 7 % 10000)::text, 4, '0') longitude
      FROM generate_series(0, {routes} * {per} - 1) n;
UPDATE zenta_fin.cliente c SET latitude = s.latitude, longitude = s.longitude
  FROM (SELECT DISTINCT ON (cliente) * FROM bench_parada WHERE local_entrega IS NULL
         ORDER BY cliente, n DESC) s
 WHERE c.codigo_cliente = s.cliente;
UPDATE zenta_fin.local_entrega l SET latitude = s.latitude, longitude = s.longitude
  FROM (SELECT DISTINCT ON (local_entrega) * FROM bench_parada WHERE local_entrega IS NOT NULL
         ORDER BY local_entrega, n DESC) s
 WHERE l.sequencial_local_entrega = s.local_entrega;
INSERT INTO zenta_fro.lancamento_despesa
    (sequencial_controle, codigo_equipamento, codigo_proprietario, data_viagem,
     data_final_viagem, quantidade_entrega, km_inicial, km_final, sequencial_romaneio,
     id_categoria_viagem)
SELECT nextval('zenta_fro.sq_lancamento_despesa'), veiculo, NULL, localtimestamp(0)::date,
       localtimestamp(0)::date, {per}, 0, 100 + r, romaneio, 4
  FROM bench_rota WHERE r % 5 = 0;
INSERT INTO zenta_fro.item_lancamento_despesa
    (sequencial_item_lancamento, sequencial_controle, sequencial_tipo_despesa, data_ocorrencia,
     valor_despesa, origem, situacao_aprovacao, data_criacao, usuario_criacao)
SELECT nextval('zenta_fro.sq_item_lancamento_despesa'), d.sequencial_controle, 9,
       localtimestamp(0)::date, 12.5, 'A', 'A', localtimestamp(0), upper(user)
  FROM zenta_fro.lancamento_despesa d JOIN bench_rota b ON b.romaneio = d.sequencial_romaneio;
UPDATE zenta_ven.retorno_roteirizador SET arquivo = convert_to(repeat('x', {bytes}), 'UTF8')
 WHERE id_retorno_roteirizador = currval('zenta_ven.sq_retorno_roteirizador');
DO $$
DECLARE manifesto record;
BEGIN
    FOR manifesto IN SELECT romaneio FROM bench_rota ORDER BY r LOOP
        CALL pkg_romaneio.ajusta_sequencia_pedidos(manifesto.romaneio);
    END LOOP;
END $$;
ROLLBACK;
)SQL",
        fmt::arg("routes", routes), fmt::arg("first", kFirstOrder), fmt::arg("per", kStopsPerRoute),
        fmt::arg("customer", kFirstCustomer), fmt::arg("customers", customers),
        fmt::arg("place", kFirstPlace), fmt::arg("places", places),
        fmt::arg("bytes", std::filesystem::file_size(file)));
    Timing setTiming(m_host.hostConnection(), nullptr);
    m_host.run(setBased);
    setTiming.stop();
    const double setSeconds = setTiming.seconds();

    return {"import",
            stops,
            "stop",
            timing.seconds(),
            trip,
            {{"set-based", setSeconds}},
            setTiming.cpu().server,
            timing.counts(),
            stops,
            timing.cpu()};
}

// --- Exports -------------------------------------------------------------------------------

// The server's time of a statement on `table` emptied, as the run found it; undone afterwards.
double serverSecondsWithout(Database& db, const std::string& table, const std::string& statement,
                            const Params& params) {
    db.begin();
    db.execute("DELETE FROM " + table);
    const double seconds = serverSeconds(db, statement, params);
    db.rollback();
    return seconds;
}

// The values of one column of `rows`, in row order.
std::vector<Value> columnArray(const Result& rows, const char* column) {
    std::vector<Value> values;
    for (int r = 0; r < rows.rowCount(); ++r)
        values.push_back(rows.value(r, column));
    return values;
}

// The server's time of writing the run's states as the run writes them (one statement), on the
// table without them.
double stateWriteSeconds(Database& db) {
    const Result rows = db.query("SELECT sequencial_pedido, situacao_pedido, situacao_integracao,"
                                 " nome_arquivo FROM zenta_ven.pedido_integracao"
                                 " ORDER BY id_pedido_integracao");
    return serverSecondsWithout(
        db, "zenta_ven.pedido_integracao", sql::kGravaPedidosIntegracao,
        {{"SEQUENCIA", Value("zenta_ven.sq_pedido_integracao")},
         {"PEDIDOS", arrayOf(columnArray(rows, "sequencial_pedido"))},
         {"SITUACOES_PEDIDO", arrayOf(columnArray(rows, "situacao_pedido"))},
         {"SITUACOES_INTEGRACAO", arrayOf(columnArray(rows, "situacao_integracao"))},
         {"NOME_ARQUIVO", rows.value(0, "nome_arquivo")}});
}

// The server's time of writing the run's customer states as the run writes them (one
// statement), on the table without them.
double customerStateWriteSeconds(Database& db) {
    const Result rows = db.query("SELECT codigo_cliente, situacao_integracao, nome_arquivo"
                                 "  FROM zenta_ven.cliente_integracao"
                                 " ORDER BY id_cliente_integracao");
    return serverSecondsWithout(
        db, "zenta_ven.cliente_integracao", sql::kGravaClientesIntegracao,
        {{"SEQUENCIA", Value("zenta_ven.sq_cliente_integracao")},
         {"CLIENTES", arrayOf(columnArray(rows, "codigo_cliente"))},
         {"SITUACOES_INTEGRACAO", arrayOf(columnArray(rows, "situacao_integracao"))},
         {"NOME_ARQUIVO", rows.value(0, "nome_arquivo")}});
}

// The server's time of reading the states of the run's customers in one statement, on the
// table as the run found it (without them).
double customerStateReadSeconds(Database& db, const std::vector<Value>& customers) {
    return serverSecondsWithout(db, "zenta_ven.cliente_integracao",
                                sql::kVerificaClientesIntegrados,
                                {{"CLIENTES", arrayOf(customers)}});
}

// A pending-list row with what the Visilog workbooks read.
void addVisilogRow(RowSet& rows, long long order, long long customer) {
    test::FakeConsole::addOrderRow(
        rows, {{"SEQUENCIAL_PEDIDO", Value(static_cast<double>(order))},
               {"CODIGO_CLIENTE", Value(static_cast<double>(customer))},
               {"SITUACAO", Value("L")},
               {"NOME_FANTAZIA", Value(fmt::format("FANTASIA {}", customer))},
               {"RAZAO_SOCIAL", Value(fmt::format("CLIENTE {} LTDA", customer))},
               {"DATA_ENTREGA", Value(DateTime::fromParts(2024, 3, 15))},
               {"TOTAL_PESO", Value(12.5)},
               {"TOTAL_QTDE", Value(3.0)},
               {"VALOR_TOTAL", Value(99.9)},
               {"TEMPO_SERVICO", Value(20.0)},
               {"ENDERECO", Value(fmt::format("RUA {}", customer))},
               {"NUMERO", Value("100")},
               {"BAIRRO", Value("CENTRO")},
               {"CIDADE", Value("BELO HORIZONTE")},
               {"UF", Value("MG")},
               {"CEP", Value("30000000")},
               {"SEQUENCIAL_REGIAO_VENDA", Value(2.0)},
               {"NOME", Value("REGIAO METROPOLITANA")}});
}

// A workbook the export writes as it always does, kept once the export is done with it, so that
// the same cells can be saved again for the floor.
class KeptWorkbook final : public workbook::Workbook {
public:
    explicit KeptWorkbook(std::shared_ptr<workbook::detail::WorkbookModel> model)
        : m_model(std::move(model)) {}
    workbook::Format format() const override { return m_model->format(); }
    workbook::Worksheet& addWorksheet(std::string_view name) override {
        return m_model->addWorksheet(name);
    }
    void save(const std::filesystem::path& path) const override { m_model->save(path); }

private:
    std::shared_ptr<workbook::detail::WorkbookModel> m_model;
};

// The workbook writer's own time for the same cells: each kept workbook saved again.
double
workbookSaveSeconds(const std::vector<std::shared_ptr<workbook::detail::WorkbookModel>>& books,
                    const std::filesystem::path& scratch) {
    const auto start = Clock::now();
    for (const auto& book : books)
        book->save(scratch);
    const double seconds = secondsSince(start);
    std::filesystem::remove(scratch);
    return seconds;
}

Measure exportRun(const char* operation, int layout, long orders, Pass pass) {
    test::HostDatabase database;
    test::TempDir dir;
    const auto folder = dir.path() / "remessa";
    std::filesystem::create_directories(folder);
    test::loadExportFixture(database, folder, layout);
    test::addBulkOrders(database, orders);
    Database& db = database.db();
    attachHostSession(db, database.hostConnection());
    const double trip = pass == Pass::Time ? roundTripSeconds(db) : 0;

    ScriptedUi ui;
    ui.setDefaultAnswer(true);
    test::FakeConsole console(db, ui, layout, folder.string());
    for (long n = 1; n <= orders; ++n) {
        if (layout == 2)
            addVisilogRow(console.pendentes(), 100000 + n, 10001 + n % 1000);
        else
            test::FakeConsole::addPendingRow(console.pendentes(), 100000 + n, 10001 + n % 1000);
    }
    std::vector<std::shared_ptr<workbook::detail::WorkbookModel>> books;
    const WorkbookFactory keep = [&]() -> std::unique_ptr<workbook::Workbook> {
        books.push_back(std::make_shared<workbook::detail::WorkbookModel>(workbook::Format::Xls));
        return std::make_unique<KeptWorkbook>(books.back());
    };
    const auto traceFile = dir.path() / "trace.txt";
    Timing timing(database.hostConnection(), pass == Pass::Count ? &traceFile : nullptr);
    geraArquivosRoteirizacao(console, keep);
    timing.stop();
    if (database.count("zenta_ven.pedido_integracao") != orders)
        throw std::runtime_error(std::string(operation) + " did not record every order");
    if (pass == Pass::Count)
        return {operation, orders, "order", 0, 0, {}, std::nullopt, timing.counts(), orders, {}};

    // The statements it sent (from the counting pass) add their round trips when printed.
    // A workbook's bytes cost what its writer takes to lay out the cells.
    double floor = (layout == 2 ? workbookSaveSeconds(books, dir.path() / "scratch.xls")
                                : fileBytesSeconds(folder, dir.path() / "scratch")) +
                   stateWriteSeconds(db);
    if (layout == 2) {
        std::vector<Value> customers;
        for (long c = 0; c < std::min(orders, 1000L); ++c)
            customers.push_back(Value(static_cast<double>(10001 + (c + 1) % 1000)));
        floor += customerStateReadSeconds(db, customers) + customerStateWriteSeconds(db);
    }
    if (layout == 3) {
        std::vector<long long> numbers;
        for (long n = 1; n <= orders; ++n)
            numbers.push_back(100000 + n);
        test::stageOrders(db, numbers);
        const Params company = {{"CODIGO_EMPRESA", Value(7.0)}};
        floor += serverSeconds(db, sql::qryRemessaCliente(), company) +
                 serverSeconds(db, sql::qryRemessaProduto(), company) +
                 serverSeconds(db, sql::qryRemessaPedido(), company) +
                 serverSeconds(db, sql::qryRemessaItensPedidos(), company);
    }
    Measure measure{
        operation,    orders,          "order", timing.seconds(), trip, {{"reads+trips", floor}},
        std::nullopt, timing.counts(), orders,  timing.cpu()};
    measure.tripsInFirstFloor = true;
    return measure;
}

// --- Pending list --------------------------------------------------------------------------

// The lists show a quarter's orders of company 1.
const DateTime kQuarterStart = DateTime::fromParts(2024, 1, 1);
const DateTime kQuarterEnd = DateTime::fromParts(2024, 3, 31);

// A database of `orders` orders for the lists, as a working host keeps it (vacuumed, analysed).
void fillListDatabase(test::HostDatabase& database, long orders) {
    database.run(listBenchmarkFill(orders));
    database.run("VACUUM ANALYZE");
}

// Something the plug-in opens, in this process: a first opening warms the cache for both
// measurements and counts what it sends; the timed openings go untraced (tracing the rows would
// cost more than reading them), each followed by the server's own time for the same SELECTs
// (`server`). The median opening.
Measure openingMeasure(test::HostDatabase& database, const char* operation, long size,
                       const char* unit, const std::function<void()>& open,
                       const std::function<double()>& server) {
    test::TempDir dir;
    const auto traceFile = dir.path() / "trace.txt";
    Timing counted(database.hostConnection(), &traceFile);
    open();
    counted.stop();
    constexpr int kRuns = 3;
    std::vector<double> times;
    std::vector<double> serverTimes;
    std::vector<Cpu> cpu;
    std::vector<double> serverCpu;
    for (int run = 0; run < kRuns; ++run) {
        Timing timing(database.hostConnection(), nullptr);
        open();
        timing.stop();
        times.push_back(timing.seconds());
        cpu.push_back(timing.cpu());
        Timing alone(database.hostConnection(), nullptr);
        serverTimes.push_back(server());
        alone.stop();
        serverCpu.push_back(alone.cpu().server);
    }
    std::sort(times.begin(), times.end());
    std::sort(serverTimes.begin(), serverTimes.end());
    std::sort(cpu.begin(), cpu.end(),
              [](const Cpu& a, const Cpu& b) { return a.client + a.server < b.client + b.server; });
    std::sort(serverCpu.begin(), serverCpu.end());
    return {operation,
            size,
            unit,
            times[kRuns / 2],
            0,
            {{"server", serverTimes[kRuns / 2]}},
            serverCpu[kRuns / 2],
            counted.counts(),
            1,
            cpu[kRuns / 2]};
}

Measure pendingList(long orders) {
    test::HostDatabase database;
    fillListDatabase(database, orders);
    Database& db = database.db();
    attachHostSession(db, database.hostConnection());
    ScriptedUi ui;
    test::TestServices services(db, ui);
    RoutingConsole console(services);
    console.openEmpresas();
    console.selectCompany(1);
    console.openParametros();
    console.setPeriod(kQuarterStart, kQuarterEnd);
    const Params params = {{"CODIGO_EMPRESA", 1.0},
                           {"DATA_INICIAL", console.dataInicial()},
                           {"DATA_FINAL", console.dataFinal()}};

    Measure measure = openingMeasure(
        database, "pending-list", orders, "list", [&] { console.openList(OrderPage::Pendentes); },
        [&] { return serverSeconds(db, listStatement(OrderPage::Pendentes), params); });
    const long shown = console.list(OrderPage::Pendentes).rows().rowCount();
    std::cout << fmt::format("(list of {} orders: {} shown)\n", orders, shown);
    return measure;
}

// --- Pending list from the command line -------------------------------------------------

struct ProgramRun {
    double seconds = 0;
    Cpu cpu; // the program's own, and its session's on the server
    long peakMebibytes = 0;
};

// The processor time of the server's sessions that have ended (the postmaster's children
// reaped), to the clock tick.
double endedSessionsSeconds(int postmaster) {
    std::ifstream in("/proc/" + std::to_string(postmaster) + "/stat");
    std::string text;
    std::getline(in, text);
    // Fields after the command's name (which ends at the last ')'): state is field 3, the
    // children's user and system times fields 16 and 17.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> values(std::istream_iterator<std::string>(fields), {});
    return (std::stod(values.at(13)) + std::stod(values.at(14))) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

int parentOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string state;
    int parent = 0;
    fields >> state >> parent;
    return parent;
}

// Runs the headless host with `args` on `database`, its standard output into
// `output`, and waits for it (ending with `expected`) and for its session on the server to end,
// watching from `watch` (by default the database's own connection; one to another database
// leaves the counters of this one to the program alone).
ProgramRun runRouting(test::HostDatabase& database, const std::vector<std::string>& args,
                      const std::filesystem::path& output, int expected = 0,
                      Database* watch = nullptr) {
    Database& db = watch ? *watch : database.db();
    const std::string name = PQdb(database.hostConnection());
    const double hostPid = PQbackendPID(database.hostConnection());
    const int postmaster = parentOf(PQbackendPID(database.hostConnection()));
    const double serverBefore = endedSessionsSeconds(postmaster);
    std::vector<std::string> words = {ZENTA_ROUTING_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ProgramRun run;
    run.seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected)
        throw std::runtime_error(
            fmt::format("zenta-routing {} ended with status {}", fmt::join(args, " "), status));
    run.cpu.client = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMebibytes = usage.ru_maxrss / 1024;
    // Its session's processor time counts once the server has reaped it.
    while (db.scalar("SELECT count(*) FROM pg_stat_activity"
                     " WHERE datname = :DATNAME AND pid <> :PID",
                     {{"DATNAME", Value(name)}, {"PID", Value(hostPid)}})
               .toInt() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    double server = endedSessionsSeconds(postmaster);
    for (int wait = 0; wait < 50; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double now = endedSessionsSeconds(postmaster);
        if (now == server && now > serverBefore)
            break;
        server = now;
    }
    run.cpu.server = server - serverBefore;
    return run;
}

// A command of the headless host as a script runs it: a first run warms the server's cache,
// then each timed run is followed by the server's own time for the command's SELECTs
// (`server`, which also gives that session's processor time) and by the same program's start-up
// alone ("info"). The median run, with the printed lines (less the header) in its note.
Measure programMeasure(test::HostDatabase& database, const char* operation, long size,
                       const char* unit, const std::vector<std::string>& options,
                       const std::vector<std::string>& command, int expected,
                       const std::function<ServerRun()>& server, const char* printedRows) {
    test::TempDir dir;
    auto with = [&](const std::vector<std::string>& words) {
        std::vector<std::string> args = options;
        args.insert(args.end(), words.begin(), words.end());
        return args;
    };
    const auto output = dir.path() / "output.txt";
    runRouting(database, with(command), output, expected);
    constexpr int kRuns = 3;
    std::vector<ProgramRun> runs;
    std::vector<double> serverTimes;
    std::vector<double> serverCpu;
    std::vector<double> startUp;
    for (int run = 0; run < kRuns; ++run) {
        runs.push_back(runRouting(database, with(command), output, expected));
        const ServerRun alone = server();
        serverTimes.push_back(alone.seconds);
        serverCpu.push_back(alone.cpu);
        startUp.push_back(runRouting(database, with({"info"}), dir.path() / "info.txt").seconds);
    }
    std::sort(runs.begin(), runs.end(),
              [](const ProgramRun& a, const ProgramRun& b) { return a.seconds < b.seconds; });
    std::vector<double> runCpu;
    for (const ProgramRun& run : runs)
        runCpu.push_back(run.cpu.client + run.cpu.server);
    for (auto* values : {&serverTimes, &serverCpu, &startUp, &runCpu})
        std::sort(values->begin(), values->end());
    std::ifstream printed(output);
    long lines = 0;
    for (std::string line; std::getline(printed, line);)
        ++lines;
    const ProgramRun& median = runs[kRuns / 2];
    Measure measure{operation,
                    size,
                    unit,
                    median.seconds,
                    0,
                    {{"server", serverTimes[kRuns / 2]}},
                    serverCpu[kRuns / 2],
                    {},
                    1,
                    median.cpu};
    measure.ownProcess = true;
    measure.cpuRatio = runCpu[kRuns / 2] / serverCpu[kRuns / 2];
    measure.peakMebibytes = median.peakMebibytes;
    measure.note = fmt::format("start-up (info) {:.2f} s  beyond it {:.2f} s  {} {} printed",
                               startUp[kRuns / 2], median.seconds - startUp[kRuns / 2],
                               std::max(0L, lines - 1), printedRows);
    return measure;
}

// "zenta-routing list pending" as a script runs it (process start, login, session rows, the
// console opened on the company, the list read and printed) beside the server's own planning
// and execution of the list's SELECT in a new session, as the program's own is.
Measure commandLineList(long orders) {
    test::HostDatabase database;
    fillListDatabase(database, orders);
    const std::vector<std::string> options = {"--db",      database.conninfo(),
                                              "--company", "1",
                                              "--from",    kQuarterStart.format("dd/mm/yyyy"),
                                              "--to",      kQuarterEnd.format("dd/mm/yyyy")};
    const Params params = {
        {"CODIGO_EMPRESA", 1.0}, {"DATA_INICIAL", kQuarterStart}, {"DATA_FINAL", kQuarterEnd}};
    return programMeasure(
        database, "cli-list", orders, "list", options, {"list", "pending"}, 0,
        [&] {
            return newSessionServerRun(database, {{listStatement(OrderPage::Pendentes), params}});
        },
        "rows");
}

// --- Integration health ------------------------------------------------------------------

// A host's integration log of `rows` rows over the last 90 days, the newest written a minute
// ago by the workstation's clock: company 1 names a PathFind, a Trafegus and a Ravex API row
// (the demo's resources), company 2 a Ravex row of its own. Three exchanges in a hundred
// failed; those of the last two days and one in ten of the older ones await attention, the
// rest were marked as dealt with.
void fillIntegrationLog(test::HostDatabase& database, long rows) {
    database.run(R"SQL(
INSERT INTO zenta_fis.empresa (codigo_empresa, razao_social) VALUES
    (1, 'Distribuidora Benchmark Ltda'), (2, 'Outra Empresa Ltda');
INSERT INTO zenta.usuario_empresa VALUES ('*', 1), ('*', 2);
INSERT INTO zenta_mat.integracao_api (id_integracao_api, nome, usuario, senha, token, url) VALUES
    (31, 'PATHFIND MONITORAMENTO', 'zenta.bench', 'senha-pathfind', NULL,
     'http://127.0.0.1:18090/pathfind'),
    (41, 'RAVEX 2.0', 'zenta.bench', 'senha-ravex', 'token-ravex', 'http://127.0.0.1:18090/ravex'),
    (51, 'TRAFEGUS', 'zenta.bench', 'senha-trafegus', NULL, 'http://127.0.0.1:18090/trafegus'),
    (61, 'RAVEX 2.0 FILIAL', 'zenta.filial', 'senha-filial', NULL,
     'http://127.0.0.1:18090/ravex');
INSERT INTO zenta_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso)
SELECT r.id, CASE WHEN r.id < 400 THEN 31 WHEN r.id < 500 THEN 41 ELSE 51 END, r.nome
  FROM (VALUES (311, 'Authenticate'), (312, 'confirmarCarregamento'),
               (313, 'consultarliberacaoViagem'), (314, 'liberarViagem'),
               (315, 'consultaliberacaoViagem'), (316, 'reverterliberacaoViagem'),
               (411, 'Authenticate'), (412, 'enviarGrupoReferencia'), (413, 'obterEstado'),
               (414, 'obterCidade'), (415, 'enviarPontoReferencia'), (416, 'enviarProdutos'),
               (417, 'enviarPedido'), (418, 'enviarItensPedido'), (419, 'enviarTipoVeiculo'),
               (420, 'localizarTransportadora'), (421, 'enviarVeiculo'), (422, 'obterRotas'),
               (423, 'obterItensRota'), (511, 'Authenticate'), (512, 'BuscarVeiculo'),
               (513, 'EnviarVeiculo'), (514, 'BuscarMotorista'), (515, 'EnviarMotorista'),
               (516, 'BuscarAjudante'), (517, 'EnviarAjudante'), (518, 'BuscarTransportador'),
               (519, 'EnviarTransportador'), (520, 'InserirViagem'), (521, 'AtualizarViagem'),
               (522, 'cancelarViagem')) AS r(id, nome);
INSERT INTO zenta_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso)
SELECT id_integracao_recurso + 200, 61, nome_recurso
  FROM zenta_mat.integracao_recurso WHERE id_integracao_api = 41;
INSERT INTO zenta_ven.parametros (codigo_empresa, id_api_carga_pathfind, id_api_carga_trafegus,
                                  id_api_ravex)
VALUES (1, 31, 51, 41), (2, NULL, NULL, 61);
)SQL");
    database.db().execute(
        R"SQL(
INSERT INTO zenta_mat.integracao_log
    (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
     json_envio, json_retorno, mensagem_retorno, resolve_integracao)
SELECT n, recurso[1 + (n * 7919) % array_length(recurso, 1)],
       to_char(CAST(:AGORA AS timestamp) - interval '1 minute'
               - (:LINHAS - n) * (interval '90 days' / :LINHAS), 'DD/MM/YYYY HH24:MI:SS'),
       CASE WHEN falha THEN 'Envio Pendente INCLUSÃO' ELSE 'Envio Concluído INCLUSÃO' END,
       n::text,
       CASE WHEN NOT falha THEN 'Integração Concluida'
            WHEN n % 3 = 0 THEN 'Integração Pendente (Cliente)'
            WHEN n % 3 = 1 THEN 'Integração Pendente (Servidor)'
            ELSE 'Integração Pendente (Falha)' END,
       '{"codigo":"' || n || '","nome":"CLIENTE ' || n || '","cnpj":"11.222.333/0001-81"}',
       CASE WHEN falha THEN '{"success":false,"message":"CNPJ inválido"}'
            ELSE '{"success":true,"data":"' || n || '"}' END,
       CASE WHEN falha THEN '{"success":false,"message":"CNPJ inválido"}'
            ELSE '{"success":true,"data":"' || n || '"}' END,
       CASE WHEN falha AND (n > :LINHAS - :LINHAS / 45 OR n % 1000 < 3) THEN 1 ELSE 0 END
  FROM generate_series(1, CAST(:LINHAS AS bigint)) n,
       LATERAL (SELECT n % 100 < 3 AS falha) f,
       (SELECT array_agg(id_integracao_recurso ORDER BY id_integracao_recurso) recurso
          FROM zenta_mat.integracao_recurso) r)SQL",
        {{"AGORA", DateTime::localNow()}, {"LINHAS", static_cast<double>(rows)}});
    database.run(R"SQL(
SELECT setval('zenta_mat.sq_integracao_log', max(id_integracao_log)::bigint)
  FROM zenta_mat.integracao_log;
INSERT INTO zenta_mat.integracao_log_resolucao (id_integracao_log, usuario, data_resolucao)
SELECT id_integracao_log, 'OPERADOR', localtimestamp(0)
  FROM zenta_mat.integracao_log
 WHERE situacao <> 'Integração Concluida' AND resolve_integracao = 0;
)SQL");
    database.run("VACUUM ANALYZE");
}

// The window's opening reads through the Qt-free core (the company's API rows, the health of
// each, the exchanges of the last days and the registration checks), each run on a plug-in
// instance of its own (its statements prepared afresh), beside the server's own planning and
// execution of the same SELECTs and their round trips; and "zenta-routing health" as a cron
// runs it, start-up included, beside the server's time for its two SELECTs in a new session.
std::vector<Measure> integrationHealth(long rows) {
    test::HostDatabase database;
    fillIntegrationLog(database, rows);
    Database& db = database.db();
    const DateTime now = DateTime::localNow();
    const DateTime today = now.date();
    const monitoring::HealthOptions options;
    monitoring::ExchangeFilter filter;
    filter.from = today.addDays(-monitoring::kDaysShown);
    filter.to = today;
    filter.limit = monitoring::kExchangesShown;
    filter.withBodies = false; // as the window lists them

    struct Opened {
        std::size_t tiles = 0;
        std::size_t exchanges = 0;
    };
    auto openWindow = [&] {
        Database plugIn;
        plugIn.adopt(database.hostConnection());
        const monitoring::IntegrationLog log(plugIn, 1);
        Opened opened{log.health(now, options).size(), log.exchanges(filter).size()};
        log.taxAnswers(*filter.from, *filter.to);
        plugIn.release();
        return opened;
    };
    const monitoring::IntegrationLog reader(db, 1);
    std::vector<monitoring::Reading> readings = {
        monitoring::IntegrationLog::apisReading(1), reader.healthReading(now, options),
        *reader.exchangesReading(filter), reader.taxAnswersReading(*filter.from, *filter.to)};
    auto serverOf = [&](std::size_t count) {
        double seconds = 0;
        for (std::size_t n = 0; n < count; ++n)
            seconds +=
                serverSeconds(db, std::string(readings[n].statement), readings[n].params, true);
        return seconds;
    };

    // The window, on a plug-in instance of its own each time.
    Opened opened;
    Measure window = openingMeasure(
        database, "health-window", rows, "open", [&] { opened = openWindow(); },
        [&] { return serverOf(readings.size()); });
    window.roundTrip = roundTripSeconds(db);
    window.tripsInFirstFloor = true;
    std::cout << fmt::format("(log of {} rows: {} tiles, {} exchanges shown)\n", rows, opened.tiles,
                             opened.exchanges);

    // The command line: rows await attention, so it ends with status 3.
    const Measure command = programMeasure(
        database, "cli-health", rows, "run", {"--db", database.conninfo(), "--company", "1"},
        {"health"}, 3,
        [&] {
            return newSessionServerRun(database,
                                       {{std::string(readings[0].statement), readings[0].params},
                                        {std::string(readings[1].statement), readings[1].params}});
        },
        "lines");
    return {window, command};
}

// --- Platform chains ----------------------------------------------------------------------

// A connection to the cluster's own database: the server's counters are read from there, so
// that the bench's database sees nothing but the program under measure while it runs.
class ClusterConnection {
public:
    ClusterConnection() {
        const char* conninfo = std::getenv("ZENTA_TEST_PG");
        m_connection.reset(PQconnectdb(conninfo ? conninfo : ""));
        if (PQstatus(m_connection.get()) != CONNECTION_OK)
            throw std::runtime_error(std::string("cannot connect to the cluster: ") +
                                     PQerrorMessage(m_connection.get()));
        m_db.adopt(m_connection.get());
    }
    ~ClusterConnection() { m_db.release(); }
    ClusterConnection(const ClusterConnection&) = delete;
    ClusterConnection& operator=(const ClusterConnection&) = delete;
    Database& db() { return m_db; }

private:
    struct Finish {
        void operator()(pg_conn* c) const { PQfinish(c); }
    };
    std::unique_ptr<pg_conn, Finish> m_connection;
    Database m_db;
};

// What the server counted: the statements and commands run in one database (every top-level
// one, from pg_stat_statements), its transactions committed (read-only ones included, as the
// server counts them), and the cluster's WAL flushes (zero with fsync off).
struct ServerCounts {
    long statements = 0;
    long commits = 0;
    long flushes = 0;
};

ServerCounts serverCounts(Database& cluster, const std::string& database) {
    // A transaction of its own each time, so that the statistics are read afresh.
    const Result row = cluster.query(
        "SELECT (SELECT COALESCE(SUM(S.CALLS), 0) FROM PG_STAT_STATEMENTS S\n"
        "          JOIN PG_DATABASE D ON D.OID = S.DBID WHERE D.DATNAME = :DATNAME) STATEMENTS,\n"
        "       (SELECT XACT_COMMIT FROM PG_STAT_DATABASE WHERE DATNAME = :DATNAME) COMMITS,\n"
        "       (SELECT WAL_SYNC FROM PG_STAT_WAL) FLUSHES",
        {{"DATNAME", Value(database)}});
    return {static_cast<long>(row.value(0, "STATEMENTS").toInt()),
            static_cast<long>(row.value(0, "COMMITS").toInt()),
            static_cast<long>(row.value(0, "FLUSHES").toInt())};
}

// One kept-alive HTTP round trip to the stand-in through the product's own client, the mean of
// many after a warm-up (a control endpoint: neither recorded nor counted).
double httpRoundTripSeconds(const fake::FakePlatforms& platforms) {
    CurlHttpClient client;
    HttpRequest request;
    request.url = platforms.baseUrl() + "/_health";
    for (int i = 0; i < 100; ++i)
        client.send(request);
    constexpr int kTrips = 1000;
    const auto start = Clock::now();
    for (int i = 0; i < kTrips; ++i)
        client.send(request);
    return secondsSince(start) / kTrips;
}

// One tiny insert into the table bench_flush committed on its own, the mean of many after a
// warm-up: a round trip and a commit's WAL flush.
double committedInsertSeconds(Database& db) {
    for (int i = 0; i < 20; ++i)
        db.execute("INSERT INTO bench_flush VALUES (:N)", {{"N", Value(i)}});
    constexpr int kInserts = 200;
    const auto start = Clock::now();
    for (int i = 0; i < kInserts; ++i)
        db.execute("INSERT INTO bench_flush VALUES (:N)", {{"N", Value(i)}});
    return secondsSince(start) / kInserts;
}

// A platform operation as a user runs it: "zenta-routing" on a demo host database whose Ravex
// API points at the in-process stand-in. `ids` counts the ids the platform gave that are
// stored.
struct PlatformOperation {
    const char* name;
    const char* unit;
    std::string fill;                   // SQL that makes the records
    nlohmann::json answers;             // the stand-in's scripted answers
    std::vector<std::string> arguments; // after --db
    std::string ids;                    // SELECT of the ids stored
    std::string expected;               // SELECT of how many ids a complete run stores
};

Measure platformRun(const PlatformOperation& operation, long size) {
    test::HostDatabase database(test::HostDatabase::Content::Demo);
    fake::FakePlatforms platforms;
    test::ravex::useFakeRavex(platforms, database);
    database.run(operation.fill);
    database.run("VACUUM ANALYZE");
    test::ravex::script(platforms, operation.answers);
    Database& db = database.db();
    ClusterConnection cluster;
    const std::string name = PQdb(database.hostConnection());
    test::TempDir dir;
    std::vector<std::string> args = {"--db", database.conninfo()};
    args.insert(args.end(), operation.arguments.begin(), operation.arguments.end());

    // The floor's unit costs, on the same server and stand-in, before the run; a flush's cost
    // on a disk that others write to drifts, so it is also taken after the run.
    const double dbTrip = roundTripSeconds(db);
    db.execute("CREATE TABLE bench_flush (n integer)");
    const double insertBefore = committedInsertSeconds(db);
    const double httpTrip = httpRoundTripSeconds(platforms);
    const double startUp =
        runRouting(database, {"--db", database.conninfo(), "--company", "4", "info"},
                   dir.path() / "info.txt", 0, &cluster.db())
            .seconds;

    const long expected = static_cast<long>(db.scalar(operation.expected).toInt());
    const long idsBefore = static_cast<long>(db.scalar(operation.ids).toInt());
    // The host connection's own counts go to the server now, not during the run.
    db.scalar("SELECT pg_stat_force_next_flush()");
    platforms.clearRequests();
    const ServerCounts before = serverCounts(cluster.db(), name);
    const ProgramRun run = runRouting(database, args, dir.path() / "out.txt", 0, &cluster.db());
    const ServerCounts after = serverCounts(cluster.db(), name);
    const fake::ServerStats stand = platforms.stats();
    const long ids = static_cast<long>(db.scalar(operation.ids).toInt()) - idsBefore;
    const double flush = std::max(0.0, (insertBefore + committedInsertSeconds(db)) / 2 - dbTrip);
    if (ids != expected)
        throw std::runtime_error(
            fmt::format("{} stored {} ids instead of {}", operation.name, ids, expected));

    const long statements = after.statements - before.statements;
    const double floor = static_cast<double>(stand.requests) * httpTrip + stand.handlerSeconds +
                         static_cast<double>(ids) * flush +
                         static_cast<double>(statements) * dbTrip;
    const auto perUnit = [&](long n) { return static_cast<double>(n) / static_cast<double>(size); };
    Measure measure{operation.name, size, operation.unit, run.seconds, 0, {{"platform", floor}},
                    std::nullopt,   {},   size,           run.cpu};
    measure.ownProcess = true;
    measure.peakMebibytes = run.peakMebibytes;
    measure.note = fmt::format(
        "{} connection(s)  per {}: {:.2f} requests {:.2f} ids {:.2f} statements {:.2f} commits "
        "{:.2f} flushes  (http trip {:.3f} ms, stand-in {:.3f} ms/request, flush {:.2f} ms, "
        "db trip {:.3f} ms, start-up {:.2f} s)",
        stand.connections, operation.unit, perUnit(stand.requests), perUnit(ids),
        perUnit(statements), perUnit(after.commits - before.commits),
        perUnit(after.flushes - before.flushes), httpTrip * 1000,
        stand.requests ? stand.handlerSeconds * 1000 / static_cast<double>(stand.requests) : 0.0,
        flush * 1000, dbTrip * 1000, startUp);
    return measure;
}

std::string numberList(long first, long count) {
    std::string list;
    for (long n = 0; n < count; ++n)
        list += (n ? "," : "") + std::to_string(first + n);
    return list;
}

constexpr long kFirstBenchOrder = 400001;
constexpr long kFirstBenchVehicle = 100001;

// N pending orders of company 4, each a copy of one of the demo's six pending orders with its
// items (1.83 items an order), for customers, delivery places and products that are at Ravex
// already.
std::string benchOrders(long orders) {
    return fmt::format(
        R"SQL(
UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR';
UPDATE zenta_fin.cliente SET id_integracao_ravex = 'PR-' || codigo_cliente, id_uf_ravex = 'UF',
       id_cidade_ravex = 'CID';
UPDATE zenta_fin.local_entrega SET id_uf_ravex = 'UF', id_cidade_ravex = 'CID';
UPDATE zenta_ven.produto SET id_integracao_ravex = 'PROD-' || sequencial_produto;
INSERT INTO zenta_ven.pedido
SELECT (jsonb_populate_record(NULL::zenta_ven.pedido,
            to_jsonb(p) || jsonb_build_object('sequencial_pedido', {first} + n,
                                              'numero_pedido', {first} + n))).*
  FROM generate_series(0, {orders} - 1) n
  JOIN zenta_ven.pedido p ON p.sequencial_pedido = 4001 + n % 6;
INSERT INTO zenta_ven.item_pedido
SELECT (jsonb_populate_record(NULL::zenta_ven.item_pedido,
            to_jsonb(i) || jsonb_build_object('sequencial_item_pedido',
                                              nextval('zenta_ven.sq_item_pedido'),
                                              'sequencial_pedido', {first} + n))).*
  FROM generate_series(0, {orders} - 1) n
  JOIN zenta_ven.item_pedido i ON i.sequencial_pedido = 4001 + n % 6
 ORDER BY n, i.sequencial_item_pedido)SQL",
        fmt::arg("first", kFirstBenchOrder), fmt::arg("orders", orders));
}

// "Enviar" of a Ravex company: the orders sent through the monitoring form, as on a working day
// (their customers and products known to Ravex).
PlatformOperation ravexSend(long orders) {
    using test::ravex::ok;
    return {
        "ravex-send",
        "order",
        benchOrders(orders),
        nlohmann::json::array(
            {ok("POST", "/pedidos", "PED-X"), ok("POST", "/pedidos/PED-X/itens", "IT-X")}),
        {"--company", "4", "export", "--orders", numberList(kFirstBenchOrder, orders)},
        fmt::format("SELECT (SELECT count(*) FROM zenta_ven.pedido"
                    "         WHERE id_integracao_ravex IS NOT NULL AND sequencial_pedido >= {0})"
                    "     + (SELECT count(*) FROM zenta_ven.item_pedido"
                    "         WHERE id_integracao_ravex IS NOT NULL AND sequencial_pedido >= {0})",
                    kFirstBenchOrder),
        fmt::format("SELECT (SELECT count(*) FROM zenta_ven.pedido WHERE sequencial_pedido >= {0})"
                    "     + (SELECT count(*) FROM zenta_ven.item_pedido"
                    "         WHERE sequencial_pedido >= {0})",
                    kFirstBenchOrder)};
}

constexpr long kOrdersPerRoute = 10;

// The route retrieval ("import-return") of N of those orders in routes of ten: each route a
// manifest of its own, which keeps the route's id. What it stores is each order's link to its
// route, committed order by order with its log row: a failure keeps the orders before it.
PlatformOperation ravexRoutes(long orders) {
    using test::ravex::ok;
    nlohmann::json routes = nlohmann::json::array();
    nlohmann::json answers = nlohmann::json::array();
    for (long r = 0; r < orders / kOrdersPerRoute; ++r) {
        const std::string id = fmt::format("R-{}", r + 1);
        routes.push_back({{"id", id},
                          {"veiculo", {{"Placa", "DEF5678"}, {"modelo", "TOCO"}}},
                          {"distanciaAjustadaemMetros", 1000 + r}});
        nlohmann::json items = nlohmann::json::array();
        for (long i = 0; i < kOrdersPerRoute; ++i) {
            const long order = kFirstBenchOrder + r * kOrdersPerRoute + i;
            items.push_back({{"id", fmt::format("ITEM-{}", order)},
                             {"pedido", {{"numero", order}, {"ordemCarregamento", i + 1}}}});
        }
        answers.push_back(ok("GET", "/rotas/" + id + "/itens", std::move(items)));
    }
    answers.push_back(ok("GET", "/rotas", std::move(routes)));
    return {"ravex-routes",
            "order",
            benchOrders(orders),
            std::move(answers),
            {"--company", "4", "--yes", "import-return"},
            "SELECT count(*) FROM zenta_ven.retorno_roteirizador_pedido WHERE codigo_empresa = 4",
            fmt::format("SELECT count(*) FROM zenta_ven.pedido WHERE sequencial_pedido >= {}",
                        kFirstBenchOrder)};
}

// The initial load of N vehicles of the two demo fleet types, which go first (with the first
// vehicle of each); no owner has a tax id, so no carrier is looked up.
PlatformOperation ravexVehicles(long vehicles) {
    using test::ravex::ok;
    return {"ravex-vehicles",
            "vehicle",
            fmt::format(
                R"SQL(
INSERT INTO zenta_fro.equipamento
    (codigo_equipamento, numero_placa, uf_placa, ativo_inativo, codigo_modelo,
     codigo_denominacao, codigo_proprietario, capacidade_carga, capacidade_m3, codigo_tipo,
     frota, tara, tipo_rodado)
SELECT {first} + n, 'BEN' || lpad(n::text, 4, '0'), 'MG', 'A', 1, 1, 1 + n % 2, 12000, 45.5,
       1 + n % 2, 'F-' || ({first} + n), 4800 + n % 7 * 100,
       CASE WHEN n % 3 = 0 THEN '02' ELSE '01' END
  FROM generate_series(0, {vehicles} - 1) n)SQL",
                fmt::arg("first", kFirstBenchVehicle), fmt::arg("vehicles", vehicles)),
            nlohmann::json::array({ok("POST", "/tipos-veiculo", "TV-1"),
                                   ok("POST", "/tipos-veiculo", "TV-2"),
                                   ok("POST", "/veiculos", "VE-X")}),
            {"--company", "4", "--yes", "initial-load", "vehicles", "--vehicles",
             numberList(kFirstBenchVehicle, vehicles)},
            fmt::format("SELECT (SELECT count(*) FROM zenta_fro.equipamento"
                        "         WHERE id_integracao_ravex IS NOT NULL"
                        "           AND codigo_equipamento >= {})"
                        "     + (SELECT count(*) FROM zenta_fro.tipo_frota"
                        "         WHERE id_integracao_ravex IS NOT NULL)",
                        kFirstBenchVehicle),
            fmt::format("SELECT count(*) + 2 FROM zenta_fro.equipamento"
                        " WHERE codigo_equipamento >= {}",
                        kFirstBenchVehicle)};
}

} // namespace
} // namespace zenta

int main(int argc, char** argv) {
    using namespace zenta;
    if (argc != 3) {
        std::cerr << "usage: zenta-bench "
                     "import|pathfind-export|generic-export|visilog-export|list|cli-list|health|"
                     "ravex-send|ravex-vehicles|ravex-routes SIZE\n";
        return 2;
    }
    const std::string operation = argv[1];
    const long size = std::stol(argv[2]);
    try {
        // What is sent comes from the counting pass, the rest from the timed one.
        auto twice = [](const std::function<Measure(Pass)>& run) {
            const test::ProtocolCounts counts = run(Pass::Count).counts;
            Measure timed = run(Pass::Time);
            timed.counts = counts;
            return timed;
        };
        if (operation == "import") {
            print(twice([&](Pass pass) { return ImportDatabase().run(size, pass); }));
        } else if (operation == "pathfind-export") {
            print(twice([&](Pass pass) { return exportRun("pathfind-export", 3, size, pass); }));
        } else if (operation == "generic-export") {
            print(twice([&](Pass pass) { return exportRun("generic-export", 1, size, pass); }));
        } else if (operation == "visilog-export") {
            print(twice([&](Pass pass) { return exportRun("visilog-export", 2, size, pass); }));
        } else if (operation == "list") {
            print(pendingList(size));
        } else if (operation == "cli-list") {
            print(commandLineList(size));
        } else if (operation == "health") {
            for (const Measure& measure : integrationHealth(size))
                print(measure);
        } else if (operation == "ravex-send") {
            print(platformRun(ravexSend(size), size));
        } else if (operation == "ravex-vehicles") {
            print(platformRun(ravexVehicles(size), size));
        } else if (operation == "ravex-routes") {
            print(platformRun(ravexRoutes(size), size));
        } else {
            std::cerr << "zenta-bench: unknown operation " << operation << '\n';
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "zenta-bench " << operation << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
