/*
 * Drives the console window through its named controls on a demo database and checks what the user
 * would see against the console's state and, for staging, the database. open() selects the
 * company, builds the window, gives it a scripted Ui and runs its show step; the tests click, type
 * and change pages after that, and lists stay empty until localizar() searches. The printing tests
 * need no window: they fill a RowSet, print it to a PDF and examine the trace of painted texts,
 * whose rectangles are in printer pixels.
 */
#include "console/core/display_format.h"
#include "console/gui/console_form.h"
#include "console/gui/grid_print.h"
#include "host/core/helpers.h"
#include "host/core/scripted_ui.h"
#include "tests/support/host_database.h"
#include "tests/support/qt_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::HostDatabase;

// The console on the demo host database, shown for a company.
class ConsoleForm : public ::testing::Test {
protected:
    // Qt needs a QApplication before the first widget. The window pointer is still null here, as
    // open() builds the window later.
    ConsoleForm() { test::ensureApplication(); }

    // The order matters: the company is set in the database session before the window is built,
    // and the scripted Ui is in place before FormShow, so that a message raised while opening is
    // recorded instead of shown. beforeShow can change the state between those two steps. FormShow
    // is called directly, so the window is not yet on screen.
    void open(int company, std::function<void(RoutingConsole&)> beforeShow = {}) {
        m_host.run("CALL pkg_zenta.set_empresa(" + std::to_string(company) + ")");
        m_form = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(m_services);
        m_form->state().setUi(m_ui);
        if (beforeShow)
            beforeShow(m_form->state());
        m_form->FormShow();
    }
    template <class T> T* control(const char* name) { return test::control<T>(*m_form, name); }
    // Reads the tab's own visible flag, which holds even while the window is not shown and
    // whichever page is current.
    bool tabVisible(const char* pagesName, const char* pageName) {
        auto* pages = control<QTabWidget>(pagesName);
        return pages->isTabVisible(pages->indexOf(control<QWidget>(pageName)));
    }
    // As the user sees it: the window laid out on screen (a tool bar shows its buttons again
    // when it lays them out).
    bool shownOnScreen(const char* name) {
        // isVisible is true only when the widget and all its parents are shown, so the window has
        // to be shown first and its pending layout events processed. The window stays shown for
        // the rest of the test.
        m_form->show();
        QApplication::processEvents();
        return control<QWidget>(name)->isVisible();
    }
    QString caption(const char* name) { return control<QPushButton>(name)->text(); }
    // A real click, so the search runs through the button's own connection; it lists for the page
    // that is current at that moment, which is why tests call showOrderPage first.
    void localizar() { control<QPushButton>("B_Localizar")->click(); }
    void showOrderPage(int index) { control<QTabWidget>("pgPedidos")->setCurrentIndex(index); }

    // The order of declaration counts: m_services is built from the members above it, and m_form
    // comes last so that the window is destroyed while the database, the Ui and the services still
    // exist.
    HostDatabase m_host{HostDatabase::Content::Demo};
    Settings m_settings;
    ScriptedUi m_ui;
    test::TestServices m_services{m_host.db(), m_ui, m_settings};
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> m_form;
};

// What the window must look like for one layout code. The fields are filled by position in the
// table below, so a new one has to be added to every row in the same place.
struct LayoutCase {
    const char* name;
    int code;
    const char* caption;
    bool processarRetorno, roteirizados, cargaInicial;
    const char* gerar;
    const char* veiculosButton;
    // Initial-load pages once the user enters "Carga Inicial".
    bool produtos, veiculos, clientes;
    bool idRavex;
};

class Layouts : public ConsoleForm, public ::testing::WithParamInterface<LayoutCase> {};

// The layout code is written to company 1's parameters before open(), so the same company is
// tested under each code.
TEST_P(Layouts, PagesButtonsAndCaptions) {
    const LayoutCase& c = GetParam();
    m_host.run("UPDATE zenta_ven.parametros SET layout_exportacao_dados = " +
               std::to_string(c.code) + " WHERE codigo_empresa = 1");
    open(1);
    EXPECT_EQ(m_form->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(shownOnScreen("B_ProcessarRetorno"), c.processarRetorno);
    EXPECT_EQ(tabVisible("pgPedidos", "tabPedidoRoteirizado"), c.roteirizados);
    EXPECT_EQ(tabVisible("pgPrincipal", "tbCargaInicial"), c.cargaInicial);
    EXPECT_EQ(caption("B_Gerar"), QString::fromUtf8(c.gerar));
    EXPECT_EQ(caption("btnGerarCargaVeiculos"), QString::fromUtf8(c.veiculosButton));
    // Asked of the form, as this is a column of the vehicle list and not a control with a name of
    // its own.
    EXPECT_EQ(m_form->vehicleIdRavexVisible(), c.idRavex);
    // The console opens on "Pedidos", "Pendentes".
    EXPECT_EQ(control<QTabWidget>("pgPrincipal")->currentWidget()->objectName(), "tabPedidos");
    EXPECT_EQ(control<QTabWidget>("pgPedidos")->currentIndex(), 0);
    EXPECT_TRUE(control<QWidget>("pnlProgressBar")->isHidden());
    // "Integrações" beside the page tabs on every layout, on whichever page.
    EXPECT_TRUE(shownOnScreen("btnIntegracoes"));
    EXPECT_EQ(control<QTabWidget>("pgPrincipal")->cornerWidget(Qt::TopRightCorner),
              control<QWidget>("btnIntegracoes"));
    int integracoes = 0;
    // A counter takes the place of the real action, so the click shows that the button is
    // connected without opening anything.
    m_form->actions().integracoes = [&] { ++integracoes; };
    control<QPushButton>("btnIntegracoes")->click();
    EXPECT_EQ(integracoes, 1);

    // The user enters "Carga Inicial".
    control<QTabWidget>("pgPrincipal")->setCurrentWidget(control<QWidget>("tbCargaInicial"));
    // Read only now because these pages are arranged when "Carga Inicial" is entered, not when the
    // window opens.
    EXPECT_EQ(tabVisible("pgCargaInicial", "tbProdutos"), c.produtos);
    EXPECT_EQ(tabVisible("pgCargaInicial", "tbVeiculos"), c.veiculos);
    EXPECT_EQ(tabVisible("pgCargaInicial", "tbCargaClientes"), c.clientes);
    // Back on "Pedidos" the order pages return to "Pendentes".
    showOrderPage(2);
    // Page 2 was chosen just before, so index 0 here proves a return to the first page and not
    // merely the starting value.
    control<QTabWidget>("pgPrincipal")->setCurrentWidget(control<QWidget>("tabPedidos"));
    EXPECT_EQ(control<QTabWidget>("pgPedidos")->currentIndex(), 0);
}

// The three flags after the caption are processarRetorno, roteirizados and cargaInicial; the last
// four are produtos, veiculos, clientes and idRavex. Ravex, for one, reads false, true, false,
// true at the end: vehicles alone among the initial-load pages, with the id column shown. Code 7
// stands for a value without a layout of its own and expects the neutral caption. The lambda turns
// the name into the end of the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Codes, Layouts,
    ::testing::Values(LayoutCase{"Generic", 1, "Integração Pedidos Roteirizador", false, false,
                                 false, "&Gerar", "Gerar Carga", true, true, true, false},
                      LayoutCase{"PathFind", 3, "Integração Pedidos Pathfind", true, true, true,
                                 "&Gerar", "Gerar Carga", true, true, true, false},
                      LayoutCase{"Ravex", 4, "Integração Pedidos Ravex 2.0", true, true, true,
                                 "Enviar", "Enviar", false, true, false, true},
                      LayoutCase{"Roadnet", 5, "Integração Pedidos Roadnet", true, true, true,
                                 "&Gerar", "Gerar Carga", true, false, true, false},
                      LayoutCase{"Unknown", 7, "Integração Roteirização", false, false, false,
                                 "&Gerar", "Gerar Carga", true, true, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

// With no parameters row there is no layout code to read, and the window expects the same caption
// and hidden pages as for the unknown code 7.
TEST_F(ConsoleForm, CompanyWithoutParametersKeepsTheDesignCaption) {
    m_host.run("DELETE FROM zenta_ven.parametros WHERE codigo_empresa = 9");
    open(9);
    EXPECT_EQ(m_form->windowTitle(), QString::fromUtf8("Integração Roteirização"));
    EXPECT_FALSE(shownOnScreen("B_ProcessarRetorno"));
    EXPECT_FALSE(tabVisible("pgPrincipal", "tbCargaInicial"));
}

TEST_F(ConsoleForm, SwitchingToAPathFindCompanyChangesOnlyTheVisibility) {
    open(1);
    auto* empresa = control<QComboBox>("cmbEmpresa");
    EXPECT_EQ(empresa->currentText(), QString::fromUtf8(" 01 - Distribuidora Horizonte Ltda"));
    // The indexes used below come from findData, which looks up the company code stored with each
    // entry, so the test does not depend on the order of the companies.
    ASSERT_EQ(empresa->count(), 6);
    const int pathFind = empresa->findData(3);
    empresa->setCurrentIndex(pathFind);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the test emits it to run the window's company change.
    emit empresa->activated(pathFind);

    EXPECT_EQ(m_form->state().selectedCompany(), 3);
    EXPECT_EQ(m_form->state().layoutCode(), RoutingLayout::PathFind);
    EXPECT_TRUE(shownOnScreen("B_ProcessarRetorno"));
    EXPECT_TRUE(tabVisible("pgPedidos", "tabPedidoRoteirizado"));
    EXPECT_TRUE(tabVisible("pgPrincipal", "tbCargaInicial"));
    // The title keeps the caption of company 1, with which the window was opened; a window opened
    // on a PathFind layout would read "Integração Pedidos Pathfind".
    EXPECT_EQ(m_form->windowTitle(), QString::fromUtf8("Integração Pedidos Roteirizador"));
    // Nothing is listed until "Localizar".
    EXPECT_FALSE(m_form->state().list(OrderPage::Pendentes).isOpen());

    // And back to the generic layout on the window as shown.
    const int generic = empresa->findData(1);
    empresa->setCurrentIndex(generic);
    emit empresa->activated(generic);
    EXPECT_FALSE(shownOnScreen("B_ProcessarRetorno"));
}

// The clock is set before open(), which fills in the periods. Orders start on the first of the
// server's month and end on its day. The initial load starts on 06/04/2023, 360 days before
// 31/03/2024 with 29 February counted. The server's time, 17:05:12, must not appear in the dates.
TEST_F(ConsoleForm, PeriodsFromTheServerDate) {
    m_services.clock().setServerNow(DateTime::fromParts(2024, 3, 31, 17, 5, 12));
    open(3);
    EXPECT_EQ(control<QDateEdit>("edtDataInicial")->date(), QDate(2024, 3, 1));
    EXPECT_EQ(control<QDateEdit>("edtDataFinal")->date(), QDate(2024, 3, 31));
    EXPECT_EQ(control<QDateEdit>("cxDtInicialCargaDados")->date(), QDate(2023, 4, 6));
    EXPECT_EQ(control<QDateEdit>("cxDtFinalCargaDados")->date(), QDate(2024, 3, 31));
    EXPECT_EQ(m_form->state().dataInicial(), DateTime::fromParts(2024, 3, 1));
    EXPECT_EQ(m_form->state().dataFinal(), DateTime::fromParts(2024, 3, 31));
    EXPECT_EQ(m_form->state().cargaDataInicial(), DateTime::fromParts(2023, 4, 6));

    // A date the user types is what the next search uses.
    control<QDateEdit>("edtDataInicial")->setDate(QDate(2024, 2, 15));
    // The state follows the field at once, without a search, and the other end of the period stays
    // as it was.
    EXPECT_EQ(m_form->state().dataInicial(), DateTime::fromParts(2024, 2, 15));
    EXPECT_EQ(m_form->state().dataFinal(), DateTime::fromParts(2024, 3, 31));
}

TEST_F(ConsoleForm, ListsShowCaptionsFormatsAndColours) {
    open(3);
    localizar();
    QTableView* view = control<QTableView>("cxGridPedidos");
    const QAbstractItemModel* model = view->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    // Joining the captions gives one comparison for names and order. The leading bar is the tick
    // column with its empty caption, so "Pedido" is column 1, "Peso" 11 and "Volumes" 12, the
    // indexes used below.
    EXPECT_EQ(headers.join('|'), QString::fromUtf8("|Pedido|Romaneio|Razão Social|Nome Fantasia|"
                                                   "Bairro|Cidade|Vendedor|Setor Entrega|Emissão|"
                                                   "Entrega|Peso|Volumes|Região Venda"));
    // An ASSERT, as the checks below read fixed rows: row 4 is order 3005 and row 6 is order 3010.
    ASSERT_EQ(model->rowCount(), 7);
    EXPECT_EQ(model->index(0, 1).data().toString(), "3001");
    // Ticks are read through the check state role, the one a view uses to draw a check box.
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model->index(4, 11).data().toString(), "1.309,00"); // weight of order 3005
    EXPECT_EQ(model->index(4, 12).data().toString(), "53");
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::black));
    // Order 3010 was cancelled after it was sent: red.
    EXPECT_EQ(model->index(6, 1).data().toString(), "3010");
    EXPECT_EQ(model->index(6, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

    // The other pages fill when they are shown and searched.
    EXPECT_EQ(control<QTableView>("cxGridPedidosEnviados")->model()->rowCount(), 0);
    // The search before this ran on page 0 and left the sent list empty; the same button fills it
    // once its page is current.
    showOrderPage(2);
    localizar();
    EXPECT_EQ(control<QTableView>("cxGridPedidosEnviados")->model()->rowCount(), 3);
    showOrderPage(1);
    localizar();
    const QAbstractItemModel* inconsistent =
        control<QTableView>("cxGridPedidosInconsistente")->model();
    ASSERT_EQ(inconsistent->rowCount(), 1);
    EXPECT_EQ(inconsistent->index(0, 2).data().toString(), "Bloqueado na SEFAZ");
    // The route list has its rows although this test never switched to page 3, where the route
    // test searches for them.
    EXPECT_EQ(control<QTableView>("cxGridRetorno")->model()->rowCount(), 2);
}

TEST_F(ConsoleForm, SelectAllTicksTheFilteredRowsAndStagingTakesAll) {
    open(3);
    localizar();
    QTableView* view = control<QTableView>("cxGridPedidos");
    // Order 3006 (Curitiba) ticked by the user, then hidden by the filter.
    view->model()->setData(view->model()->index(5, 0), Qt::Checked, Qt::CheckStateRole);
    // The filter leaves two rows in view, orders 3001 and 3002, so "select all" has a hidden row
    // it must not touch.
    control<QLineEdit>("tabPedidoPendenteFiltro")->setText("belo horizonte");
    ASSERT_EQ(view->model()->rowCount(), 2);
    control<QPushButton>("btnSelecionarTodosPendente")->click();

    // The list behind the view, without the filter. It is held by reference, so the later checks
    // on `rows` see the ticks as they change.
    const RowSet& rows = m_form->state().list(OrderPage::Pendentes).rows();
    std::vector<std::int64_t> ticked;
    for (int r : rows.tickedRows())
        ticked.push_back(rows.value(r, "SEQUENCIAL_PEDIDO").toInt());
    EXPECT_EQ(ticked, (std::vector<std::int64_t>{3001, 3002, 3006}));

    // Staging goes by the tick, not by what is in view: the hidden order 3006 is counted with 3001
    // and 3002.
    EXPECT_EQ(StageSelectedOrders(m_host.db(), m_form->state().list(OrderPage::Pendentes)), 3);
    // The ORDER BY inside string_agg fixes the sequence of the numbers, which the table itself
    // does not promise.
    EXPECT_EQ(m_host.db().scalar("SELECT string_agg(numero::text, ',' ORDER BY numero) "
                                 "FROM zenta.clausula_in WHERE chave = 1"),
              Value("3001,3002,3006"));

    // Inverting under the filter clears the two rows in view and leaves 3006 ticked. tickedRows
    // gives positions in the unfiltered list, hence 5 for the sixth order.
    control<QPushButton>("btnInverterSelecaoPendente")->click();
    control<QLineEdit>("tabPedidoPendenteFiltro")->clear();
    EXPECT_EQ(rows.tickedRows(), std::vector<int>{5});
    // The filter is empty by now, so the button reaches every row, 3006 included.
    control<QPushButton>("btnDesmarcarTodosPendente")->click();
    EXPECT_TRUE(rows.tickedRows().empty());
}

// Nothing has been searched, so the three buttons act on empty lists. One message in total means
// that two of them end silently and a single one warns.
TEST_F(ConsoleForm, ListOperationsWithoutRows) {
    open(3);
    control<QPushButton>("SpeedButton3")->click();
    control<QPushButton>("btnExportaExcel")->click();
    control<QPushButton>("SpeedButton1")->click();
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0],
              (ScriptedUi::Message{MessageKind::Warning,
                                   "ATENÇÃO! Não existem dados inconsistentes visíveis para a "
                                   "impressão",
                                   ""}));
}

TEST_F(ConsoleForm, RouteRowsOpenTheirDetailsAndFile) {
    open(3);
    showOrderPage(3);
    localizar();
    QTableView* routes = control<QTableView>("cxGridRetorno");
    ASSERT_EQ(routes->model()->rowCount(), 2);
    auto* arquivo = control<QPushButton>("btnVisualizarArq");
    // The button follows the current row: the first route has a file to open and the second has
    // none.
    routes->setCurrentIndex(routes->model()->index(0, 0));
    EXPECT_TRUE(arquivo->isEnabled());
    routes->setCurrentIndex(routes->model()->index(1, 0));
    EXPECT_FALSE(arquivo->isEnabled());

    int details = 0;
    m_form->actions().detalhesRota = [&] { ++details; };
    // The signal is emitted directly, as no mouse acts on the view here. The double click and the
    // button run the same action once each, which makes 2.
    emit routes->doubleClicked(routes->model()->index(1, 1));
    control<QPushButton>("btnDetalhesRota")->click();
    EXPECT_EQ(details, 2);
}

TEST_F(ConsoleForm, OperationsDriveTheProgressPanel) {
    open(3);
    // A QtUi bound to the window shows progress in the window's own panel, unlike the scripted Ui
    // of the other tests.
    QtUi ui(m_form.get(), m_form.get());
    ui.progressShow();
    // The maximum goes before the position because QProgressBar ignores a value outside its range.
    ui.progressMaximum(40);
    ui.progressPosition(12);
    ui.progressCaption("Gerando arquivo /tmp/REMESSA_PEDIDO.txt...");
    EXPECT_FALSE(control<QWidget>("pnlProgressBar")->isHidden());
    EXPECT_EQ(control<QProgressBar>("cxProgressBar")->maximum(), 40);
    EXPECT_EQ(control<QProgressBar>("cxProgressBar")->value(), 12);
    EXPECT_EQ(control<QLabel>("cxLblProgressBar")->text(),
              "Gerando arquivo /tmp/REMESSA_PEDIDO.txt...");
    // "Localizar" ends with the panel hidden.
    m_form->state().setUi(ui);
    // The state was just given the Ui that drives the panel. As the panel is visible at this
    // point, finding it hidden afterwards shows that the search itself hides it.
    localizar();
    EXPECT_TRUE(control<QWidget>("pnlProgressBar")->isHidden());
}

} // namespace
} // namespace zenta

namespace zenta {
namespace {

// Prints 120 equal rows except for the order number, so that the report breaks over several pages
// and the painted texts can be counted.
TEST(ListPrint, AReportWithHeadingPageNumbersAndWholeCells) {
    test::ensureApplication();
    test::TempDir dir;
    RowSet rows;
    rows.addField("SEQUENCIAL_PEDIDO");
    rows.addField("SITUACAO_SINTEGRA");
    rows.addField("DATA_ENTREGA");
    rows.addField("TOTAL_PESO");
    for (int r = 0; r < 120; ++r)
        rows.appendRow({Value(3000 + r), Value("Bloqueado na SEFAZ"),
                        Value(DateTime::fromParts(2026, 12, 12, 9, 30, 0)), Value(50.0)});
    const RowSetView grid(rows, {{"SEQUENCIAL_PEDIDO", "Pedido", true, "", 0},
                                 {"SITUACAO_SINTEGRA", "Motivo", true, "", 0},
                                 {"DATA_ENTREGA", "Entrega", true, kShortDateFormat, 0},
                                 {"TOTAL_PESO", "Peso", true, "##,##0.00", 0}});

    // High resolution sets how many pixels make up a page, and so the unit of every rectangle in
    // the trace.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir.path() / "lista.pdf").string()));
    setUpListPrinter(printer);
    const QPageLayout layout = printer.pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(12.7, 12.7, 12.7, 12.7));

    // printGrid records each text it paints with its page, rectangle and alignment, so the layout
    // can be checked without reading the PDF.
    std::vector<PrintedText> trace;
    const int pages = printGrid(
        printer, grid, RegionalSettings{},
        {"Pedidos Inconsistentes", "03 - Atacado Serra Azul Ltda", "01/03/2024 a 31/03/2024"},
        &trace);
    EXPECT_GE(pages, 3); // 120 rows do not fit on two landscape pages
    EXPECT_GT(std::filesystem::file_size(dir.path() / "lista.pdf"), 0u);

    // Compares the whole text, so a heading that was cut or wrapped into pieces would not count as
    // painted.
    auto painted = [&](int page, const QString& text) {
        return std::any_of(trace.begin(), trace.end(),
                           [&](const PrintedText& t) { return t.page == page && t.text == text; });
    };
    for (int page = 1; page <= pages; ++page) {
        EXPECT_TRUE(painted(page, "Pedidos Inconsistentes")) << page;
        EXPECT_TRUE(painted(page, "Empresa: 03 - Atacado Serra Azul Ltda")) << page;
        EXPECT_TRUE(painted(page, QString::fromUtf8("Período: 01/03/2024 a 31/03/2024")));
        // The total is part of every footer, so the number of pages has to be known before the
        // first one is painted.
        EXPECT_TRUE(painted(page, QString::fromUtf8("Página %1 de %2").arg(page).arg(pages)));
        EXPECT_TRUE(painted(page, "Motivo")) << "headers on every page";
    }

    // Every cell whole, in the screen's format, numbers to the right, none running into the
    // next one.
    const QFontMetricsF metrics(QFont(QStringLiteral("Verdana"), 8), &printer);
    // Measured for the printer: without the device the widths would be in screen units and could
    // not be compared with the trace. The font has to be the one the report paints its cells with.
    int cells = 0;
    for (const PrintedText& t : trace) {
        if (t.text == "Bloqueado na SEFAZ" || t.text == "12/12/2026" || t.text == "50,00" ||
            t.text == "3000") {
            ++cells;
            // Half a pixel of tolerance absorbs rounding between the rectangle and the measured
            // width.
            EXPECT_GE(t.rect.width() + 0.5, metrics.horizontalAdvance(t.text))
                << t.text.toStdString();
            // Of the four sampled texts the weight and the order number are numeric and go to the
            // right; the reason and the date stay on the left.
            EXPECT_EQ(t.rightAligned, t.text == "50,00" || t.text == "3000")
                << t.text.toStdString();
        }
    }
    // Reason, date and weight repeat in each of the 120 rows and "3000" occurs once, in the first:
    // 361. A row lost or repeated at a page break would change the count.
    EXPECT_EQ(cells, 120 * 3 + 1);
    const auto first = [&](const QString& text) {
        return std::find_if(trace.begin(), trace.end(),
                            [&](const PrintedText& t) { return t.text == text; })
            ->rect;
    };
    // Both texts first occur in the first row, so these are neighbouring cells of one line, date
    // then weight.
    EXPECT_LT(first("12/12/2026").right(), first("50,00").left());
}

// The report of a list headed "Lista", printed into a PDF file in `dir`; its page count.
int printToPdf(QPrinter& printer, const test::TempDir& dir, const GridView& grid,
               std::vector<PrintedText>& trace) {
    // The caller owns the printer and keeps it, as the page width and the font metrics are taken
    // from it after printing. The empty strings leave the report without company and period.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir.path() / "lista.pdf").string()));
    setUpListPrinter(printer);
    return printGrid(printer, grid, RegionalSettings{}, {"Lista", "", ""}, &trace);
}

TEST(ListPrint, WideListsWrapInsteadOfCutting) {
    test::ensureApplication();
    RowSet rows;
    std::vector<ColumnInfo> columns;
    const std::string longText = "Cliente com uma razão social bastante longa para a coluna";
    for (int c = 0; c < 12; ++c) {
        const std::string field = "CAMPO_" + std::to_string(c);
        rows.addField(field);
        columns.push_back({field, "Coluna " + std::to_string(c), true, "", 0});
    }
    // Parentheses choose the constructor that repeats one value twelve times, one long text for
    // each column.
    rows.appendRow(std::vector<Value>(12, Value(longText)));
    const RowSetView grid(rows, columns);

    test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    std::vector<PrintedText> trace;
    // One page: wrapping makes the single row taller, and it must still fit.
    ASSERT_EQ(printToPdf(printer, dir, grid, trace), 1);
    // The printable width in the same pixels as the trace, so a cell's right edge compares with it
    // directly.
    const double pageWidth = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    double right = 0;
    int whole = 0;
    for (const PrintedText& t : trace)
        if (t.text == QString::fromStdString(longText)) {
            // An elided text would differ from the original and not be counted, so 12 means that
            // no cell was shortened.
            ++whole;
            right = std::max(right, t.rect.right());
        }
    EXPECT_EQ(whole, 12) << "wrapped, never elided";
    EXPECT_LE(right, pageWidth);
}

TEST(ListPrint, WrappedColumnsKeepTheirLongestWordWhole) {
    test::ensureApplication();
    // Eleven long texts squeeze every column; the last one holds a single long word that a
    // shared cap would cut ("REGIAO METROPOLITAI").
    RowSet rows;
    std::vector<ColumnInfo> columns;
    std::vector<Value> row;
    for (int c = 0; c < 12; ++c) {
        const std::string field = "CAMPO_" + std::to_string(c);
        rows.addField(field);
        columns.push_back({field, "Coluna " + std::to_string(c), true, "", 0});
        // Only the last column differs: its text is short, but its longer word cannot be broken at
        // a space.
        row.push_back(Value(c < 11 ? "Cliente com uma razão social bastante longa para a coluna"
                                   : "REGIAO METROPOLITANA"));
    }
    rows.appendRow(row);
    const RowSetView grid(rows, columns);

    test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    std::vector<PrintedText> trace;
    ASSERT_EQ(printToPdf(printer, dir, grid, trace), 1);
    const QFontMetricsF metrics(QFont(QStringLiteral("Verdana"), 8), &printer);
    const double pageWidth = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    const auto cell = std::find_if(trace.begin(), trace.end(), [](const PrintedText& t) {
        return t.text == "REGIAO METROPOLITANA";
    });
    ASSERT_NE(cell, trace.end());
    // The cell needs room for "METROPOLITANA" alone, as the text may still wrap after "REGIAO".
    EXPECT_GE(cell->rect.width() + 0.5, metrics.horizontalAdvance("METROPOLITANA"));
    // The room for that word has to come from the other columns, not from running past the page
    // edge.
    EXPECT_LE(cell->rect.right(), pageWidth);
}

} // namespace
} // namespace zenta
