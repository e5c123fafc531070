/*
 * Runs the tax check over a list of pending orders without a window and verifies what each order
 * leaves behind: a result line, a letter on the order, an occurrence, at times a block and a
 * cleared tick. A test first sets the manager's answers, then adds orders, which go to both the
 * database and the in-memory list, and then calls run(). The batch stays in the fixture
 * afterwards, so its lines and its query can still be read, even after a throw. One parameterized
 * suite takes single orders through each outcome and another stops the batch at chosen points. The
 * last test calls the occurrence writer directly, with its own database.
 */
#include "host/core/scripted_ui.h"
#include "host/core/services.h"
#include "taxcheck/core/customer_records.h"
#include "taxcheck/core/registration.h"
#include "taxcheck/core/tax_check_batch.h"
#include "tests/taxcheck/manager_fixture.h"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using nlohmann::json;
using test::kManagerPassword;
using test::registration;

// Expected whenever no usable answer came back: an exception from the manager, a time-out and
// absent manager settings all give this same text.
const char* const kHistoricoNaoConsultado =
    "Não foi possível efetuar a consulta na Sefaz no momento da Expedição por problemas com "
    "conexão na Internet.";

// One row of the console's pending list, with the columns the check reads.
struct PendingOrder {
    // Numbers are doubles because they are bound to the SQL and compared with database values in
    // that form.
    double order;
    double customer;
    const char* cgc;
    const char* uf;
    const char* personType;
    // With both defaults a five-value initialiser describes an order that will be checked. The
    // tests override them by position: {..., 0, 1} is ticked but needs no check, {..., 1, 0} needs
    // one but is not ticked.
    int consultaSefaz = 1;
    int ticked = 1;
};

// Holds one pending list and one database that describe the same orders. The batch reads its work
// from the list and unticks blocked rows there, while marks, occurrences and blocks go to the
// database, so the tests look at both.
class TaxCheck : public ::testing::Test, protected test::ManagerFixture {
protected:
    TaxCheck() {
        // appendRow() in add() gives its values by position, so this order and that one must
        // change together: ten fields, ten values.
        for (const char* field :
             {"SELECIONADO", "SEQUENCIAL_PEDIDO", "CODIGO_CLIENTE", "CGC", "UF", "TIPO_PESSOA",
              "CODIGO_EMPRESA", "CONSULTA_SEFAZ", "REPRESENTANTE", "RAZAO_SOCIAL"})
            m_pending.addField(field);
        // File names carry this day as ddmmyyyy, hence the 02052024 in the expected names. The
        // time is one second before midnight.
        m_clock.setLocalNow(DateTime::fromParts(2024, 5, 2, 23, 59, 59));
    }

    // Writes the order twice: as a table row, where the check will put its letter, and as a list
    // row, which the batch reads. The insert leaves situacao_sintegra out, so letter() gives "-"
    // until a check marks the order.
    void add(const PendingOrder& o) {
        m_host.db().execute("insert into zenta_ven.pedido (sequencial_pedido, codigo_empresa, "
                            "codigo_cliente, codigo_representante, situacao, fechado) "
                            "values (:p, 1, :c, 10, 'L', 1)",
                            {{"p", o.order}, {"c", o.customer}});
        m_pending.appendRow({o.ticked, o.order, o.customer, o.cgc, o.uf, o.personType, 1,
                             o.consultaSefaz, "CARLOS", "qualquer"});
    }

    // Answers delayed by 3000 ms must run into the time-out. At 300 ms they do so quickly, and
    // answers without a delay still have time to arrive.
    TaxCheckOptions options() const {
        TaxCheckOptions o;
        o.query.readTimeout = std::chrono::milliseconds(300);
        return o;
    }

    // Runs the check as the console does before an export; returns whether a window opened.
    bool run() {
        // Kept in a member rather than a local so that lines(), the query and cancelled() can be
        // read after the check has returned or thrown.
        m_batch = std::make_unique<TaxCheckBatch>(services(), m_pending, options());
        return m_batch->gerenciaConsultaClienteSefaz([this](TaxCheckBatch& batch) {
            // Counted before the batch runs, so a run that ends in an exception still shows that
            // the window was asked for.
            ++m_windows;
            runWithoutWindow(batch);
        });
    }

    // Turns the batch's rows into plain strings so a whole result compares in one assertion.
    // Expected literals must follow this column order: order, customer, situation, blocked,
    // colour.
    std::vector<std::vector<std::string>> lines() const {
        std::vector<std::vector<std::string>> out;
        const RowSet& rows = m_batch->lines();
        for (int r = 0; r < rows.rowCount(); ++r) {
            std::vector<std::string> line;
            for (const char* f : {"PEDIDO", "CLIENTE", "SITUACAO", "BLOQUEADO", "COR"})
                line.push_back(rows.value(r, f).toString());
            out.push_back(line);
        }
        return out;
    }

    // Reads the mark from the database, not from the list. A null mark comes back as "-", which
    // keeps an order that was never marked apart from the letters H, B and N.
    std::string letter(double order) {
        return m_host.db()
            .scalar("select coalesce(situacao_sintegra, '-') from zenta_ven.pedido "
                    "where sequencial_pedido = :p",
                    {{"p", order}})
            .toString();
    }

    long count(const char* table) { return m_host.count(table); }

    // The occurrences are dated by the workstation's clock.
    Services services() { return {m_host.db(), m_http, m_settings, m_clock, m_ui}; }

    // The check changes this list: an order whose customer is found blocked loses its tick.
    RowSet m_pending;
    ScriptedUi m_ui;
    Settings m_settings;
    SettableClock m_clock;
    // Declared after the list, Ui, settings and clock it is built with, so it is destroyed before
    // them.
    std::unique_ptr<TaxCheckBatch> m_batch;
    int m_windows = 0;
};

// Each order fails one of the two conditions: order 1 is ticked but does not ask for the check,
// order 2 asks for it but is not ticked. Neither may open the window, reach the manager or write a
// row.
TEST_F(TaxCheck, NothingHappensWithoutATickedOrderThatAsksForTheCheck) {
    answers(json::array());
    add({1, 101, "12.345.678/0001-95", "MG", "J", 0, 1});
    add({2, 102, "23.456.789/0001-06", "MG", "J", 1, 0});
    EXPECT_FALSE(run());
    EXPECT_EQ(m_windows, 0);
    // run() builds the batch before it knows whether there is work, so the lines can be read here
    // although the callback was not called.
    EXPECT_TRUE(m_batch->lines().empty());
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(count("zenta_fin.ocorrencia_cliente"), 0);
    EXPECT_EQ(count("zenta_fin.historico_bloqueio_cliente"), 0);
    EXPECT_EQ(letter(1), "-");
    EXPECT_EQ(letter(2), "-");
    // tickedRows() gives row indexes, not order numbers: order 1 sits in row 0 and keeps its tick.
    EXPECT_EQ(m_pending.tickedRows(), std::vector<int>{0});
}

// One order through the check.
struct Check {
    // Also becomes the suffix of the test's name, so it must be unique within the suite and hold
    // only letters, digits or underscores.
    const char* name;
    PendingOrder order;
    json answer; // null: the manager has no settings for the company
    const char* situation;
    const char* colour;
    const char* blocked;
    // H goes with HABILITADO and ISENTO, B with BLOQUEADO and N with NAO CONSULTADO.
    const char* letter;
    const char* historico; // nullptr: no occurrence
    // True as soon as the manager sent some answer, even an exception. A time-out or absent
    // settings leave no text to store.
    bool withFile;
    // Rows expected in the block history: 1 for an inactive customer, otherwise 0. An order that
    // could not be consulted is shown in red but causes no block.
    int blocks;
    // Only a blocked customer loses the tick. One that could not be consulted keeps it.
    bool tickedAfter;
    // Zero where the manager is not asked at all: for an individual, and when its settings are
    // absent.
    std::size_t requests;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Check.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Check& c, std::ostream* out) { *out << c.name; }

class TaxCheckOutcome : public TaxCheck, public ::testing::WithParamInterface<Check> {};

// Takes one order through the whole check, then compares the line, the mark, the block count, the
// tick and the request count before looking at the occurrence, which not every case has.
TEST_P(TaxCheckOutcome, LineOccurrenceBlockAndOrderMark) {
    const Check& c = GetParam();
    // A null json and an empty object are different cases. json() removes the manager's settings,
    // while json::object() is an answer without registrations, which gives ISENTO for a company.
    if (c.answer.is_null()) {
        m_host.run("delete from zenta_nfe.parametros");
        answers(json::array());
    } else {
        // The parameter is const and its json is shared by the suite, so the number is added to a
        // copy. Taking it from the order ties the answer to the customer being asked about.
        json answer = c.answer;
        answer["cnpj"] = c.order.cgc;
        answers({answer});
    }
    add(c.order);
    EXPECT_TRUE(run());
    EXPECT_EQ(m_windows, 1);

    // The code is right-aligned in eight places, so customer 103 gives five spaces and then
    // "103-CARLOS". The cast is needed because the d format does not accept a double.
    const std::string customer = fmt::format("{:8d}-CARLOS", static_cast<int>(c.order.customer));
    using Line = std::vector<std::string>;
    // Exactly one line is expected. Blocked comes before colour here, the reverse of their order
    // in Check.
    EXPECT_EQ(lines(), (std::vector<Line>{{formatNumber(c.order.order), customer, c.situation,
                                           c.blocked, c.colour}}));
    EXPECT_EQ(letter(c.order.order), c.letter);
    EXPECT_EQ(count("zenta_fin.historico_bloqueio_cliente"), c.blocks);
    EXPECT_EQ(m_pending.ticked(0), c.tickedAfter);
    EXPECT_EQ(requestCount(), c.requests);

    const Result occurrences =
        m_host.db().query("select codigo_cliente, historico, tipo_consulta, nome_arquivo, arquivo "
                          "from zenta_fin.ocorrencia_cliente");
    // The individual's case ends here: the order is marked H, but nothing was asked, so no
    // occurrence may exist.
    if (!c.historico) {
        EXPECT_EQ(occurrences.rowCount(), 0);
        return;
    }
    // An assertion that stops the test, because the checks below read row 0.
    ASSERT_EQ(occurrences.rowCount(), 1);
    EXPECT_EQ(occurrences.value(0, "codigo_cliente"), Value(c.order.customer));
    EXPECT_EQ(occurrences.text(0, "historico"), c.historico);
    EXPECT_EQ(occurrences.text(0, "tipo_consulta"), "Z");
    if (c.withFile) {
        // The number keeps its punctuation and the day follows without a separator:
        // "12.345.678/0001-95" gives "12.345.678/0001-9502052024.xml".
        EXPECT_EQ(occurrences.text(0, "nome_arquivo"), std::string(c.order.cgc) + "02052024.xml");
        // The stored text must equal the query's own XML, split into lines and joined again, so
        // differing line ends in the answer do not matter.
        EXPECT_EQ(occurrences.text(0, "arquivo"),
                  joinLines(textLines(m_batch->query().cadastro().XML)));
        // Without this the comparison above would also pass if both texts were empty.
        EXPECT_FALSE(occurrences.text(0, "arquivo").empty());
    } else {
        // Null is required, not an empty string: without an answer there is neither a name nor a
        // content.
        EXPECT_TRUE(occurrences.isNull(0, "nome_arquivo"));
        EXPECT_TRUE(occurrences.isNull(0, "arquivo"));
    }
}

// The text of an occurrence whose query succeeded, whether the customer turned out active,
// inactive or not registered.
const char* const kAutomatic = "Consulta Automática Sefaz";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Orders, TaxCheckOutcome,
    ::testing::Values(
        Check{"Individual", {1, 103, "123.456.789-09", "MG", "F"}, json::object(), "HABILITADO",
              "Green", "NÃO", "H", nullptr, false, 0, true, 0},
        Check{"Active", {2, 101, "12.345.678/0001-95", "MG", "J"},
              {{"registrations", {registration("0620012340081", "1")}}}, "HABILITADO", "Green",
              "NÃO", "H", kAutomatic, true, 0, true, 1},
        Check{"Inactive", {3, 102, "23.456.789/0001-06", "MG", "J"},
              {{"registrations", {registration("0620023450092", "0")}}}, "BLOQUEADO", "Red",
              "SIM", "B", kAutomatic, true, 1, false, 1},
        Check{"SeveralInactiveOtherThenActive", {4, 106, "56.789.012/0001-39", "MG", "J"},
              {{"registrations",
                {registration("0629999999999", "0"), registration("0621111111111", "1")}}},
              "HABILITADO", "Green", "NÃO", "H", kAutomatic, true, 0, true, 1},
        Check{"SeveralAllInactive", {5, 106, "56.789.012/0001-39", "MG", "J"},
              {{"registrations",
                {registration("0629999999999", "0"), registration("0628888888888", "0")}}},
              "BLOQUEADO", "Red", "SIM", "B", kAutomatic, true, 1, false, 1},
        Check{"NotRegistered", {6, 104, "34.567.890/0001-17", "MG", "J"}, json::object(),
              "ISENTO", "Green", "NÃO", "H", kAutomatic, true, 0, true, 1},
        Check{"ExceptionAnswer", {7, 107, "67.890.123/0001-40", "MG", "J"},
              {{"exception", "Certificado vencido"}}, "NAO CONSULTADO", "Red", "NÃO", "N",
              kHistoricoNaoConsultado, true, 0, true, 1},
        Check{"TimeOut", {8, 105, "45.678.901/0001-28", "SP", "J"}, {{"delay_ms", 3000}},
              "NAO CONSULTADO", "Red", "NÃO", "N", kHistoricoNaoConsultado, false, 0, true, 1},
        Check{"ManagerSettingsMissing", {9, 101, "12.345.678/0001-95", "MG", "J"}, json(),
              "NAO CONSULTADO", "Red", "NÃO", "N", kHistoricoNaoConsultado, false, 0, true, 0}),
    [](const ::testing::TestParamInfo<Check>& param) { return param.param.name; });
// clang-format on

TEST_F(TaxCheck, RowsWrittenValueForValue) {
    // Three lines that end in a bare line feed, with one registration whose cSit is 0, so that the
    // stored line ends and the block can both be checked.
    const std::string answer = "<retConsCad><infCons><cStat>111</cStat>\n"
                               "<infCad><IE>0620023450092</IE><cSit>0</cSit></infCad>\n"
                               "</infCons></retConsCad>\n";
    // "body" gives the answer's text literally, where the other tests let it be built from
    // registrations.
    answers({{{"cnpj", "23456789000106"}, {"body", answer}}});
    add({3, 102, "23.456.789/0001-06", "MG", "J"});
    ASSERT_TRUE(run());

    // Times are compared inside the database, so no time has to be known here: data must lie
    // within five seconds of the server's clock and equal data_criacao. The fixture's fixed date
    // in 2024 therefore shows in the file name but not in these columns.
    const Result occurrence = m_host.db().query(
        "select sequencial_ocorrencia_cliente, codigo_cliente, "
        "extract(epoch from localtimestamp(0) - data) between 0 and 5 as agora, tipo_consulta, "
        "tipo_ocorrencia, historico, data_criacao = data as criacao, usuario, nome_arquivo, "
        "arquivo from zenta_fin.ocorrencia_cliente");
    ASSERT_EQ(occurrence.rowCount(), 1);
    EXPECT_EQ(occurrence.value(0, "sequencial_ocorrencia_cliente"), Value(1.0));
    EXPECT_EQ(occurrence.value(0, "codigo_cliente"), Value(102.0));
    EXPECT_EQ(occurrence.value(0, "agora"), Value(true));
    EXPECT_EQ(occurrence.text(0, "tipo_consulta"), "Z");
    EXPECT_EQ(occurrence.value(0, "tipo_ocorrencia"), Value(0.0));
    EXPECT_EQ(occurrence.text(0, "historico"), "Consulta Automática Sefaz");
    EXPECT_EQ(occurrence.value(0, "criacao"), Value(true));
    EXPECT_EQ(occurrence.text(0, "usuario"), "POSTGRES");
    EXPECT_EQ(occurrence.text(0, "nome_arquivo"), "23.456.789/0001-0602052024.xml");
    // The content matches the answer except that every line feed has become a carriage return and
    // line feed, the last one included.
    EXPECT_EQ(occurrence.text(0, "arquivo"),
              "<retConsCad><infCons><cStat>111</cStat>\r\n"
              "<infCad><IE>0620023450092</IE><cSit>0</cSit></infCad>\r\n"
              "</infCons></retConsCad>\r\n");

    // The block is dated near the server's time as well, and belongs to the same customer as the
    // occurrence.
    const Result block = m_host.db().query(
        "select id_historico_bloqueio, "
        "extract(epoch from localtimestamp(0) - data) between 0 and 5 as agora, motivo, tipo, "
        "codigo_cliente, usuario, tipo_motivo "
        "from zenta_fin.historico_bloqueio_cliente");
    ASSERT_EQ(block.rowCount(), 1);
    EXPECT_EQ(block.value(0, "id_historico_bloqueio"), Value(1.0));
    EXPECT_EQ(block.value(0, "agora"), Value(true));
    EXPECT_EQ(block.text(0, "motivo"), "NEGATIVADO - INATIVO NA SEFAZ");
    EXPECT_EQ(block.text(0, "tipo"), "B");
    EXPECT_EQ(block.value(0, "codigo_cliente"), Value(102.0));
    EXPECT_EQ(block.text(0, "usuario"), "POSTGRES");
    EXPECT_EQ(block.value(0, "tipo_motivo"), Value(7.0));
    // The order carries the same letter as the tipo of the block row.
    EXPECT_EQ(letter(3), "B");
}

// Six rows, of which four are checked with three requests: order 14 reuses the answer fetched for
// order 11. The mix shows that skipped, blocked and timed-out orders do not disturb their
// neighbours.
TEST_F(TaxCheck, ABatchOfOrdersWithTheProgressAndOneLinePerCheckedOrder) {
    answers({{{"cnpj", "12345678000195"}, {"registrations", {registration("1", "1")}}},
             {{"cnpj", "23456789000106"}, {"registrations", {registration("2", "0")}}},
             {{"cnpj", "45678901000128"}, {"delay_ms", 3000}}});
    add({11, 101, "12.345.678/0001-95", "MG", "J"});
    add({12, 102, "23.456.789/0001-06", "MG", "J"});
    add({13, 101, "12.345.678/0001-95", "MG", "J", 0, 1}); // its category needs no check
    add({14, 101, "12.345.678/0001-95", "MG", "J"});       // same customer: the cached answer
    add({15, 103, "123.456.789-09", "MG", "F", 1, 0});     // not ticked
    add({16, 105, "45.678.901/0001-28", "SP", "J"});
    ASSERT_TRUE(run());

    using Line = std::vector<std::string>;
    EXPECT_EQ(lines(), (std::vector<Line>{
                           {"11", "     101-CARLOS", "HABILITADO", "NÃO", "Green"},
                           {"12", "     102-CARLOS", "BLOQUEADO", "SIM", "Red"},
                           {"14", "     101-CARLOS", "HABILITADO", "NÃO", "Green"},
                           {"16", "     105-CARLOS", "NAO CONSULTADO", "NÃO", "Red"},
                       }));
    // One request each for customers 101, 102 and 105. The time-out counts too, since the request
    // did reach the manager.
    EXPECT_EQ(requestCount(), 3u);
    // Row 1, order 12, lost its tick through the block, and row 4 was never ticked. Row 2 keeps
    // its tick although it was skipped, and row 5 although it timed out.
    EXPECT_EQ(m_pending.tickedRows(), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(letter(11), "H");
    EXPECT_EQ(letter(12), "B");
    EXPECT_EQ(letter(13), "-");
    EXPECT_EQ(letter(14), "H");
    EXPECT_EQ(letter(15), "-");
    EXPECT_EQ(letter(16), "N");
    // One occurrence per checked order, not per request: order 14 gets its own from the cached
    // answer.
    EXPECT_EQ(count("zenta_fin.ocorrencia_cliente"), 4);

    // Without a window the progress goes to the Ui's panel, one step per row of the list.
    EXPECT_EQ(m_ui.progressMaximumValue(), 6);
    // Rows that need no check still advance the bar, otherwise it would stop at 4 of 6.
    EXPECT_EQ(m_ui.progressPositionValue(), 6);
    // Only checked orders get a caption, so 13 and 15 do not appear. The first, empty one clears
    // the label before the batch starts.
    EXPECT_EQ(m_ui.progressCaptions(),
              (std::vector<std::string>{"", "Consultando o Pedido... 11",
                                        "Consultando o Pedido... 12", "Consultando o Pedido... 14",
                                        "Consultando o Pedido... 16", "Consulta concluída."}));
    // A lower bound, at least one turn of event handling per row, so extra turns do not break the
    // test.
    EXPECT_GE(m_ui.eventsProcessed(), 6);
    EXPECT_TRUE(m_ui.messages().empty());

    // The manager's password is in no row, line or text the check left behind.
    for (const char* table : {"zenta_fin.ocorrencia_cliente", "zenta.cache_cadastro",
                              "zenta_fin.historico_bloqueio_cliente", "zenta_ven.pedido"}) {
        // Casting the whole row to text searches all its columns at once. The table name is
        // concatenated because SQL cannot bind an identifier; the password is bound.
        EXPECT_EQ(m_host.db().scalar(std::string("select count(*) from ") + table +
                                         " t where t::text like '%' || :s || '%'",
                                     {{"s", kManagerPassword}}),
                  Value(0))
            << table;
    }
    for (const auto& line : lines())
        for (const auto& field : line)
            EXPECT_EQ(field.find(kManagerPassword), std::string::npos);
}

// Two orders fail at different steps, the first at its occurrence and the second at its block, and
// the third must still be checked normally. A failed order leaves nothing in the database and
// keeps its earlier mark.
TEST_F(TaxCheck, AFailureWhileRecordingGivesTheErrorLineAndTheBatchGoesOn) {
    answers({{{"cnpj", "12345678000195"}, {"registrations", {registration("1", "1")}}},
             {{"cnpj", "23456789000106"}, {"registrations", {registration("2", "0")}}}});
    // Gives customer 104 in the register the same number that its order has in the list, the one
    // whose registration is inactive, so the check gets as far as the block.
    m_host.run(
        "update zenta_fin.cliente set cgc = '23.456.789/0001-06' where codigo_cliente = 104");
    add({21, 101, "12.345.678/0001-95", "MG", "J"});
    add({22, 104, "23.456.789/0001-06", "MG", "J"});
    add({23, 101, "12.345.678/0001-95", "MG", "J"});
    // An earlier mark shows that a failure leaves the old value in place; with a null mark, a
    // reset could not be told from an untouched row.
    m_host.run("update zenta_ven.pedido set situacao_sintegra = 'X' where sequencial_pedido = 22");
    // The block history cannot be written: the occurrence written before it must go too.
    m_host.run("drop sequence zenta_fin.sq_historico_bloqueio_cliente cascade");
    // The customer of the first order is not in the register: its occurrence fails.
    m_pending.setValue(0, "CODIGO_CLIENTE", Value(999));
    ASSERT_TRUE(run());

    using Line = std::vector<std::string>;
    EXPECT_EQ(lines(),
              (std::vector<Line>{
                  {"21", "     999-CARLOS", "***ERRO NA CONSULTA A SEFAZ***", "NÃO", "Red"},
                  {"22", "     104-CARLOS", "***ERRO NA CONSULTA A SEFAZ***", "NÃO", "Red"},
                  {"23", "     101-CARLOS", "HABILITADO", "NÃO", "Green"},
              }));
    // Row 1 stays ticked although its registration is inactive: the block was not recorded, so the
    // order is not treated as blocked.
    EXPECT_EQ(m_pending.tickedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(letter(21), "-");
    EXPECT_EQ(letter(22), "X");
    EXPECT_EQ(letter(23), "H");
    // Collects the customers of all the occurrences, so "101" also proves that there is only one
    // row, the one from order 23.
    EXPECT_EQ(m_host.db().scalar("select string_agg(codigo_cliente::text, ',') "
                                 "from zenta_fin.ocorrencia_cliente"),
              Value("101"));
}

// A stop asked for while the check runs, as the person (or a signal) sets it: where it falls.
struct StopCase {
    const char* name;
    // With 0 the condition holds at the first question, before any order. With 2 it turns true
    // while order 42 is being checked, and takes effect before order 43.
    std::size_t afterRequests; // the stop is asked for once the manager has had this many
    // The orders expected to be finished. Its size is also the expected number of requests, lines
    // and occurrences, and the bar's final position.
    std::vector<double> checked;
    const char* label;
};

class TaxCheckStop : public TaxCheck, public ::testing::WithParamInterface<StopCase> {};

// The check asks before each order, never inside one: the orders before the stop keep their
// mark and occurrence, those after it are left as they were (still ticked, unmarked), the label
// says where it stopped, and the export after it does not run.
TEST_P(TaxCheckStop, StopsBetweenOrdersAndSaysWhere) {
    const StopCase& c = GetParam();
    // Three different customers, so that each order costs exactly one request. A repeated customer
    // would be answered from the cache, and the request count would no longer tell where the batch
    // is.
    answers({{{"cnpj", "12345678000195"}, {"registrations", {registration("1", "1")}}},
             {{"cnpj", "34567890000117"}, {"registrations", {registration("4", "1")}}},
             {{"cnpj", "56789012000139"}, {"registrations", {registration("6", "1")}}}});
    add({41, 101, "12.345.678/0001-95", "MG", "J"});
    add({42, 104, "34.567.890/0001-17", "MG", "J"});
    add({43, 106, "56.789.012/0001-39", "MG", "J"});
    // Evaluated each time the Ui is asked about a stop. It depends on the request count and not on
    // time, so the stop falls at the same place in every run.
    m_ui.cancelWhen = [this, &c] { return requestCount() >= c.afterRequests; };
    // The stop reaches the caller as an exception instead of a return value, which is what keeps
    // the caller from going on to the export.
    EXPECT_THROW(run(), OperationCancelled);
    EXPECT_EQ(m_windows, 1);
    EXPECT_TRUE(m_batch->cancelled());
    EXPECT_EQ(requestCount(), c.checked.size());
    EXPECT_EQ(m_batch->lines().rowCount(), static_cast<int>(c.checked.size()));
    // The integers convert to double exactly, so find() can compare them by equality.
    for (double order : {41, 42, 43}) {
        const bool checked =
            std::find(c.checked.begin(), c.checked.end(), order) != c.checked.end();
        EXPECT_EQ(letter(order), checked ? "H" : "-") << order;
    }
    EXPECT_EQ(count("zenta_fin.ocorrencia_cliente"), static_cast<long>(c.checked.size()));
    // The registrations are all active, so no tick is cleared, neither before the stop nor after
    // it.
    EXPECT_EQ(m_pending.tickedRows(), (std::vector<int>{0, 1, 2}));
    ASSERT_FALSE(m_ui.progressCaptions().empty());
    EXPECT_EQ(m_ui.progressCaptions().back(), c.label);
    // The bar stays at the last finished order, 0 or 2 of 3, and is not filled up by the stop.
    EXPECT_EQ(m_ui.progressPositionValue(), static_cast<int>(c.checked.size()));
    EXPECT_EQ(m_ui.progressMaximumValue(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaxCheckStop,
    ::testing::Values(
        StopCase{"BeforeTheFirstOrder",
                 0,
                 {},
                 "Consulta cancelada pelo usuário antes do primeiro pedido: nenhum pedido foi "
                 "consultado."},
        StopCase{"AfterTheSecondOrder",
                 2,
                 {41, 42},
                 "Consulta cancelada pelo usuário após o pedido 42: os pedidos seguintes não "
                 "foram consultados."}),
    [](const auto& row) { return std::string(row.param.name); });

// What the batch window sees.
struct RecordingView : TaxCheckView {
    // All calls go into one list, so a test can check the order between labels, positions and
    // lines and not just their values.
    std::vector<std::string> events;
    void setLabel(const std::string& text) override { events.push_back("label " + text); }
    void setProgressMaximum(int maximum) override {
        events.push_back("maximum " + std::to_string(maximum));
    }
    void setProgressPosition(int position) override {
        events.push_back("position " + std::to_string(position));
    }
    void linesCleared() override { events.push_back("cleared"); }
    void lineAdded(const RowSet& lines, int row) override {
        // Reads the row during the call, so the batch must have filled in the situation before it
        // announces the line.
        events.push_back("line " + lines.value(row, "SITUACAO").toString());
    }
};

// Pins the exact sequence of calls on a view: reset first, then a position for each row, with a
// label and a line only for the checked one.
TEST_F(TaxCheck, TheWindowShowsLabelProgressAndLines) {
    answers({{{"cnpj", "12345678000195"}, {"registrations", {registration("1", "1")}}}});
    add({31, 103, "123.456.789-09", "MG", "F", 1, 0});
    add({32, 101, "12.345.678/0001-95", "MG", "J"});
    RecordingView view;
    m_batch = std::make_unique<TaxCheckBatch>(services(), m_pending, options());
    // Must be set before the check starts, because the reset calls come first.
    m_batch->setView(&view);
    EXPECT_TRUE(m_batch->gerenciaConsultaClienteSefaz(runWithoutWindow));
    // Row 1 is not ticked and gives only "position 1". For row 2 the position moves before the
    // label, and the line follows when the result is known.
    EXPECT_EQ(view.events, (std::vector<std::string>{
                               "cleared", "position 0", "label ", "maximum 2", "position 1",
                               "position 2", "label Consultando o Pedido... 32", "line HABILITADO",
                               "label Consulta concluída."}));
    // Captions go either to the view or to the Ui's panel, not to both; the count goes to both.
    EXPECT_TRUE(m_ui.progressCaptions().empty());
    // The console's panel behind the window ends on the same count.
    EXPECT_EQ(m_ui.progressMaximumValue(), 2);
    EXPECT_EQ(m_ui.progressPositionValue(), 2);
}

// Separates no lines at all from one empty line: the first gives null name and content, the second
// a file that holds just a line end.
TEST(CustomerRecords, OccurrenceWithoutLinesHasNoFile) {
    test::HostDatabase host;
    // An occurrence needs its customer in the register, so customer 5 is inserted before the
    // writer is called.
    host.run("insert into zenta_fin.cliente (codigo_cliente, razao_social) values (5, 'X')");
    RecordCustomerOccurrence(host.db(), "1", "texto", "Z", {}, 5, DateTime::fromParts(2024, 1, 9));
    RecordCustomerOccurrence(host.db(), "1", "texto", "Z", {""}, 5,
                             DateTime::fromParts(2024, 1, 9));
    // The two rows differ only in the file columns, so sorting by name with nulls first is what
    // makes row 0 the one without a file.
    const Result rows = host.db().query("select nome_arquivo, arquivo from "
                                        "zenta_fin.ocorrencia_cliente order by 1 nulls first");
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_TRUE(rows.isNull(0, "nome_arquivo"));
    EXPECT_TRUE(rows.isNull(0, "arquivo"));
    // The number "1" followed by the day 09012024, with day and month padded to two digits.
    EXPECT_EQ(rows.text(1, "nome_arquivo"), "109012024.xml");
    EXPECT_EQ(rows.text(1, "arquivo"), "\r\n");
}

} // namespace
} // namespace zenta
