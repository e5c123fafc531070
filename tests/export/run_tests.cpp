// The export and re-export runs over hand-built order lists: which files, which state rows,
// which messages, and the two faults the runs no longer have.

#include "export/core/export_run.h"
#include "export/core/integration_states.h"
#include "export/core/messages.h"
#include "host/core/cp1252.h"
#include "host/core/helpers.h"
#include "host/workbook/workbook.h"
#include "tests/export/export_fixture.h"
#include "tests/support/protocol_trace.h"
#include "tests/support/ui_messages.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace zenta {
namespace {

using test::FakeConsole;
using test::fileLines;
using test::folderFiles;
using Lines = std::vector<std::string>;

// A spreadsheet writer that remembers what it was asked to do.
struct RecordedSheet {
    std::string name;
    // Keyed by column alone, while the cell maps below use {row, column}. Both count from zero,
    // and the tests find the headings in row 0 and the first data row in row 1.
    std::map<int, double> widths;
    std::map<std::pair<int, int>, std::string> texts;
    std::map<std::pair<int, int>, double> numbers;
    std::map<std::pair<int, int>, std::pair<double, std::string>> dates; // day count, format
};

// Lives in the fixture rather than in a writer, so a test can still read what was written after
// the run is done with its workbooks. Several workbooks may record into one object: their sheets
// follow each other in the order they were added, and saved lists the paths in the order of
// saving.
struct RecordedBook {
    std::vector<RecordedSheet> sheets;
    std::vector<std::filesystem::path> saved;
};

// Writes through to a RecordedSheet it doesn't own. That record is an element of
// RecordedBook::sheets, so this object may be used only until another sheet is added to the same
// record, since growing the vector can move its elements.
class RecordingSheet : public workbook::Worksheet {
public:
    explicit RecordingSheet(RecordedSheet& sheet) : m_sheet(sheet) {}
    void setColumnWidth(int column, double characters) override {
        m_sheet.widths[column] = characters;
    }
    void writeText(int row, int column, std::string_view text,
                   const workbook::CellFormat&) override {
        m_sheet.texts[{row, column}] = std::string(text);
    }
    void writeNumber(int row, int column, double value, const workbook::CellFormat&) override {
        m_sheet.numbers[{row, column}] = value;
    }
    // Stores the date as a day count, so a test can compare it with a plain number, and keeps the
    // number format beside it because the format decides how a spreadsheet shows that number.
    void writeDateTime(int row, int column, std::chrono::local_seconds value,
                       const workbook::CellFormat& format) override {
        m_sheet.dates[{row, column}] = {DateTime(value).dayCount(), format.numberFormat};
    }
    // Leaves no trace on purpose: a blank cell looks like one never written, and tests check for
    // it with count() == 0.
    void writeBlank(int, int, const workbook::CellFormat&) override {}

private:
    RecordedSheet& m_sheet;
};

class RecordingBook : public workbook::Workbook {
public:
    RecordingBook(RecordedBook& record, bool failSave) : m_record(record), m_failSave(failSave) {}
    workbook::Format format() const override { return workbook::Format::Xls; }
    // Appends a new record and replaces the current sheet writer, which destroys the one handed
    // out before. A caller must therefore finish one sheet before it adds the next and must not
    // keep the earlier reference.
    workbook::Worksheet& addWorksheet(std::string_view name) override {
        m_record.sheets.push_back({std::string(name), {}, {}, {}, {}});
        m_sheet = std::make_unique<RecordingSheet>(m_record.sheets.back());
        return *m_sheet;
    }
    // Throws before it touches the disk or the record, so a failed save leaves neither a file nor
    // an entry in saved. A successful one writes a small placeholder file, not a real spreadsheet.
    void save(const std::filesystem::path& path) const override {
        if (m_failSave)
            throw std::runtime_error("cannot write " + path.string());
        std::ofstream(path) << "workbook";
        m_record.saved.push_back(path);
    }

private:
    RecordedBook& m_record;
    bool m_failSave;
    // Owns the sheet that addWorksheet returned by reference, which keeps that reference valid
    // until the next addWorksheet or the end of the book.
    std::unique_ptr<RecordingSheet> m_sheet;
};

// Common ground of the export tests. GoogleTest builds a new fixture for each test, so database
// contents, temporary folder, scripted answers and messages don't carry over. A test picks a
// layout with console(), adds list rows, queues its confirmations, starts the run, and then reads
// back files, states and messages.
class ExportRun : public testing::Test {
protected:
    void SetUp() override {
        m_ui.setDefaultAnswer(std::nullopt);
        test::loadExportFixture(m_database, folder());
    }
    Database& db() { return m_database.db(); }
    // Names a subfolder of the temporary directory without creating it. Whether it exists after a
    // run depends on the layout, so some tests create it themselves first.
    std::string folder() const { return (m_dir.path() / "remessa").string(); }

    // Builds a console with empty lists for the given layout number. In the tests below 1 is the
    // generic layout, 2 Visilog, 3 PathFind and 5 Roadnet. A second call destroys the earlier
    // console, so references to it end there, while the database and the scripted UI carry on.
    FakeConsole& console(int layout) {
        m_console = std::make_unique<FakeConsole>(db(), m_ui, layout, folder());
        return *m_console;
    }
    // A pending-list row with what every layout reads.
    static void addRow(RowSet& rows, long long order, long long customer,
                       const char* situacao = "L", int ticked = 1) {
        FakeConsole::addPendingRow(rows, order, customer, situacao, ticked);
    }
    std::vector<std::string> messages() const { return test::messageLines(m_ui); }
    Lines states() { return test::integrationStates(db()); }
    // Writes state rows (a VALUES list) and draws a number: the one drawn next is that + 1.
    std::int64_t statesThenDraw(const char* rows) {
        // The rows bring their own ids, so inserting them doesn't advance the sequence.
        m_database.run(std::string("INSERT INTO zenta_ven.pedido_integracao (id_pedido_integracao,"
                                   " sequencial_pedido, situacao_pedido, situacao_integracao,"
                                   " nome_arquivo) VALUES ") +
                       rows);
        // nextval uses up the number it returns, which makes it a firm baseline: if it returns 5,
        // the next row created by the code under test gets 6. Tests compare with this value
        // instead of assuming where the sequence starts.
        return db().scalar("SELECT nextval('zenta_ven.sq_pedido_integracao')").toInt();
    }
    // Reads the order numbers staged under key 1, sorted so that the comparison doesn't depend on
    // insertion order. A completed run leaves its orders there, which lets a test see afterwards
    // what was selected, and a cancelled run must leave none.
    std::vector<long long> staged() {
        const Result r =
            db().query("SELECT numero FROM zenta.clausula_in WHERE chave = 1 ORDER BY numero");
        std::vector<long long> numbers;
        for (int i = 0; i < r.rowCount(); ++i)
            numbers.push_back(r.value(i, 0).toInt());
        return numbers;
    }
    // Takes the date through the database connection rather than from the local clock, in the form
    // used by the fixed-width file names: 14 March 2024 gives 14-03-2024.
    std::string today() { return ServerDateTime(db()).format("dd-mm-yyyy"); }

    test::HostDatabase m_database;
    test::TempDir m_dir;
    ScriptedUi m_ui;
    // Declared last so that it is destroyed first, before the UI and the database it was built
    // with.
    std::unique_ptr<FakeConsole> m_console;
};

// Six of the seven listed orders are ticked, so the order file must have six lines and the state
// table six rows. The unticked 7006 must show up in neither.
TEST_F(ExportRun, PathFindWritesTheFixedWidthSetAndOneStateRowPerOrder) {
    FakeConsole& c = console(3);
    for (long long order : {7001, 7002, 7003, 7004, 7005, 7007})
        addRow(c.pendentes(), order, 201);
    addRow(c.pendentes(), 7006, 205, "L", 0); // not ticked
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c);

    // This layout records the full path of the order file in the state rows, whereas the generic
    // layout records the bare file name.
    const std::string pedidos = folder() + "/REMESSA_PEDIDO-" + today() + ".txt";
    EXPECT_EQ(folderFiles(folder()),
              (Lines{"REMESSA_CLIENTE-" + today() + ".txt", "REMESSA_PEDIDO-" + today() + ".txt",
                     "REMESSA_PRODUTO-" + today() + ".txt"}));
    EXPECT_EQ(fileLines(pedidos).size(), 6u);
    EXPECT_EQ(states(),
              (Lines{"7001|L|E|" + pedidos, "7002|L|E|" + pedidos, "7003|L|E|" + pedidos,
                     "7004|L|E|" + pedidos, "7005|L|E|" + pedidos, "7007|L|E|" + pedidos}));
    EXPECT_EQ(messages(), (Lines{std::string("confirmation: ") + msg::kConfirmaGeracao,
                                 "information: Arquivos gerados com sucesso!"}));
    EXPECT_EQ(c.searches(), 1); // the state update refreshes the lists
}

// The files and the state rows cover the same orders: a ticked order that the list's filter
// hides is neither written nor recorded, and stays pending.
TEST_F(ExportRun, OrderHiddenByTheFilterIsNeitherWrittenNorRecorded) {
    FakeConsole& c = console(3);
    addRow(c.pendentes(), 7001, 201);
    addRow(c.pendentes(), 7002, 202);
    // The list holds the rows at index 0 and 1, and the display now shows only index 0. The tick
    // on 7002 remains, so this tells a run that goes by ticks alone from one that also respects
    // the filter.
    c.setPendingDisplay({0}); // 7002 is filtered out, still ticked
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c);

    // Checks the selection itself before the files, so a failure shows whether the wrong orders
    // were chosen or the right ones were written wrongly.
    EXPECT_EQ(staged(), (std::vector<long long>{7001}));
    const auto lines = fileLines(folder() + "/REMESSA_PEDIDO-" + today() + ".txt");
    ASSERT_EQ(lines.size(), 1u);
    // The order number fills 15 characters from offset 43, padded with zeros on the left: 7001
    // becomes 000000000007001.
    EXPECT_EQ(lines[0].substr(43, 15), "000000000007001");
    const auto customers = fileLines(folder() + "/REMESSA_CLIENTE-" + today() + ".txt");
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].substr(2, 3), "201");
    // ASSERT rather than EXPECT, because the next line indexes the first element and must not run
    // on an empty list.
    ASSERT_EQ(states().size(), 1u);
    EXPECT_EQ(states()[0].substr(0, 5), "7001|");
}

// One way for a run to end before it writes anything: the settings that cause it, the messages
// expected in order, and the expected state of the progress panel.
struct StopCase {
    const char* name;
    int layout;
    bool confirm;
    std::string folder; // "keep": the fixture's
    bool tick;
    Lines messages;
    // In the table below the panel ends up hidden exactly in the cases that report an error. Where
    // the user declines, or the run stops without a word, it stays as it was.
    bool panelHidden;
    // GoogleTest calls this when it prints a parameter, so a failure shows the case name instead
    // of the raw bytes of the struct.
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class ExportRunStops : public ExportRun, public testing::WithParamInterface<StopCase> {};

// Runs one order through each case and checks that no file and no state row results. How the run
// ends is left open, by a normal return or by SilentCancel, as the messages and the panel tell the
// cases apart.
TEST_P(ExportRunStops, NothingIsWrittenOrRecorded) {
    const auto& p = GetParam();
    FakeConsole& c = console(p.layout);
    if (p.folder != "keep")
        c.setFolder(p.folder);
    addRow(c.pendentes(), 7001, 201, "L", p.tick ? 1 : 0);
    // Shown beforehand so that a hidden panel at the end proves the run hid it.
    m_ui.progressShow();
    m_ui.answerConfirm(p.confirm);
    // Any exception other than SilentCancel escapes this block and fails the test.
    try {
        geraArquivosRoteirizacao(c);
    } catch (const SilentCancel&) {
    }
    EXPECT_EQ(messages(), p.messages);
    EXPECT_TRUE(folderFiles(folder()).empty());
    EXPECT_TRUE(states().empty());
    EXPECT_EQ(!m_ui.progressVisible(), p.panelHidden);
}

// The question that opens an export run, shared by the expected message lists from here on.
// Re-export asks a different one, msg::kConfirmaReenvio.
const std::string kAsk = std::string("confirmation: ") + msg::kConfirmaGeracao;

// The layouts differ when nothing is ticked: 3 and 5 report an error, while 1 and 2 stop silently
// after the question. A folder of blanks counts as not configured just like an empty one, which
// the two NoFolder cases cover. The lambda at the end turns the case name into the test name, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportRunStops,
    testing::Values(StopCase{"Declined", 3, false, "keep", true, {kAsk}, false},
                    StopCase{"NoFolder",
                             3,
                             true,
                             "  ",
                             true,
                             {kAsk, std::string("error: ") + msg::kCaminhoNaoConfigurado},
                             true},
                    StopCase{"NothingTicked",
                             3,
                             true,
                             "keep",
                             false,
                             {kAsk, std::string("error: ") + msg::kSelecionePedido},
                             true},
                    StopCase{"RoadnetNothingTicked",
                             5,
                             true,
                             "keep",
                             false,
                             {kAsk, std::string("error: ") + msg::kSelecionePedido},
                             true},
                    StopCase{"GenericNothingTickedIsSilent", 1, true, "keep", false, {kAsk}, false},
                    StopCase{"GenericNoFolder",
                             1,
                             true,
                             "",
                             true,
                             {kAsk, std::string("error: ") + msg::kCaminhoNaoConfigurado},
                             true},
                    StopCase{
                        "VisilogNothingTickedIsSilent", 2, true, "keep", false, {kAsk}, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The person stopped the run (the console's "Cancelar", a signal to the command line) while it
// waited for the export lock or read the orders: no file of the layout is written, no state
// recorded, nothing left staged, and the run says so; once the stop is cleared the same run
// writes its files.
struct CancelCase {
    const char* name;
    int layout;
    // The fixture's rows carry what the fixed-width layouts read: those are run again.
    bool rerun;
};

class ExportRunCancelled : public ExportRun, public testing::WithParamInterface<CancelCase> {};

// Covers the stop itself for each layout and, where rerun is set, a second run on the same console
// and database to show that the first left nothing blocking behind.
TEST_P(ExportRunCancelled, BeforeTheFileNothingIsWrittenAndARerunWrites) {
    const CancelCase& p = GetParam();
    FakeConsole& c = console(p.layout);
    addRow(c.pendentes(), 7001, 201);
    m_ui.progressShow();
    m_ui.answerConfirm(true);
    // The request is made before the run starts, so the run meets it at its first check after the
    // confirmation. That is why the expected messages still begin with the question.
    m_ui.cancelFlag().request();
    // Cancelling surfaces as OperationCancelled, not as the SilentCancel that other stops use, so
    // callers can tell the two apart.
    EXPECT_THROW(geraArquivosRoteirizacao(c), OperationCancelled);
    EXPECT_EQ(messages(), (Lines{kAsk, std::string("warning: ") + msg::kExportacaoCancelada}));
    EXPECT_TRUE(folderFiles(folder()).empty());
    EXPECT_TRUE(states().empty());
    // A run that completes leaves its orders staged, so an empty list here shows that the
    // cancelled one cleaned up or never staged.
    EXPECT_TRUE(staged().empty());
    EXPECT_FALSE(m_ui.progressVisible());
    // The lists are searched again as part of the state update, which a cancelled run must not
    // reach.
    EXPECT_EQ(c.searches(), 0);
    if (!p.rerun)
        return;

    // Nothing of the stopped run (its lock, its staging) stands in the way of the next one.
    m_ui.cancelFlag().clear();
    // Drops the first run's messages. The confirmation is queued anew afterwards because this run
    // asks its question again.
    m_ui.clear();
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c);
    EXPECT_FALSE(folderFiles(folder()).empty());
    ASSERT_EQ(states().size(), 1u);
    EXPECT_EQ(states()[0].substr(0, 5), "7001|");
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExportRunCancelled,
                         testing::Values(CancelCase{"Generic", 1, false},
                                         CancelCase{"Visilog", 2, false},
                                         CancelCase{"PathFind", 3, true},
                                         CancelCase{"Roadnet", 5, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Roadnet has its own names for the order and product files but shares the customer file name with
// the PathFind set. It announces success twice, first for a single file and then for the set, and
// both messages must appear in that order.
TEST_F(ExportRun, RoadnetWritesItsSetAndTellsTwice) {
    FakeConsole& c = console(5);
    addRow(c.pendentes(), 7001, 201);
    addRow(c.pendentes(), 7004, 204);
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c);
    const std::string pedido = folder() + "/Pedido-" + today() + ".txt";
    EXPECT_EQ(folderFiles(folder()),
              (Lines{"Pedido-" + today() + ".txt", "Produto-" + today() + ".txt",
                     "REMESSA_CLIENTE-" + today() + ".txt"}));
    // Two orders give four product lines here, so this file isn't written one line per order.
    EXPECT_EQ(fileLines(folder() + "/Produto-" + today() + ".txt").size(), 4u);
    EXPECT_EQ(states(), (Lines{"7001|L|E|" + pedido, "7004|L|E|" + pedido}));
    EXPECT_EQ(messages(), (Lines{kAsk, "information: Arquivo gerado com sucesso!",
                                 "information: Arquivos gerados com sucesso!"}));
}

TEST_F(ExportRun, ReexportUnderRoadnetUsesTheFixedWidthSetAndKeepsTheRowIds) {
    FakeConsole& c = console(5);
    addRow(c.pendentes(), 7001, 201);
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c);
    // Kept for comparison after the re-export, which must update this row rather than delete it
    // and insert another. The query needs no filter because the one exported order is the only
    // row.
    const Value id = db().scalar("SELECT id_pedido_integracao FROM zenta_ven.pedido_integracao");

    // Cancelled in the host since: the re-export records the current status.
    addRow(c.enviados(), 7001, 201, "C");
    m_ui.clear();
    m_ui.answerConfirm(true);
    geraArquivosEnviados(c);
    const std::string pedidos = folder() + "/REMESSA_PEDIDO-" + today() + ".txt";
    EXPECT_TRUE(std::filesystem::exists(pedidos));
    EXPECT_TRUE(std::filesystem::exists(folder() + "/REMESSA_PRODUTO-" + today() + ".txt"));
    // The first run already wrote a customer file under this name, so the second takes the suffix
    // _1 instead of overwriting it. The order and product files need none, because Roadnet named
    // its own Pedido- and Produto- and the names are still free.
    EXPECT_TRUE(std::filesystem::exists(folder() + "/REMESSA_CLIENTE-" + today() + "_1.txt"));
    EXPECT_EQ(states(), (Lines{"7001|C|E|" + pedidos}));
    EXPECT_EQ(db().scalar("SELECT id_pedido_integracao FROM zenta_ven.pedido_integracao"), id);
    EXPECT_EQ(messages(), (Lines{std::string("confirmation: ") + msg::kConfirmaReenvio,
                                 "information: Arquivos gerados com sucesso!"}));
}

// Orders a web service took as a whole: a row in another state becomes "E" and keeps what else
// it records, a row already "E" stays as it is, and an order without one gets "F", "E", "API".
// Only that new row draws a number.
TEST_F(ExportRun, OrderTakenThroughTheApiRecordsItsStateOnce) {
    // The rows cover both existing cases: 7001 is in state C and must turn to E while keeping
    // A.txt, and 7002 is already E and must not change. 7003 has no row yet.
    const std::int64_t drawn =
        statesThenDraw("(901, 7001, 'C', 'C', 'A.txt'), (902, 7002, 'L', 'E', 'B.txt')");
    for (double order : {7001.0, 7002.0, 7003.0})
        gravaPedidoIntegradoApi(db(), order);
    EXPECT_EQ(states(), (Lines{"7001|C|E|A.txt", "7002|L|E|B.txt", "7003|F|E|API"}));
    // The id directly after the baseline shows that handling 7001 and 7002 used up no numbers,
    // although they were recorded first.
    EXPECT_EQ(db().scalar("SELECT id_pedido_integracao FROM zenta_ven.pedido_integracao"
                          " WHERE sequencial_pedido = 7003")
                  .toInt(),
              drawn + 1);
}

// The states of a run go out together: every record draws its number in record order, also one
// whose order has a row already, and an order recorded twice keeps the number of its first record
// and the statuses of its last.
TEST_F(ExportRun, StatesOfManyOrdersDrawTheirNumbersInRecordOrder) {
    const std::int64_t drawn = statesThenDraw("(901, 7001, 'C', 'C', 'A.txt')");
    // Traced by record: 7001 draws drawn + 1 but keeps its id 901, 7003 draws drawn + 2, 7002
    // draws drawn + 3, and the second 7003 draws drawn + 4, which goes unused because the order
    // keeps the number of its first record.
    gravaPedidoIntegracao(
        db(), {{7001, "L", "E"}, {7003, "L", "E"}, {7002, "F", "E"}, {7003, "C", "E"}}, "B.txt");
    EXPECT_EQ(states(), (Lines{"7001|L|E|B.txt", "7002|F|E|B.txt", "7003|C|E|B.txt"}));
    // Sorted by order number, not by record order, so index 1 is 7002 and index 2 is 7003. Hence
    // drawn + 3 comes before drawn + 2 below.
    const Result ids = db().query("SELECT id_pedido_integracao FROM zenta_ven.pedido_integracao"
                                  " ORDER BY sequencial_pedido");
    ASSERT_EQ(ids.rowCount(), 3);
    EXPECT_EQ(ids.value(0, 0).toInt(), 901);
    EXPECT_EQ(ids.value(1, 0).toInt(), drawn + 3);
    EXPECT_EQ(ids.value(2, 0).toInt(), drawn + 2);
    // Four records, four numbers drawn, including the two that ended up in no row.
    EXPECT_EQ(db().scalar("SELECT last_value FROM zenta_ven.sq_pedido_integracao").toInt(),
              drawn + 4);
}

// A failing state update is not swallowed: its error ends the run after the lists were
// searched again.
TEST_F(ExportRun, StateUpdateFailureEndsTheRunWithItsSentence) {
    FakeConsole& c = console(3);
    addRow(c.pendentes(), 7001, 201);
    // Without its sequence the state update can't number a new row, so the failure strikes at the
    // recording step, after the order was accepted for export.
    db().execute("DROP SEQUENCE zenta_ven.sq_pedido_integracao");
    m_ui.answerConfirm(true);
    // Written as try and catch instead of EXPECT_THROW because the text of the error is checked
    // too. FAIL covers the case that nothing is thrown.
    try {
        geraArquivosRoteirizacao(c);
        FAIL() << "the run went on";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "Sequence ZENTA_VEN.SQ_PEDIDO_INTEGRACAO não existe!");
    }
    // The search count shows that the lists were refreshed even though the update failed.
    EXPECT_EQ(c.searches(), 1);
    EXPECT_TRUE(states().empty());
}

// Fixture for layout 1, whose list rows carry the customer's name, address and phone numbers
// themselves, unlike the short rows that addRow makes.
class GenericRun : public ExportRun {
protected:
    // The inactive argument drives two fields together: left out, PEDIDO_INATIVO is null and
    // SITUACAO is L; given, for instance as S, it is stored as it is and SITUACAO becomes C.
    static void addGenericRow(RowSet& rows, double customer, double order, double weight,
                              double volume, const char* inactive = nullptr) {
        FakeConsole::addOrderRow(rows, {{"SEQUENCIAL_PEDIDO", Value(order)},
                                        {"CODIGO_CLIENTE", Value(customer)},
                                        {"PEDIDO_INATIVO", inactive ? Value(inactive) : Value()},
                                        {"SITUACAO", Value(inactive ? "C" : "L")},
                                        {"TOTAL_PESO", Value(weight)},
                                        {"TOTAL_QTDE", Value(volume)},
                                        {"RAZAO_SOCIAL", Value("JOÃO & FILHOS LTDA")},
                                        {"ENDERECO", Value("AV BRASIL, 100")},
                                        {"CIDADE", Value("SAO PAULO")},
                                        {"ESTADO", Value("SAO PAULO")},
                                        {"CEP", Value("01310100")},
                                        {"TELEFONE", Value("1132581500")},
                                        {"FAX", Value("1132581500")}});
    }
};

TEST_F(GenericRun, WritesCliAndPedAndRecordsTheBareName) {
    FakeConsole& c = console(1);
    std::filesystem::create_directories(folder()); // this layout never creates it
    addGenericRow(c.pendentes(), 123, 4567, 1500.5, 10);
    addGenericRow(c.pendentes(), 123, 4568, 0.25, 1, "S");
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c);

    // The two files are told apart by their place in the listing, with CLI expected before PED,
    // and the prefix checks below confirm it.
    const Lines files = folderFiles(folder());
    ASSERT_EQ(files.size(), 2u);
    const std::string cli = files[0];
    const std::string ped = files[1];
    EXPECT_EQ(cli.substr(0, 3), "CLI");
    EXPECT_EQ(ped.substr(0, 3), "PED");
    // The time in the name can't be predicted, so only the length is compared, against a sample
    // name of 22 characters. The date part is checked exactly on the next line.
    EXPECT_EQ(ped.size(), std::string("PED14032024_093015.txt").size());
    EXPECT_EQ(ped.substr(3, 8), ServerDateTime(db()).format("ddmmyyyy"));
    // Two orders of one customer: one customer line.
    EXPECT_EQ(
        fileLines(folder() + "/" + cli),
        (Lines{std::string(12, ' ') + "123" + test::pad(toWindows1252("JOÃO & FILHOS LTDA"), 60) +
               test::pad("AV BRASIL, 100", 50) + test::pad("SAO PAULO", 30) +
               test::pad("SAO PAULO", 20) + "  01310100" + test::lpad("1132581500", 20) +
               test::lpad("1132581500", 20)}));
    // Each line is 15 characters of customer, 15 of order, one for the inactive flag, then weight
    // and volume with 16 each. The numbers have nine digits, a comma and six decimals, so 1500.5
    // becomes 000001500,500000. An active order leaves a space for the flag, which keeps the later
    // columns in place.
    EXPECT_EQ(fileLines(folder() + "/" + ped),
              (Lines{std::string(12, ' ') + "123" + std::string(11, ' ') + "4567" + " " +
                         "000001500,500000" + "000000010,000000",
                     std::string(12, ' ') + "123" + std::string(11, ' ') + "4568" + "S" +
                         "000000000,250000" + "000000001,000000"}));
    EXPECT_EQ(states(), (Lines{"4567|L|E|" + ped, "4568|C|E|" + ped}));
    EXPECT_EQ(messages(), (Lines{kAsk, "information: Arquivo gerado com sucesso!"}));
    EXPECT_EQ(m_ui.progressCaptions().back(), "Gerando Arquivo " + ped + "...");
}

// A line break in a list text cannot open another record of the fixed-width files.
TEST_F(GenericRun, LineBreaksInTextsStayInTheirField) {
    FakeConsole& c = console(1);
    std::filesystem::create_directories(folder());
    addGenericRow(c.pendentes(), 123, 4567, 1, 1);
    // The carriage return and line feed together must turn into one space, not two, as the
    // expected JOAO 999 INJETADO shows.
    c.pendentes().setValue(0, "RAZAO_SOCIAL", Value("JOAO\r\n999 INJETADO"));
    c.pendentes().setValue(0, "ENDERECO", Value("RUA\nA"));
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c);

    const Lines files = folderFiles(folder());
    ASSERT_EQ(files.size(), 2u);
    const Lines cli = fileLines(folder() + "/" + files[0]);
    // A break that got through would make a second line here, so the count is checked before the
    // fields are.
    ASSERT_EQ(cli.size(), 1u);
    // The name starts at offset 15, after the customer code, and takes 60 characters, so the
    // address starts at 75. Finding RUA A exactly there shows that the cleaned name is still
    // padded to its full width.
    EXPECT_EQ(cli[0].substr(15, 60), test::pad("JOAO 999 INJETADO", 60));
    EXPECT_EQ(cli[0].substr(75, 50), test::pad("RUA A", 50));
}

TEST_F(GenericRun, MissingFolderEndsSilently) {
    FakeConsole& c = console(1);
    // A folder that is configured but doesn't exist is a different case from a blank one: this
    // layout ends with SilentCancel and no error message.
    c.setFolder(folder() + "/nao/existe");
    addGenericRow(c.pendentes(), 123, 4567, 1, 1);
    m_ui.answerConfirm(true);
    EXPECT_THROW(geraArquivosRoteirizacao(c), SilentCancel);
    EXPECT_EQ(messages(), (Lines{kAsk}));
    EXPECT_TRUE(states().empty());
}

// Fixture for the spreadsheet layout. It seeds the customer states that decide who goes into the
// customer workbook and supplies a factory of recording workbooks, so most tests can check cells
// without reading a spreadsheet.
class VisilogRun : public ExportRun {
protected:
    void SetUp() override {
        ExportRun::SetUp();
        // Two of the three starting positions of a customer: 302 was sent already (E) and 303 is
        // marked to be sent again (P). The third, a new customer such as 301, is the absence of a
        // row.
        db().execute("INSERT INTO zenta_ven.cliente_integracao VALUES"
                     " (900, 302, 'E', 'CLIant.xls'), (901, 303, 'P', 'CLIant.xls')");
    }
    // An absent delivery date is stored as a null value, not as a zero date, so the empty cell can
    // be tested. The length of numero matters for re-export, which is why it can be set.
    static void addVisilogRow(RowSet& rows, double order, double customer, const char* name,
                              std::optional<DateTime> delivery, const char* numero = "100") {
        FakeConsole::addOrderRow(rows, {{"SEQUENCIAL_PEDIDO", Value(order)},
                                        {"CODIGO_CLIENTE", Value(customer)},
                                        {"SITUACAO", Value("L")},
                                        {"NOME_FANTAZIA", Value(std::string("FANTASIA ") + name)},
                                        {"RAZAO_SOCIAL", Value(std::string("RAZAO ") + name)},
                                        {"DATA_ENTREGA", delivery ? Value(*delivery) : Value()},
                                        {"TOTAL_PESO", Value(12.5)},
                                        {"TOTAL_QTDE", Value(3.0)},
                                        {"VALOR_TOTAL", Value(99.9)},
                                        {"TEMPO_SERVICO", Value(20.0)},
                                        {"ENDERECO", Value("RUA A, 1")},
                                        {"NUMERO", Value(numero)},
                                        {"BAIRRO", Value("CENTRO")},
                                        {"CIDADE", Value("CAMPINAS")},
                                        {"UF", Value("SP")},
                                        {"CEP", Value("13000000")},
                                        {"SEQUENCIAL_REGIAO_VENDA", Value(2.0)},
                                        {"NOME", Value("INTERIOR")}});
    }
    // The factory makes a new book at each call, and they all record into m_books, so customer and
    // order sheets end up in one list. It captures the fixture by pointer and must not outlive it.
    WorkbookFactory recorder(bool failSave = false) {
        return [this, failSave] { return std::make_unique<RecordingBook>(m_books, failSave); };
    }
    Lines customerStates() { return test::customerIntegrationStates(db()); }

    RecordedBook m_books;
};

// Four orders of three customers, where 301 comes twice. The customer sheet must hold one row each
// for 301 and 303 and none for 302, while the order sheet holds all four orders.
TEST_F(VisilogRun, CustomersNewOrMarkedGoOnceAndOrdersAll) {
    FakeConsole& c = console(2);
    addVisilogRow(c.pendentes(), 9001, 301, "A", DateTime::fromParts(2024, 3, 15));
    addVisilogRow(c.pendentes(), 9002, 302, "B", std::nullopt);
    addVisilogRow(c.pendentes(), 9003, 303, "C", DateTime::fromParts(2024, 3, 16));
    addVisilogRow(c.pendentes(), 9004, 301, "A", DateTime::fromParts(2024, 3, 15));
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c, recorder());

    // One sheet per workbook, customers first. The references taken next stay valid because
    // nothing adds a sheet after the run.
    ASSERT_EQ(m_books.sheets.size(), 2u);
    const RecordedSheet& customers = m_books.sheets[0];
    const RecordedSheet& orders = m_books.sheets[1];
    EXPECT_EQ(customers.name, "Clientes_xls");
    EXPECT_EQ(orders.name, "Pedidos_xls");
    // A (new: "I") and C (marked: "A"); B was sent already.
    EXPECT_EQ(customers.texts.at({1, 0}), "I");
    EXPECT_EQ(customers.texts.at({1, 1}), "301");
    EXPECT_EQ(customers.texts.at({2, 0}), "A");
    EXPECT_EQ(customers.texts.at({2, 1}), "303");
    EXPECT_EQ(customers.texts.at({2, 2}), "RAZAO C");
    // No third data row, which shows that the second order of 301 didn't repeat the customer and
    // that 302 was left out.
    EXPECT_EQ(customers.texts.count({3, 0}), 0u);
    EXPECT_EQ(customers.texts.at({1, 23}), "2");        // Cod Regiao
    EXPECT_EQ(customers.texts.at({1, 24}), "INTERIOR"); // Descr. Regiao
    for (int column : {12, 13, 16, 17, 18, 34, 35})
        EXPECT_EQ(customers.numbers.at({1, column}), 0.0) << column;
    // The columns run from 0 to 35, and each has a width set.
    EXPECT_EQ(customers.widths.size(), 36u);
    EXPECT_EQ(customers.texts.at({0, 35}), "Longitude Transp");
    // The heading has 16 characters and the width is 19. Column 4 of the order sheet follows the
    // same pattern, with 23 characters and a width of 26.
    EXPECT_EQ(customers.widths.at(35), 19);

    // Every ticked order, in list order, with its trade name; the date as a day count.
    EXPECT_EQ(orders.texts.at({0, 4}), "Dt Prevista de Operacao");
    EXPECT_EQ(orders.widths.at(4), 26);
    EXPECT_EQ(orders.texts.at({1, 0}), "9001");
    EXPECT_EQ(orders.texts.at({1, 1}), "301");
    EXPECT_EQ(orders.texts.at({1, 2}), "FANTASIA A");
    // 45366 is 15 March 2024 counted in days from 30 December 1899, the day numbering that
    // spreadsheets use. The format has to match as well, or the cell would show the bare number.
    EXPECT_EQ(orders.dates.at({1, 4}), std::make_pair(45366.0, std::string("dd/mm/aaaa")));
    EXPECT_EQ(orders.dates.count({2, 4}), 0u); // no delivery date: empty cell
    EXPECT_EQ(orders.numbers.at({1, 5}), 12.5);
    EXPECT_EQ(orders.numbers.at({1, 8}), 20.0);
    // Checked on the last of the four orders, so the zeros are known to be filled in beyond the
    // first row.
    for (int column : {9, 10, 19, 20})
        EXPECT_EQ(orders.numbers.at({4, column}), 0.0) << column;
    EXPECT_EQ(orders.texts.at({4, 0}), "9004");
    EXPECT_EQ(orders.texts.count({5, 0}), 0u);

    ASSERT_EQ(m_books.saved.size(), 2u);
    const std::string cli = m_books.saved[0].filename().string();
    const std::string ped = m_books.saved[1].filename().string();
    // Joins the prefix and the extension and skips the time stamp between them, which the test
    // can't know in advance.
    EXPECT_EQ(cli.substr(0, 3) + cli.substr(cli.size() - 4), "CLI.xls");
    EXPECT_EQ(ped.substr(0, 3) + ped.substr(ped.size() - 4), "PED.xls");
    // 301 gets a new row and 303 turns from P to E, both naming the new file. 302 still names
    // CLIant.xls because it wasn't sent this time.
    EXPECT_EQ(customerStates(), (Lines{"301|E|" + cli, "302|E|CLIant.xls", "303|E|" + cli}));
    EXPECT_EQ(states(),
              (Lines{"9001|L|E|" + ped, "9002|L|E|" + ped, "9003|L|E|" + ped, "9004|L|E|" + ped}));
    EXPECT_EQ(messages(), (Lines{kAsk, "information: Arquivo gerado com sucesso!"}));
}

// However many customers the ticked orders have, and however often each comes, the run reads
// their states in one statement.
TEST_F(VisilogRun, CustomersStatesAreReadTogetherWhateverTheirNumber) {
    // Runs one export with the given pairs of order and customer and returns its number of round
    // trips to the database. Each call uses a fresh console, so the lists hold just these orders,
    // while customer states carry over from one call to the next.
    auto statementsFor = [&](const std::vector<std::pair<double, double>>& orders) {
        FakeConsole& c = console(2);
        for (const auto& [order, customer] : orders)
            addVisilogRow(c.pendentes(), order, customer, "X", std::nullopt);
        m_ui.answerConfirm(true);
        // Started after the rows and the answer are set up and stopped right after the run, so
        // that the count covers the export alone.
        test::ProtocolTrace trace(m_database.hostConnection(), m_dir.path() / "trace.txt");
        geraArquivosRoteirizacao(c, recorder());
        return trace.stop().roundTrips();
    };
    const long one = statementsFor({{9001, 301}});
    // 302 is known to Visilog, 303 asks to be sent again, 304 and 305 are new.
    const long many = statementsFor(
        {{9002, 302}, {9003, 304}, {9004, 303}, {9005, 302}, {9006, 305}, {9007, 304}});
    // Six orders of four customers must cost no more round trips than one order. A query or an
    // insert per order or customer would make the second count larger.
    EXPECT_EQ(many, one);
    // saved holds four paths by now: 0 and 1 are the customer and order files of the first run, 2
    // and 3 those of the second. Hence 301 names index 0 and the later customers index 2.
    EXPECT_EQ(customerStates(),
              (Lines{"301|E|" + m_books.saved[0].filename().string(), "302|E|CLIant.xls",
                     "303|E|" + m_books.saved[2].filename().string(),
                     "304|E|" + m_books.saved[2].filename().string(),
                     "305|E|" + m_books.saved[2].filename().string()}));
}

// Compares a first export with a re-export of the same order. The re-export includes a customer
// already in state E and cuts the address number to 15 characters, while the first export writes
// all 20.
TEST_F(VisilogRun, ReexportSendsEveryCustomerAndCutsTheNumber) {
    const char* longNumber = "12345678901234567890";
    FakeConsole& c = console(2);
    addVisilogRow(c.pendentes(), 9002, 302, "B", std::nullopt, longNumber);
    addVisilogRow(c.enviados(), 9002, 302, "B", std::nullopt, longNumber);
    m_ui.answerConfirm(true);
    geraArquivosRoteirizacao(c, recorder());
    ASSERT_EQ(m_books.sheets.size(), 1u); // B is known to Visilog: orders only
    EXPECT_EQ(m_books.sheets[0].texts.at({1, 12}), longNumber);

    // Emptied so that the indexes below start at 0 again. The next recorder writes into this same
    // object.
    m_books = {};
    m_ui.answerConfirm(true);
    geraArquivosEnviados(c, recorder());
    ASSERT_EQ(m_books.sheets.size(), 2u);
    EXPECT_EQ(m_books.sheets[0].texts.at({1, 0}), "A");
    // The first 15 of the 20 characters. The number stands in column 4 of the customer sheet and
    // in column 12 of the order sheet, and both are cut.
    EXPECT_EQ(m_books.sheets[0].texts.at({1, 4}), "123456789012345");
    EXPECT_EQ(m_books.sheets[1].texts.at({1, 12}), "123456789012345");
}

TEST_F(VisilogRun, SaveFailureIsToldAndNothingIsRecorded) {
    FakeConsole& c = console(2);
    addVisilogRow(c.pendentes(), 9001, 301, "A", std::nullopt);
    m_ui.answerConfirm(true);
    // 301 is a new customer, so the customer workbook is saved first and fails first. The run must
    // end there, before it records any state.
    EXPECT_THROW(geraArquivosRoteirizacao(c, recorder(true)), SilentCancel);
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[1].kind, MessageKind::Warning);
    // rfind with position 0 finds a match only at the start, so this tests the beginning of the
    // message. The rest holds a file name with a time stamp and is left out.
    EXPECT_EQ(
        m_ui.messages()[1].text.rfind(std::string(msg::kErroSalvarPlanilha) + folder() + "/CLI", 0),
        0u);
    EXPECT_TRUE(states().empty());
    // 301 has no row and 303 is still marked P, so both would be picked up again by the next run.
    EXPECT_EQ(customerStates(), (Lines{"302|E|CLIant.xls", "303|P|CLIant.xls"}));
}

// The customers' states go out together as the orders' do: every record draws its number in
// record order, also one whose customer has a row already, and a customer recorded twice keeps
// the number of its first record and the status of its last.
TEST_F(VisilogRun, CustomerStatesDrawTheirNumbersInRecordOrder) {
    const std::int64_t drawn =
        db().scalar("SELECT nextval('zenta_ven.sq_cliente_integracao')").toInt();
    // Traced by record: 305 draws drawn + 1, 303 draws drawn + 2 but keeps 901, 304 draws drawn +
    // 3, and the last one draws drawn + 4. Its leading space must not make it another customer, so
    // 305 keeps drawn + 1 and takes the status C.
    gravaClienteIntegracao(db(), {{"305", "E"}, {"303", "E"}, {"304", "P"}, {" 305", "C"}},
                           "CLInovo.xls");
    EXPECT_EQ(customerStates(), (Lines{"302|E|CLIant.xls", "303|E|CLInovo.xls", "304|P|CLInovo.xls",
                                       "305|C|CLInovo.xls"}));
    const Result ids = db().query("SELECT id_cliente_integracao FROM zenta_ven.cliente_integracao"
                                  " ORDER BY codigo_cliente");
    ASSERT_EQ(ids.rowCount(), 4);
    // The rows are sorted by customer, so index 0 is 302, which isn't recorded here, and indexes 1
    // to 3 are 303, 304 and 305.
    EXPECT_EQ(ids.value(1, 0).toInt(), 901);
    EXPECT_EQ(ids.value(2, 0).toInt(), drawn + 3);
    EXPECT_EQ(ids.value(3, 0).toInt(), drawn + 1);
    EXPECT_EQ(db().scalar("SELECT last_value FROM zenta_ven.sq_cliente_integracao").toInt(),
              drawn + 4);
}

TEST_F(VisilogRun, WriterThatCannotBeMadeEndsTheRun) {
    FakeConsole& c = console(2);
    addVisilogRow(c.pendentes(), 9002, 302, "B", std::nullopt);
    m_ui.answerConfirm(true);
    // Fails while the workbook is being made, a step earlier than the failing save above. The run
    // has to turn this exception into the warning below and end with SilentCancel instead of
    // letting it through.
    const WorkbookFactory none = []() -> std::unique_ptr<workbook::Workbook> {
        throw std::runtime_error("no spreadsheet writer");
    };
    EXPECT_THROW(geraArquivosRoteirizacao(c, none), SilentCancel);
    EXPECT_EQ(messages(), (Lines{kAsk, "warning: Erro ao abrir o Excel"}));
    EXPECT_TRUE(states().empty());
}

TEST_F(VisilogRun, DeclinedOverwriteWritesAndRecordsNothingForThatWorkbook) {
    FakeConsole& c = console(2);
    // 302 is in state E, so no customer workbook is made and the single overwrite question belongs
    // to the order workbook.
    addVisilogRow(c.pendentes(), 9002, 302, "B", std::nullopt);
    // Every name of the next minute exists already.
    const DateTime now = ServerDateTime(db());
    std::filesystem::create_directories(folder());
    // The file name carries the second in which the run makes it, which the test can't fix.
    // Creating the names for all seconds from now to now + 59 makes a clash certain as long as the
    // run gets there within that time.
    for (int s = 0; s < 60; ++s)
        std::ofstream(std::filesystem::path(folder()) /
                      ("PED" + now.addSeconds(s).format("ddmmyyyy_hhnnss") + ".xls"))
            << "old";
    // Answers are used in the order they are queued: the first starts the export, the second
    // refuses to overwrite the file.
    m_ui.answerConfirm(true);
    m_ui.answerConfirm(false);
    // Declining is not treated as a failure here: the run returns normally and adds no further
    // message.
    geraArquivosRoteirizacao(c, recorder());
    EXPECT_EQ(messages(), (Lines{kAsk, std::string("confirmation: ") + msg::kSobrescrever}));
    EXPECT_TRUE(m_books.saved.empty());
    EXPECT_TRUE(states().empty());
}

TEST_F(VisilogRun, RealWorkbookIsAnExcelFile) {
    FakeConsole& c = console(2);
    addVisilogRow(c.pendentes(), 9001, 301, "A", DateTime::fromParts(2024, 3, 15));
    std::filesystem::create_directories(folder());
    m_ui.answerConfirm(true);
    // Called without a factory, so the run uses its default spreadsheet writer and real files land
    // in the folder.
    geraArquivosRoteirizacao(c);
    const Lines files = folderFiles(folder());
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        const std::string bytes = test::readFile(std::filesystem::path(folder()) / file);
        // Only the signature at the start of each file is compared, which is enough to tell a real
        // workbook from the placeholder text that RecordingBook writes.
        EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) << file;
    }
}

} // namespace
} // namespace zenta
