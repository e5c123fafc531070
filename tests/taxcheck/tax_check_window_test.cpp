/*
 * Runs the tax check through its Qt window and compares what the user sees with what ends up in
 * the list and the database. The call under test returns only after the window has closed, so a
 * test that expects a window to stay open must arm its closer beforehand. A reader copies the
 * window's contents before it goes away, and a timer observes or presses buttons while the batch
 * is still on its worker. The tests cover a complete run, slow answers, a cancel, a list with
 * nothing to check and a batch that fails.
 */
#include "host/core/scripted_ui.h"
#include "host/core/settings.h"
#include "taxcheck/gui/consulta_cliente_sefaz_form.h"
#include "tests/support/qt_test.h"
#include "tests/support/test_services.h"
#include "tests/taxcheck/manager_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using nlohmann::json;
using test::registration;

// Keeps the same orders in the database and in the pending list. The services are built by each
// test at the call, from the database, Ui and settings held here.
class TaxCheckWindow : public ::testing::Test, protected test::ManagerFixture {
protected:
    TaxCheckWindow() {
        // Qt needs its application object before the first widget is created.
        test::ensureApplication();
        // add() fills these nine fields by position, so both lists must keep the same order.
        for (const char* field :
             {"SELECIONADO", "SEQUENCIAL_PEDIDO", "CODIGO_CLIENTE", "CGC", "UF", "TIPO_PESSOA",
              "CODIGO_EMPRESA", "CONSULTA_SEFAZ", "REPRESENTANTE"})
            m_pending.addField(field);
        // Here the time-out is passed through the settings. Tests whose answers are slow but must
        // arrive raise it to 5000 before the call.
        m_settings.set("taxcheck", "read_timeout_ms", "300");
    }

    // Each order is ticked, from MG and for a company; consultaSefaz = 0 makes one that needs no
    // check.
    void add(double order, double customer, const char* cgc, int consultaSefaz = 1) {
        m_host.db().execute("insert into zenta_ven.pedido (sequencial_pedido, codigo_empresa, "
                            "codigo_cliente) values (:p, 1, :c)",
                            {{"p", order}, {"c", customer}});
        m_pending.appendRow({1, order, customer, cgc, "MG", "J", 1, consultaSefaz, "CARLOS"});
    }

    RowSet m_pending;
    ScriptedUi m_ui;
    Settings m_settings;
};

// Closes the batch window once it has `lines` lines, noting what it showed.
struct Reader {
    explicit Reader(int expectedLines) : lines(expectedLines) {}
    // The fewest lines that must be in the list before the window may be closed.
    int lines;
    QString title;
    QString label;
    // Starting at -1, a window that was never read cannot pass for one whose bar stands at 0.
    int position = -1;
    int maximum = -1;
    std::vector<std::vector<QString>> cells;
    std::vector<QColor> colours;

    // Must be called before the check, which blocks until the window closes. The callbacks hold
    // this object's address, so it has to stay alive and in place until then.
    void watch() {
        test::closeShown<TF_ConsultaClienteSefazMultiSelecao>(
            [this](auto& window) { read(window); },
            [this](auto& window) {
                // All three conditions are needed: the worker has stopped, the lines have arrived
                // and the final label is shown. With fewer, the window could be read between the
                // last line and the last label.
                return !window.runner().running() && window.model()->rowCount() >= lines &&
                       window.label()->text() == QString::fromUtf8("Consulta concluída.");
            });
    }
    // Copies everything into plain values, because the tests compare them after the window has
    // closed.
    void read(TF_ConsultaClienteSefazMultiSelecao& window) {
        title = window.windowTitle();
        label = window.label()->text();
        position = window.progressBar()->value();
        maximum = window.progressBar()->maximum();
        const auto* model = window.model();
        for (int r = 0; r < model->rowCount(); ++r) {
            std::vector<QString> row;
            for (int c = 0; c < model->columnCount(); ++c)
                row.push_back(model->data(model->index(r, c), Qt::DisplayRole).toString());
            cells.push_back(row);
            // The colour is taken from column 2, the situation. A cell without one would give a
            // default brush, which is black and matches none of the expected colours.
            colours.push_back(
                model->data(model->index(r, 2), Qt::ForegroundRole).value<QBrush>().color());
        }
    }
};

// One active customer, one inactive and one whose answer takes 3000 ms against a 300 ms limit, so
// each result appears once with its colour.
TEST_F(TaxCheckWindow, ShowsOneColouredLinePerOrderAndClosesOnRequest) {
    answers({{{"cnpj", "12345678000195"}, {"registrations", {registration("1", "1")}}},
             {{"cnpj", "23456789000106"}, {"registrations", {registration("2", "0")}}},
             {{"cnpj", "45678901000128"}, {"delay_ms", 3000}}});
    add(1, 101, "12.345.678/0001-95");
    add(2, 102, "23.456.789/0001-06");
    add(3, 105, "45.678.901/0001-28");
    Reader reader(3);
    reader.watch();
    gerenciaConsultaClienteSefaz(nullptr, test::TestServices(m_host.db(), m_ui, m_settings),
                                 m_pending);

    EXPECT_EQ(reader.title, "Consulta Cliente Sefaz");
    // Done: the label says so, and the bar stands full.
    EXPECT_EQ(reader.label, QString::fromUtf8("Consulta concluída."));
    EXPECT_EQ(reader.maximum, 3);
    EXPECT_EQ(reader.position, 3);
    using Row = std::vector<QString>;
    EXPECT_EQ(reader.cells, (std::vector<Row>{
                                {"1", "     101-CARLOS", "HABILITADO", "NÃO"},
                                {"2", "     102-CARLOS", "BLOQUEADO", "SIM"},
                                {"3", "     105-CARLOS", "NAO CONSULTADO", "NÃO"},
                            }));
    // Red stands for two different results: blocked in row 1, not consulted in row 2. The ticks
    // below tell them apart, since only the blocked order loses its own.
    EXPECT_EQ(reader.colours, (std::vector<QColor>{Qt::darkGreen, Qt::red, Qt::red}));
    EXPECT_EQ(m_pending.tickedRows(), (std::vector<int>{0, 2}));
}

// What a timer of the program saw while the batch ran on its worker.
struct RunWatch {
    // Stays 0 if the window's event loop is held up for the whole run.
    int ticksWhileRunning = 0;
    bool linesWhileRunning = false; // the list showed a line before the batch ended
    std::string lastCount;          // the run panel's "registro n de m" as last seen
};

// Counts the turns of the event loop during the run; `onTick` acts on the running window.
class RunTimer {
public:
    // The watch is held by reference and must outlive the timer, so tests declare it first. onTick
    // is copied into the connection.
    RunTimer(RunWatch& watch,
             std::function<void(TF_ConsultaClienteSefazMultiSelecao&)> onTick = nullptr) {
        QObject::connect(&m_timer, &QTimer::timeout, [&watch, onTick] {
            // Finds a window only while its batch is running. Turns before it opens or after the
            // worker has ended are not counted.
            auto* window = test::shownWindow<TF_ConsultaClienteSefazMultiSelecao>(
                [](auto& w) { return w.runner().running(); });
            if (!window)
                return;
            ++watch.ticksWhileRunning;
            if (window->model()->rowCount() > 0)
                watch.linesWhileRunning = true;
            const auto* count = test::control<QLabel>(window->runner().panel(), "lblRegistro");
            // Empty texts are skipped so that the last real count is kept.
            if (!count->text().isEmpty())
                watch.lastCount = count->text().toStdString();
            if (onTick)
                onTick(*window);
        });
        // An interval of zero fires whenever the event loop has handled its waiting events, so
        // each tick proves that the loop turned.
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};

TEST_F(TaxCheckWindow, TheWindowKeepsItsEventLoopWhileTheManagerAnswersSlowly) {
    // Far above the 200 ms delays, so the answers are slow but do not time out.
    m_settings.set("taxcheck", "read_timeout_ms", "5000");
    // The second delay matters most: while that answer is awaited, the first order's line is
    // already in the list, which is what linesWhileRunning looks for.
    answers({{{"cnpj", "12345678000195"},
              {"registrations", {registration("1", "1")}},
              {"delay_ms", 200}},
             {{"cnpj", "34567890000117"},
              {"registrations", {registration("4", "1")}},
              {"delay_ms", 200}}});
    add(1, 101, "12.345.678/0001-95");
    add(2, 104, "34.567.890/0001-17");
    Reader reader(2);
    reader.watch();
    RunWatch watch;
    RunTimer timer(watch);
    gerenciaConsultaClienteSefaz(nullptr, test::TestServices(m_host.db(), m_ui, m_settings),
                                 m_pending);
    // The number of ticks depends on the machine's speed, so only its being above zero is checked.
    EXPECT_GT(watch.ticksWhileRunning, 0);
    EXPECT_TRUE(watch.linesWhileRunning);
    EXPECT_EQ(reader.label, QString::fromUtf8("Consulta concluída."));
    EXPECT_EQ(reader.position, 2);
    EXPECT_EQ(reader.maximum, 2);
    // The console's panel behind the window ends on the same count.
    EXPECT_EQ(m_ui.progressMaximumValue(), 2);
    EXPECT_EQ(m_ui.progressPositionValue(), 2);
    EXPECT_TRUE(m_ui.messages().empty());
}

// "Cancelar" on the run panel while the third of five orders is at the manager: that order is
// finished (an order's rows are one unit), the two after it are neither queried nor marked, the
// label and a message say where the check stopped, and the export after it does not run.
TEST_F(TaxCheckWindow, CancelarDuringTheThirdOrderStopsAfterIt) {
    // The third answer takes 1500 ms and would time out under the fixture's 300 ms.
    m_settings.set("taxcheck", "read_timeout_ms", "5000");
    const char* const cnpjs[] = {"12.345.678/0001-95", "23.456.789/0001-06", "34.567.890/0001-17",
                                 "56.789.012/0001-39", "67.890.123/0001-40"};
    // Runs parallel to cnpjs: entry i of both belongs to order i + 1.
    const double customers[] = {101, 102, 104, 106, 107};
    json list = json::array();
    for (int i = 0; i < 5; ++i) {
        // The third waits long enough for the test to press "Cancelar" while it is asked.
        list.push_back({{"cnpj", cnpjs[i]},
                        {"registrations", {registration(std::to_string(i + 1), "1")}},
                        {"delay_ms", i == 2 ? 1500 : 50}});
        add(i + 1, customers[i], cnpjs[i]);
    }
    answers(list);
    const std::string stopped = "Consulta cancelada pelo usuário após o pedido 3: os pedidos "
                                "seguintes não foram consultados.";
    Reader reader(3);
    // Reader::watch() waits for the label of a complete run, which a cancelled one never shows, so
    // this test supplies its own closing condition.
    test::closeShown<TF_ConsultaClienteSefazMultiSelecao>(
        [&reader](auto& window) { reader.read(window); },
        [&stopped](auto& window) {
            return !window.runner().running() &&
                   window.label()->text() == QString::fromStdString(stopped);
        });
    RunWatch watch;
    bool clicked = false;
    RunTimer timer(watch, [&](TF_ConsultaClienteSefazMultiSelecao& window) {
        // The third request has arrived once the count is 3, and its answer is still being held
        // back, so the click falls inside that order. The flag limits it to a single click.
        if (clicked || requestCount() < 3)
            return;
        clicked = true;
        test::control<QPushButton>(window.runner().panel(), "btnCancelar")->click();
    });
    // The caller gets SilentCancel, after the window has closed and the message has been given.
    EXPECT_THROW(gerenciaConsultaClienteSefaz(
                     nullptr, test::TestServices(m_host.db(), m_ui, m_settings), m_pending),
                 SilentCancel);
    // Checked first, since without the click the results below would say nothing about a cancel.
    ASSERT_TRUE(clicked);
    EXPECT_GT(watch.ticksWhileRunning, 0);
    // The panel counts the order being worked on within the whole list, so the cancel does not
    // change the 5.
    EXPECT_EQ(watch.lastCount, "registro 3 de 5");
    EXPECT_EQ(requestCount(), 3u);
    EXPECT_EQ(reader.label.toStdString(), stopped);
    EXPECT_EQ(reader.position, 3);
    EXPECT_EQ(reader.maximum, 5);
    using Row = std::vector<QString>;
    EXPECT_EQ(reader.cells, (std::vector<Row>{
                                {"1", "     101-CARLOS", "HABILITADO", "NÃO"},
                                {"2", "     102-CARLOS", "HABILITADO", "NÃO"},
                                {"3", "     104-CARLOS", "HABILITADO", "NÃO"},
                            }));
    // Joins the marks of all five orders into one string, sorted by number, so that checked and
    // unchecked orders are compared together.
    EXPECT_EQ(m_host.db().scalar("select string_agg(sequencial_pedido || ':' || "
                                 "coalesce(situacao_sintegra, '-'), ',' order by "
                                 "sequencial_pedido) from zenta_ven.pedido"),
              Value("1:H,2:H,3:H,4:-,5:-"));
    EXPECT_EQ(m_host.db().scalar("select string_agg(codigo_cliente::text, ',' order by "
                                 "codigo_cliente) from zenta_fin.ocorrencia_cliente"),
              Value("101,102,104"));
    // The orders after the stop are still ticked, and so are the first three, because their
    // customers are active.
    EXPECT_EQ(m_pending.tickedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m_ui.messages(), (std::vector<ScriptedUi::Message>{
                                   {MessageKind::Information, stopped, "Consulta Cliente Sefaz"}}));
}

TEST_F(TaxCheckWindow, NoWindowWithoutAnOrderToCheck) {
    answers(json::array());
    add(1, 101, "12.345.678/0001-95", 0);
    gerenciaConsultaClienteSefaz(nullptr, test::TestServices(m_host.db(), m_ui, m_settings),
                                 m_pending);
    // Looks through hidden top-level widgets too, so even a window that was created but not shown
    // would fail here.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TF_ConsultaClienteSefazMultiSelecao*>(widget), nullptr);
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(m_host.db().scalar("select count(*) from zenta_fin.ocorrencia_cliente"), Value(0));
}

// The list has enough columns to show that there is an order to check, but not those needed to
// check it. The exception arises during the batch and must reach the caller with its type kept.
TEST_F(TaxCheckWindow, ABatchThatFailsClosesTheWindowAndStopsTheCaller) {
    answers(json::array());
    add(1, 101, "12.345.678/0001-95");
    RowSet broken;
    for (const char* field : {"SELECIONADO", "SEQUENCIAL_PEDIDO", "CONSULTA_SEFAZ"})
        broken.addField(field);
    broken.appendRow({1, 1, 1}); // the customer's columns are missing
    // No closer is armed, so the window has to close by itself for this call to return.
    EXPECT_THROW(gerenciaConsultaClienteSefaz(
                     nullptr, test::TestServices(m_host.db(), m_ui, m_settings), broken),
                 std::out_of_range);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<TF_ConsultaClienteSefazMultiSelecao*>(widget);
        // A window object may still exist at this point, but it must not be visible.
        EXPECT_TRUE(window == nullptr || !window->isVisible());
    }
}

} // namespace
} // namespace zenta
