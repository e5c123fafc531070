// The windows of the route returns: the importers' inconsistency windows, the details window
// with its cross-docking tick and buttons, the driver's port on the desktop, and the Ravex route
// retrieval through the trip-monitoring window.

#include "console/gui/console_form.h"
#include "host/gui/qt_ui.h"
#include "returns/gui/inconsistency_window.h"
#include "returns/gui/returns_console.h"
#include "returns/gui/roteirizados_detalhes.h"
#include "tests/returns/returns_fixture.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/monitoring_window_watch.h"
#include "tests/support/qt_test.h"
#include "tests/support/test_services.h"
#include "tools/zenta-host/modal_driver.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace zenta {
namespace {

// Closes the next modal working window as soon as it shows, remembering what it showed.
struct ModalCloser {
    QString title;
    // Stays -1 unless the window shown holds a table named cxGridPendentes, so a missing grid can
    // be told from an empty one, which gives 0.
    int rows = -1;
    // Must be called before the code that opens the window, since a modal window blocks that code
    // until it is closed. The callbacks keep `this`, so the closer has to stay alive until the
    // window has been seen.
    void arm() {
        test::closeWhenShown(
            [] {
                // Tries the modal widget, then the active window, then a visible top-level window
                // with some modality. The loop does not stop early, but its `!window` test keeps
                // the first match; with no match the result is null.
                QWidget* window = QApplication::activeModalWidget();
                if (!window)
                    window = QApplication::activeWindow();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (!window && w->isVisible() && w->windowModality() != Qt::NonModal)
                        window = w;
                return window;
            },
            [this](QWidget& window) {
                // The values are copied while the window is still up, because the window of a
                // rejected import is deleted once it closes and a kept pointer would dangle.
                title = window.windowTitle();
                if (auto* grid = window.findChild<QTableWidget*>("cxGridPendentes"))
                    rows = grid->rowCount();
            });
    }
};

class ReturnWindows : public test::ReturnsFixture {
protected:
    // Qt cannot build a widget without an application object, so one is ensured here, before a
    // test body creates its first window.
    ReturnWindows() { test::ensureApplication(); }
    // Fills a log through a check-mode run instead of an import file: one entry for order 105,
    // which the fixture holds as cancelled, and one free message with order number 0. The log is
    // returned by value and so outlives the run.
    returns::InconsistencyLog rejectedLog() {
        returns::ReturnRun run(db(), m_ui, m_services.clock(), returns::Importer::PathFind, 1,
                               returns::RunMode::Check);
        run.pedidoRejeitado(7, 105, 1, "ABC-1234");
        // 300 characters are more than the message column takes, so this entry also covers the
        // shortening to 250.
        run.registraInconsistencia(7, 0, std::string(300, 'm'), 1, "ABC-1234");
        return run.log();
    }
};

TEST_F(ReturnWindows, InconsistencyWindowListsOrderPlateAndMessage) {
    const auto log = rejectedLog();
    TF_ImportacaoRoadnetRotas window(log, m_ui);
    EXPECT_EQ(window.windowTitle(), "Importação Roadnet Inconsistências");
    QTableWidget* grid = window.cxGridPendentes();
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Pedido");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Placa");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Mensagem");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "105");
    EXPECT_EQ(grid->item(0, 1)->text(), "ABC-1234");
    EXPECT_EQ(grid->item(0, 2)->text(), "O pedido está cancelado ou reprovado.");
    // Only the length is compared: of the 300 characters logged, 250 reach the grid.
    EXPECT_EQ(grid->item(1, 2)->text().size(), 250);
    // Read like the console's lists: numbers to the right, no row numbers.
    EXPECT_TRUE(grid->item(0, 0)->textAlignment() & Qt::AlignRight);
    // The alignment is a set of flags that may also hold a vertical one, so a single flag is
    // picked out with & rather than comparing the whole value.
    EXPECT_TRUE(grid->item(0, 1)->textAlignment() & Qt::AlignLeft);
    EXPECT_TRUE(grid->verticalHeader()->isHidden());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(window.btnExportarExcel()->toolTip(), "Exportar");

    // The answer to the file question is queued before the click, because click() runs the export
    // to its end before it returns; the file can then be looked for on the next line.
    m_ui.answerFile(m_dir / "inconsistencias.xlsx");
    window.btnExportarExcel()->click();
    EXPECT_TRUE(std::filesystem::exists(m_dir / "inconsistencias.xlsx"));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Exportação do grid concluída."});

    // An empty list exports too.
    returns::InconsistencyLog empty;
    TF_ImportacaoPathFindRotas pathFind(empty, m_ui);
    EXPECT_EQ(pathFind.windowTitle(), "Importação Pathfind Inconsistências");
    m_ui.answerFile(m_dir / "vazio.xls");
    // Calls the handler directly instead of going through the button, so this part does not depend
    // on the button's connection.
    pathFind.btnExportarExcelClick();
    EXPECT_TRUE(std::filesystem::exists(m_dir / "vazio.xls"));
    TF_ImportacaoVisilogRotas visilog(empty, m_ui);
    EXPECT_EQ(visilog.windowTitle(), "Importação de Rotas Visilog");
}

TEST_F(ReturnWindows, DetailsWindowShowsManifestsWithTheirOrdersAndTicks) {
    // The return has to be in the database before abre reads it. Manifests 80, 81 and 82 become
    // the tree's top-level items 0, 1 and 2, and the rest of the test addresses them by those
    // positions.
    addImportedReturn();
    TF_RoteirizadosDetalhes window(db(), m_ui);
    EXPECT_EQ(window.windowTitle(), "Pedidos Detalhes");
    window.abre(5, parameters(1));
    EXPECT_EQ(window.lblRetorno()->text(), "Retorno: 5");
    QTreeWidget* tree = window.cxGridPedidos();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->headerItem()->text(0), "Romaneio");
    EXPECT_EQ(tree->headerItem()->text(1), "Cross Docking");
    EXPECT_FALSE(tree->isColumnHidden(1));
    EXPECT_TRUE(tree->isColumnHidden(2)) << "ID Ravex only for Ravex 2.0";
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "80");
    EXPECT_EQ(tree->topLevelItem(0)->text(3), "01/03/2024");
    EXPECT_EQ(tree->topLevelItem(0)->text(5), "ABC-1234");
    EXPECT_FALSE(window.selecionarTodos()->isHidden());

    // Takes the manifest's position in the tree, unlike the method of the same name in
    // RoteirizadosDetalhes, which takes the manifest number. The null check is an ASSERT because
    // the lines below use the pointer.
    QTableWidget* orders = window.pedidosDoRomaneio(0);
    ASSERT_NE(orders, nullptr);
    ASSERT_EQ(orders->rowCount(), 3);
    EXPECT_EQ(orders->horizontalHeaderItem(5)->text(), "Ordem");
    EXPECT_EQ(orders->item(0, 0)->text(), "101");
    // Values as the console writes them, numbers to the right; the customer's name takes the
    // width that is left, the loading order only its own.
    EXPECT_EQ(orders->item(0, 4)->text(), "1.010,00");
    EXPECT_TRUE(orders->item(0, 4)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(orders->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
    EXPECT_EQ(orders->horizontalHeader()->sectionResizeMode(5), QHeaderView::ResizeToContents);
    // With stretchLastSection on, Qt ignores the resize mode of whichever column comes last, so
    // the modes checked above hold for every column only while it is off.
    EXPECT_FALSE(orders->horizontalHeader()->stretchLastSection());

    // Manifest 81 is loading: its row says so before anyone ticks it.
    EXPECT_EQ(tree->topLevelItem(1)->toolTip(0), QString::fromUtf8(kCarregamentoIniciadoHint));
    EXPECT_FALSE(tree->topLevelItem(1)->icon(0).isNull());
    // An item that was given no background returns a default brush of style NoBrush, so another
    // style means that the row is coloured. Manifest 80 serves as the plain row for comparison.
    EXPECT_NE(tree->topLevelItem(1)->background(0).style(), Qt::NoBrush);
    EXPECT_TRUE(tree->topLevelItem(0)->toolTip(0).isEmpty());
    EXPECT_TRUE(tree->topLevelItem(0)->icon(0).isNull());

    // Ticking manifest 80 marks it: its orders follow their delivery order.
    tree->topLevelItem(0)->setCheckState(1, Qt::Checked);
    EXPECT_EQ(scalar("select cross_docking from zenta_ven.romaneio where sequencial_romaneio = 80"),
              Value(1.0));
    // The table is fetched again rather than reusing `orders`, since the tick makes the window
    // read the orders anew. Orders 101, 102 and 103 have delivery orders 3, 1 and 2, so 102 now
    // comes first.
    EXPECT_EQ(window.pedidosDoRomaneio(0)->item(0, 0)->text(), "102");

    // Manifest 81 is loading: the tick goes back with the warning.
    tree->topLevelItem(1)->setCheckState(1, Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(1)->checkState(1), Qt::Unchecked);
    // Comparing the whole list proves that there was exactly one warning: when the window takes
    // the tick back, that second change of state must not warn again.
    EXPECT_EQ(messageTexts(), std::vector<std::string>{
                                  "Não é possível selecionar um Romaneio com o carregamento já "
                                  "iniciado!"});

    // Everything is unticked first so that the inversion has a known start: 80 and 82 go from
    // unticked to ticked, while 81 is passed over because its loading has started.
    window.desmarcarTodos()->click();
    EXPECT_EQ(tree->topLevelItem(0)->checkState(1), Qt::Unchecked);
    window.inverterSelecao()->click();
    EXPECT_EQ(tree->topLevelItem(0)->checkState(1), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(2)->checkState(1), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(1)->checkState(1), Qt::Unchecked);

    // Without cross-docking in the parameters, neither the tick nor the buttons show.
    m_host.run("UPDATE zenta_ven.parametros SET roteirizacao_crossdocking = 0, "
               "layout_exportacao_dados = 4");
    // The parameters are loaded again, as the earlier object still holds the values from before
    // the update. The same window is opened a second time and `tree` is still in use, so abre has
    // to refill the tree widget, not replace it.
    window.abre(5, parameters(1));
    EXPECT_TRUE(tree->isColumnHidden(1));
    EXPECT_FALSE(tree->isColumnHidden(2));
    EXPECT_TRUE(window.selecionarTodos()->isHidden());
    // Column 1 is hidden in the manifest tree only; column 1 of the order tables is a different
    // column and has to stay visible.
    EXPECT_FALSE(window.pedidosDoRomaneio(0)->isColumnHidden(1));
}

TEST_F(ReturnWindows, RejectedImportShowsItsWindowModallyThenRefreshes) {
    QWidget console;
    // The port gets a bare widget as parent and two callbacks. `calls` notes them in the order
    // they come, so both a missing and an extra call show up.
    QtReturnDriverPort port(&console, m_ui);
    std::vector<std::string> calls;
    port.onRefresh = [&] { calls.push_back("refresh"); };
    port.onFocusCompany = [&] { calls.push_back("focus"); };
    // The default answer accepts the question asked before the import, and the queued file answers
    // the file dialog. The file's only order is 105, which is cancelled, so one row is expected in
    // the inconsistency window.
    m_ui.setDefaultAnswer(true);
    m_ui.answerFile(writeFile("r.txt", {test::pathFindHeader("ABC-1234", "1", "10", "0"),
                                        test::pathFindStop("ABC-1234", "1", "10", "105")}));
    returns::DialogReturnFileSource file(m_ui);
    ModalCloser closer;
    // Armed before processarRetorno, which does not return until its modal window is closed.
    closer.arm();
    processarRetorno(m_services, parameters(1), 1, {&file, nullptr, nullptr}, port);
    EXPECT_EQ(closer.title, "Importação Pathfind Inconsistências");
    EXPECT_EQ(closer.rows, 1);
    EXPECT_EQ(calls, std::vector<std::string>{"refresh"});
    // The importer's window is a child of the console widget, so finding none proves that it was
    // deleted and not merely hidden; otherwise each rejected import would leave one more behind.
    EXPECT_TRUE(console.findChildren<TF_ImportacaoRotas*>().isEmpty()) << "released";

    // A null company stops the import at once: the console is asked to focus the company and no
    // second refresh follows. No closer is armed, because no window may open here.
    processarRetorno(m_services, parameters(1), Value(), {&file, nullptr, nullptr}, port);
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "focus"}));
}

// The console of a demo company with the route returns joined to it.
class ConsoleWithReturns : public ::testing::Test {
protected:
    ConsoleWithReturns() { test::ensureApplication(); }
    // Brings the console to the state the tests start from. The company is set in the database
    // session before the form is built, and the scripted Ui and the route returns are in place
    // before FormShow, so nothing in the form's start can reach a real dialog.
    void open(int company) {
        m_host.run("CALL pkg_zenta.set_empresa(" + std::to_string(company) + ")");
        m_form = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(m_services);
        m_form->state().setUi(m_ui);
        m_details = attachRouteReturns(*m_form, m_launcher);
        m_form->FormShow();
        // The tab at index 3 holds the routes. It is made current before the search is pressed, so
        // that the search fills the OrderPage::Roteirizados list, which the tests read.
        m_form->findChild<QTabWidget*>("pgPedidos")->setCurrentIndex(3);
        m_form->findChild<QPushButton*>("B_Localizar")->click();
    }
    // Makes the return with this stored file name the current row, as the page's buttons act on
    // the selected return.
    void selectRoute(const char* fileName) {
        const RowSet& rows = m_form->state().list(OrderPage::Roteirizados).rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.value(r, "NOME_ARQUIVO").toString() == fileName) {
                // `r` counts rows in the source list, while the view counts them in the proxy's
                // sorted and filtered order. Without the mapping another return could be selected.
                auto* proxy = m_form->listProxy(OrderPage::Roteirizados);
                m_form->listView(OrderPage::Roteirizados)
                    ->setCurrentIndex(proxy->mapFromSource(proxy->sourceModel()->index(r, 0)));
                return;
            }
        // FAIL() only leaves this helper, so the calling test goes on with whatever row was
        // current; the macro also requires the helper to return void.
        FAIL() << fileName << " not listed";
    }
    // Takes the button's object name, not its caption. The name must exist in the form, as the
    // found pointer is used directly.
    void click(const char* name) { m_form->findChild<QPushButton*>(name)->click(); }

    // The order of the members matters: the services are built from the database, the Ui and the
    // settings, and the form from the services. Destruction runs the other way, so the form goes
    // before what it uses.
    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    Settings m_settings;
    ScriptedUi m_ui;
    test::TempDir m_dir;
    // Shared with the console, so the test can still read which files were opened through its own
    // pointer.
    std::shared_ptr<test::RecordingLauncher> m_launcher =
        std::make_shared<test::RecordingLauncher>();
    test::TestServices m_services{m_host.db(), m_ui, m_settings};
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> m_form;
    // Not owned here: the window is a child of the form and is deleted with it.
    TF_RoteirizadosDetalhes* m_details = nullptr;
};

TEST_F(ConsoleWithReturns, RoutesPageButtonsReachTheReturns) {
    open(5);
    EXPECT_EQ(m_details->parent(), m_form.get()) << "the details window lives with the console";
    selectRoute("RETORNO_ROADNET_DEMO.txt");

    // The stored file goes to the temporary folder and to the desktop's application.
    ::setenv("TMPDIR", m_dir.path().c_str(), 1);
    // TMPDIR points at the test's own folder for this click only. The environment belongs to the
    // whole process, so a value left behind would reach later tests.
    click("btnVisualizarArq");
    ::unsetenv("TMPDIR");
    ASSERT_EQ(m_launcher->opened.size(), 1u);
    EXPECT_EQ(m_launcher->opened[0], m_dir / "RETORNO_ROADNET_DEMO.txt");
    EXPECT_TRUE(std::filesystem::exists(m_launcher->opened[0]));

    // Details of the selected return, modal; a double click acts the same.
    QString label;
    int manifests = -1;
    // Set up before the click, since the details window blocks the click until it is closed. The
    // finder gives null while the window is hidden, because the object exists from the moment the
    // returns are attached.
    test::closeWhenShown([&]() -> QWidget* { return m_details->isVisible() ? m_details : nullptr; },
                         [&](QWidget&) {
                             label = m_details->lblRetorno()->text();
                             manifests = m_details->cxGridPedidos()->topLevelItemCount();
                         });
    click("btnDetalhesRota");
    // The number is looked up by file name, so the test does not depend on how the demo data
    // numbers its returns. formatNumber then writes it as the label does.
    const double demo = m_host.db()
                            .scalar("select id_retorno_roteirizador from "
                                    "zenta_ven.retorno_roteirizador where nome_arquivo = "
                                    "'RETORNO_ROADNET_DEMO.txt'")
                            .toDouble();
    EXPECT_EQ(label.toStdString(), "Retorno: " + formatNumber(demo));
    EXPECT_EQ(manifests, 2);
    EXPECT_EQ(m_details->windowTitle(), "Pedidos Detalhes");

    // The undo is refused by the host: one of the manifests is loading.
    m_ui.answerConfirm(true);
    click("btnExcluirRota");
    // Message 0 is the question and message 1 the refusal; the size is asserted first because the
    // next lines read index 1.
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[1].text,
              "A rota não pode ser desfeita, verifique o motivo no campo inconsistências.");
    EXPECT_EQ(m_ui.messages()[1].title, m_form->windowTitle().toStdString());
    // The position is mapped back to the source list, so sorting in the view does not affect the
    // expected row 2.
    EXPECT_EQ(m_form->listProxy(OrderPage::Roteirizados)
                  ->mapToSource(m_form->listView(OrderPage::Roteirizados)->currentIndex())
                  .row(),
              2)
        << "the view stays on the return";
}

// How a window stood each time it came on screen.
class ShowRecorder : public QObject {
public:
    struct Shown {
        bool modal;
        bool maximised;
    };
    std::vector<Shown> shows;

protected:
    // Sees each event before the window does. It returns false for all of them, as true would
    // swallow the event and change the behaviour being recorded.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // The cast is valid only because the filter is installed on a widget; an object of
            // another kind must not be watched with it.
            const auto* window = static_cast<QWidget*>(watched);
            shows.push_back({window->isModal(), window->isMaximized()});
        }
        return false;
    }
};

TEST_F(ConsoleWithReturns, DetailsOpenModalAndMaximisedEveryTimeAndEscClosesOnlyThem) {
    open(5);
    // The console is really shown here, since the test later checks that Esc left it visible.
    m_form->show();
    selectRoute("RETORNO_ROADNET_DEMO.txt");
    ShowRecorder recorder;
    m_details->installEventFilter(&recorder);
    // The window object is kept and reused, so a second opening could come back with a state left
    // by the first closing. Both openings therefore get the same checks.
    for (int opening = 1; opening <= 2; ++opening) {
        bool inFront = false;
        bool escClosed = false;
        test::closeWhenShown(
            [&]() -> QWidget* { return m_details->isVisible() ? m_details : nullptr; },
            [&](QWidget&) {
                inFront = QApplication::activeModalWidget() == m_details;
                // Qt's shortcuts work only in the active window, so the details window is
                // activated before Esc is sent.
                QApplication::setActiveWindow(m_details);
                QTest::keyClick(m_details, Qt::Key_Escape);
                // Read right after the key press, before the helper closes the window itself;
                // later it would be hidden in any case and prove nothing about Esc.
                escClosed = !m_details->isVisible();
            });
        click("btnDetalhesRota");
        EXPECT_TRUE(inFront) << opening;
        EXPECT_TRUE(escClosed) << opening;
        EXPECT_TRUE(m_form->isVisible()) << "Esc leaves the console open, opening " << opening;
    }
    // Modal from the first paint: never on screen as an ordinary window beforehand.
    ASSERT_EQ(recorder.shows.size(), 2u);
    for (const auto& shown : recorder.shows) {
        EXPECT_TRUE(shown.modal);
        EXPECT_TRUE(shown.maximised);
    }
    // The recorder is a local object and the window outlives it, so the filter is taken off before
    // the test ends.
    m_details->removeEventFilter(&recorder);
}

TEST(DesktopLauncher, SaysSoWhenNoApplicationOpensTheFile) {
    test::ensureApplication();
    // The offscreen desktop opens nothing.
    ScriptedUi ui;
    QtDesktopLauncher launcher([&ui]() -> Ui& { return ui; });
    launcher.openWithDefaultApplication("/tmp/RETORNO.txt");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
    // The path is appended to the fixed text. The warning names the file, so the user can still
    // find and open it by hand.
    EXPECT_EQ(ui.messages()[0].text, std::string(kSemAplicativoParaArquivo) + "/tmp/RETORNO.txt");
}

TEST_F(ConsoleWithReturns, ProcessarRetornoImportsAndRefreshesTheRoutes) {
    open(3);
    // Counted before the import, so the check needs only the difference of one and not the number
    // of returns in the demo data.
    const int before = m_form->state().list(OrderPage::Roteirizados).rows().rowCount();
    m_ui.setDefaultAnswer(true);
    m_ui.answerFile(std::filesystem::path(ZENTA_SOURCE_DIR) /
                    "hostdb/demo/returns/pathfind_empresa3.txt");
    click("B_ProcessarRetorno");
    // The import also asks a question first, so the result is taken from the last message and not
    // from the first.
    EXPECT_EQ(m_ui.messages().back().text, "Arquivo importado com sucesso!");
    EXPECT_EQ(m_form->state().list(OrderPage::Roteirizados).rows().rowCount(), before + 1);
}

// Ravex 2.0: "&Processar Retorno" hands the retrieval to the trip-monitoring window in batch
// mode, which fetches the route, writes its manifest and stays modal with its log; once it is
// closed and released, the console searches again and lists the new return.
TEST_F(ConsoleWithReturns, RavexProcessarRetornoWritesTheManifestsThroughTheMonitoringWindow) {
    fake::FakePlatforms ravex;
    test::ravex::useFakeRavex(ravex, m_host);
    // The distance arrives as text with a decimal comma and not as a JSON number, so the import
    // has to convert it.
    const nlohmann::json rota = {{"id", "R-1"},
                                 {"veiculo", {{"placa", "ABC-1D23"}}},
                                 {"distanciaAjustadaemMetros", "48250,5"}};
    // Builds one item of a route: an order number with its loading order. Two of them make up the
    // route, orders 4001 and 4002 with loading orders 1 and 2.
    const auto pedido = [](int numero, int ordem) {
        return nlohmann::json{{"pedido", {{"numero", numero}, {"ordemCarregamento", ordem}}}};
    };
    // Two replies are needed: the list of routes and then the items of the one route found. The
    // R-1 in the second path has to match the id in `rota`.
    test::ravex::script(
        ravex, {test::ravex::ok("GET", "/rotas", nlohmann::json::array({rota})),
                test::ravex::ok("GET", "/rotas/R-1/itens",
                                nlohmann::json::array({pedido(4001, 1), pedido(4002, 2)}))});
    open(4);
    const int before = m_form->state().list(OrderPage::Roteirizados).rows().rowCount();

    // Created before the click, because the monitoring window is opened, closed and released while
    // the click runs; the watch keeps its log and showings for the checks afterwards.
    const test::MonitoringWindowWatch monitoringWindow;
    m_ui.setDefaultAnswer(true);
    click("B_ProcessarRetorno");

    EXPECT_EQ(monitoringWindow.log(),
              "Localizando Rotas\n\nRotas Localizadas\n\nIniciando Roteirização\n\n"
              "Roteirização id: R-1 concluída...\n");
    EXPECT_TRUE(monitoringWindow.batch());
    // The window shows twice, in this order: not modal while it works through the batch, then
    // modal so that its log can be read.
    EXPECT_EQ(monitoringWindow.showings(), (std::vector<std::string>{"not modal", "modal"}));
    EXPECT_TRUE(m_form->findChildren<test::MonitoringWindowWatch::Window*>().isEmpty())
        << "released";
    // Gathers the manifest and its orders in one row. The orders are sorted inside string_agg, as
    // the text comparison below would otherwise depend on the order in which the database returns
    // them.
    const Result manifest = m_host.db().query(
        "SELECT R.SEQUENCIAL_ROMANEIO, R.CODIGO_VEICULO,"
        "       (SELECT string_agg(P.SEQUENCIAL_PEDIDO::text, ',' ORDER BY P.SEQUENCIAL_PEDIDO)"
        "          FROM ZENTA_VEN.PEDIDO P"
        "         WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) PEDIDOS"
        "  FROM ZENTA_VEN.ROMANEIO R"
        " WHERE R.CODIGO_EMPRESA = 4 AND R.ID_INTEGRACAO_RAVEX = 'R-1'");
    ASSERT_EQ(manifest.rowCount(), 1);
    // The route carried only the plate ABC-1D23, so code 15 shows that the vehicle was looked up
    // by its plate.
    EXPECT_EQ(manifest.text(0, "CODIGO_VEICULO"), "15");
    EXPECT_EQ(manifest.text(0, "PEDIDOS"), "4001,4002");
    EXPECT_EQ(m_form->state().list(OrderPage::Roteirizados).rows().rowCount(), before + 1);
    // The question is the only message. Unlike the file import, success is reported in the
    // monitoring window's log and not in a box.
    EXPECT_EQ(test::messageLines(m_ui),
              std::vector<std::string>{"confirmation: Deseja Confirmar o Processo de Retorno?"});
}

// Turns Qt strings into standard ones, so the lists compare directly with literals and a failed
// check prints readable text.
std::vector<std::string> texts(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& text : list)
        out.push_back(text.toStdString());
    return out;
}

// The desktop's own dialogs, played by the screenshot run's driver: the question, the file
// dialog (typed into while it has the focus), the closing box, and on a second import of the
// same file the inconsistency window over the refusal box. Every press comes back.
TEST_F(ConsoleWithReturns, ProcessarRetornoThroughTheDesktopsDialogs) {
    open(3);
    QtUi desktop(m_form.get());
    // The form now asks through real Qt dialogs. `desktop` is a local object that the form
    // outlives, so the scripted Ui is put back at the end of the test.
    m_form->state().setUi(desktop);
    const int before = m_form->state().list(OrderPage::Roteirizados).rows().rowCount();
    auto* button = m_form->findChild<QPushButton*>("B_ProcessarRetorno");
    ASSERT_NE(button, nullptr);
    const QString file = QString::fromStdString(
        (std::filesystem::path(ZENTA_SOURCE_DIR) / "hostdb/demo/returns/pathfind_empresa3.txt")
            .string());

    // The file and the answer are set before press(), which plays the whole chain of dialogs and
    // returns only after the last one has closed.
    hostdriver::ModalDriver first(m_form.get());
    first.setFileToOpen(file);
    first.setAnswer(QMessageBox::Yes);
    first.press(*button);
    EXPECT_EQ(texts(first.boxes()),
              std::vector<std::string>(
                  {"Deseja Confirmar o Processo de Retorno?", "Arquivo importado com sucesso!"}));
    EXPECT_EQ(m_form->state().list(OrderPage::Roteirizados).rows().rowCount(), before + 1);

    int inconsistencies = -1;
    // A new driver starts with empty lists, so its boxes and windows belong to the second import
    // alone.
    hostdriver::ModalDriver second(m_form.get());
    second.setFileToOpen(file);
    second.setAnswer(QMessageBox::Yes);
    // The rows are counted while the window is open, since it is released after closing. -1 would
    // mean that the grid was never found.
    second.setWindowHandler([&](QWidget& window) {
        if (auto* grid = window.findChild<QTableWidget*>("cxGridPendentes"))
            inconsistencies = grid->rowCount();
        return true;
    });
    second.press(*button);
    EXPECT_EQ(texts(second.windows()), std::vector<std::string>({"F_ImportacaoPathFindRotas"}));
    EXPECT_EQ(inconsistencies, 5);
    ASSERT_EQ(second.boxes().size(), 2);
    EXPECT_TRUE(second.boxes()[1].contains(QString::fromUtf8("não foram importados")))
        << second.boxes()[1].toStdString();
    // Still one more than at the start: the first import stayed and the refused second one added
    // nothing.
    EXPECT_EQ(m_form->state().list(OrderPage::Roteirizados).rows().rowCount(), before + 1);
    // Must come before `desktop` goes out of scope, or the form would be left with a Ui that no
    // longer exists.
    m_form->state().setUi(m_ui);
}

// A file that is not there: the file dialog's own warning is answered and the dialog
// cancelled, and the press still comes back with nothing imported.
TEST_F(ConsoleWithReturns, ProcessarRetornoWithAMissingFileComesBack) {
    open(3);
    QtUi desktop(m_form.get());
    m_form->state().setUi(desktop);
    const int before = m_form->state().list(OrderPage::Roteirizados).rows().rowCount();
    hostdriver::ModalDriver driver(m_form.get());
    // The name lies in the test's own folder, where nothing creates such a file, so it is certain
    // to be missing.
    driver.setFileToOpen(QString::fromStdString((m_dir / "nao_existe.txt").string()));
    driver.setAnswer(QMessageBox::Yes);
    driver.press(*m_form->findChild<QPushButton*>("B_ProcessarRetorno"));
    // Box 0 is the import question and box 1 the file dialog's warning. A third box would mean
    // that the import had gone on without a file.
    ASSERT_EQ(driver.boxes().size(), 2);
    EXPECT_TRUE(driver.boxes()[1].contains("nao_existe.txt")) << driver.boxes()[1].toStdString();
    EXPECT_EQ(m_form->state().list(OrderPage::Roteirizados).rows().rowCount(), before);
    m_form->state().setUi(m_ui);
}

} // namespace
} // namespace zenta
