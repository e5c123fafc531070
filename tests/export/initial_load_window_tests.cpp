// The console's "Carga Inicial" pages offscreen on the demo database: the lists open with their
// pages, the bulk buttons, "Gerar Carga" on each page, "&Localizar" on the customer page, and
// the vehicle send of a Ravex 2.0 company through a scripted trip-monitoring form and through the
// real one against the Ravex stand-in.

#include "console/gui/console_form.h"
#include "export/core/messages.h"
#include "export/gui/carga_inicial_page.h"
#include "host/core/helpers.h"
#include "host/core/scripted_ui.h"
#include "host/gui/background_run.h"
#include "monitoring/gui/envio_carga_window.h"
#include "tests/export/export_fixture.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/monitoring_window_watch.h"
#include "tests/support/qt_test.h"
#include "tests/support/test_services.h"
#include "tests/support/ui_messages.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using Lines = std::vector<std::string>;

// The form of the vehicle send, recording what the page asked of it.
class RecordingForm : public EnvioCargaMonitoramento {
public:
    RecordingForm(Lines& calls, QTableView& vehicles) : m_calls(calls), m_vehicles(vehicles) {}
    ~RecordingForm() override { m_calls.push_back("liberado"); }
    void mostra(int codigoEmpresa) override {
        m_calls.push_back("mostra " + std::to_string(codigoEmpresa));
    }
    void enviaCarga(const Value& codigo) override {
        // What the user sees as the current vehicle row.
        const QModelIndex current = m_vehicles.currentIndex();
        const QString shown =
            m_vehicles.model()->index(current.row(), 1).data(Qt::DisplayRole).toString();
        m_calls.push_back("envia " + codigo.toString() + " em " + shown.toStdString());
    }
    void mostraModal() override { m_calls.push_back("modal"); }

private:
    Lines& m_calls;
    QTableView& m_vehicles;
};

class InitialLoadWindow : public testing::Test {
protected:
    InitialLoadWindow() { test::ensureApplication(); }

    // `monitoringReal`: the vehicle send goes through the trip-monitoring window itself.
    void open(int company, bool monitoringReal = false) {
        m_host.db().execute("UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = :P",
                            {{"P", Value(m_dir.path().string())}});
        m_host.run("CALL pkg_zenta.set_empresa(" + std::to_string(company) + ")");
        m_form = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(m_services);
        m_form->state().setUi(m_ui);
        CriaEnvioCargaMonitoramento recording = [this] {
            return std::make_unique<RecordingForm>(m_calls, *control<QTableView>("cxGridVeiculos"));
        };
        m_page = conectaCargaInicial(
            *m_form, monitoringReal ? monitoring::envioCargaJanela(m_services, m_form.get())
                                    : std::move(recording));
        m_form->FormShow();
        m_today = ServerDateTime(m_host.db()).format("dd-mm-yyyy");
    }
    template <class T> T* control(const char* name) { return test::control<T>(*m_form, name); }
    void showPage(const char* name) {
        control<QTabWidget>("pgPrincipal")->setCurrentWidget(control<QWidget>("tbCargaInicial"));
        control<QTabWidget>("pgCargaInicial")->setCurrentWidget(control<QWidget>(name));
    }
    Lines headers(const char* grid) {
        QTableView* view = control<QTableView>(grid);
        Lines shown;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                shown.push_back(
                    view->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        return shown;
    }
    Lines column(const char* grid, int column) {
        QAbstractItemModel* model = control<QTableView>(grid)->model();
        Lines values;
        for (int r = 0; r < model->rowCount(); ++r)
            values.push_back(model->index(r, column).data().toString().toStdString());
        return values;
    }
    std::vector<int> ticked(const char* grid) {
        QAbstractItemModel* model = control<QTableView>(grid)->model();
        std::vector<int> rows;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                rows.push_back(r);
        return rows;
    }
    void tick(const char* grid, int row) {
        QAbstractItemModel* model = control<QTableView>(grid)->model();
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    std::filesystem::path file(const std::string& base) const {
        return m_dir.path() / (base + "-" + m_today + ".txt");
    }
    void setDates(const DateTime& from, const DateTime& to) {
        control<QDateEdit>("cxDtInicialCargaDados")
            ->setDate(QDate(from.year(), from.month(), from.day()));
        control<QDateEdit>("cxDtFinalCargaDados")->setDate(QDate(to.year(), to.month(), to.day()));
    }

    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    test::TempDir m_dir;
    Settings m_settings;
    ScriptedUi m_ui;
    test::TestServices m_services{m_host.db(), m_ui, m_settings};
    Lines m_calls;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> m_form;
    CargaInicialPage* m_page = nullptr;
    std::string m_today;
};

TEST_F(InitialLoadWindow, ProductPageOpensItsListAndWritesTheTickedGroups) {
    open(3);
    EXPECT_EQ(control<QTableView>("cxGridProdutos")->model()->rowCount(), 0);
    showPage("tbProdutos");
    EXPECT_EQ(headers("cxGridProdutos"), (Lines{"", "Família", "Grupo"}));
    EXPECT_EQ(column("cxGridProdutos", 2),
              (Lines{"CARNE BOVINA", "EMBUTIDOS", "GRAOS", "MASSAS", "REFRIGERANTES"}));

    // The bulk buttons: inverting twice gives the ticks back.
    tick("cxGridProdutos", 1);
    control<QPushButton>("btnInverterSelecaoProdutos")->click();
    EXPECT_EQ(ticked("cxGridProdutos"), (std::vector<int>{0, 2, 3, 4}));
    control<QPushButton>("btnInverterSelecaoProdutos")->click();
    EXPECT_EQ(ticked("cxGridProdutos"), (std::vector<int>{1}));
    EXPECT_EQ(control<QPushButton>("btnSelecionarTodosProdutos")->toolTip(), "Selecionar Todos");
    EXPECT_EQ(control<QPushButton>("btnDesmarcarTodosProdutos")->toolTip(), "Desmarcar Todos");
    EXPECT_EQ(control<QPushButton>("btnInverterSelecaoProdutos")->toolTip(),
              QString::fromUtf8("Inverter Seleção"));

    // "Gerar Carga" with the list standing on its last row: the row is kept.
    QTableView* view = control<QTableView>("cxGridProdutos");
    view->setCurrentIndex(view->model()->index(4, 2));
    m_ui.answerConfirm(true);
    control<QPushButton>("btnGerarCargaProdutos")->click();
    EXPECT_EQ(test::messageLines(m_ui),
              (Lines{"confirmation: Deseja gerar a carga inicial dos produtos selecionados?",
                     "information: Arquivo gerado com sucesso!"}));
    EXPECT_EQ(m_ui.messages()[0].title, "Integração Pedidos Pathfind");
    EXPECT_EQ(test::fileLines(file("REMESSA_PRODUTO")).size(), 1u); // the sausage
    EXPECT_EQ(view->currentIndex().row(), 4);
    EXPECT_TRUE(view->updatesEnabled());

    // Opening the page again does not read the list again: the tick stays.
    control<QTabWidget>("pgPrincipal")->setCurrentWidget(control<QWidget>("tabPedidos"));
    showPage("tbProdutos");
    EXPECT_EQ(ticked("cxGridProdutos"), (std::vector<int>{1}));
}

TEST_F(InitialLoadWindow, VehiclePageWritesTheFileWithoutTheRavexColumn) {
    open(3);
    showPage("tbVeiculos");
    EXPECT_EQ(headers("cxGridVeiculos"),
              (Lines{"", "Código", "Descrição", "Placa", "UF", "Modelo", "Proprietário"}));
    EXPECT_EQ(column("cxGridVeiculos", 1), (Lines{"1", "2", "3", "15", "16", "17"}));
    control<QPushButton>("btnSelecionarTodosVeiculos")->click();
    control<QPushButton>("btnDesmarcarTodosVeiculos")->click();
    tick("cxGridVeiculos", 3);
    m_ui.answerConfirm(true);
    control<QPushButton>("btnGerarCargaVeiculos")->click();
    EXPECT_EQ(test::messageLines(m_ui).back(), "information: Arquivo gerado com sucesso!");
    EXPECT_EQ(test::fileLines(file("REMESSA_VEICULO")).size(), 1u);
    EXPECT_TRUE(m_calls.empty());
}

// Ravex 2.0: only "Veículos", its button reads "Enviar", the list shows the Ravex ids; three
// ticked vehicles go one by one through the monitoring form while the list stands on each.
TEST_F(InitialLoadWindow, RavexSendsEachTickedVehicleThroughTheMonitoringForm) {
    open(4);
    control<QTabWidget>("pgPrincipal")->setCurrentWidget(control<QWidget>("tbCargaInicial"));
    QTabWidget* pages = control<QTabWidget>("pgCargaInicial");
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(control<QWidget>("tbProdutos"))));
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(control<QWidget>("tbCargaClientes"))));
    showPage("tbVeiculos");
    EXPECT_EQ(control<QPushButton>("btnGerarCargaVeiculos")->text(), "Enviar");
    EXPECT_EQ(headers("cxGridVeiculos"), (Lines{"", "Código", "ID Ravex", "Descrição", "Placa",
                                                "UF", "Modelo", "Proprietário"}));
    EXPECT_EQ(column("cxGridVeiculos", 2), (Lines{"", "", "", "4815", "", ""}));

    tick("cxGridVeiculos", 0);
    tick("cxGridVeiculos", 3);
    tick("cxGridVeiculos", 5);
    QTableView* view = control<QTableView>("cxGridVeiculos");
    view->setCurrentIndex(view->model()->index(1, 1));
    m_ui.answerConfirm(true);
    control<QPushButton>("btnGerarCargaVeiculos")->click();

    EXPECT_EQ(m_calls, (Lines{"mostra 4", "envia 1 em 1", "envia 15 em 15", "envia 17 em 17",
                              "modal", "liberado"}));
    EXPECT_TRUE(ticked("cxGridVeiculos").empty());
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(test::messageLines(m_ui),
              (Lines{"confirmation: Deseja gerar a carga inicial dos veículos selecionados?"}));
    EXPECT_FALSE(m_ui.progressVisible());
}

// The same send through the trip-monitoring window against the Ravex stand-in: the window, its
// header and operations hidden, shows while the vehicles go and then modally with their log;
// afterwards it is gone and the list, read again, shows the ids Ravex gave.
TEST_F(InitialLoadWindow, RavexVehicleSendShowsTheMonitoringWindowAndItsLog) {
    fake::FakePlatforms ravex;
    test::ravex::useFakeRavex(ravex, m_host);
    test::ravex::script(ravex, {test::ravex::ok("POST", "/tipos-veiculo", "TV-2"),
                                test::ravex::ok("POST", "/veiculos", "VE-17")});
    open(4, true);
    showPage("tbVeiculos");
    tick("cxGridVeiculos", 5); // 17

    const test::MonitoringWindowWatch monitoringWindow;
    m_ui.answerConfirm(true);
    control<QPushButton>("btnGerarCargaVeiculos")->click();

    EXPECT_EQ(monitoringWindow.showings(), (Lines{"not modal", "modal"}));
    EXPECT_EQ(monitoringWindow.log(),
              "Enviando Tipo Veículo...\n\nTipo Veículo enviado com sucesso...\n\n"
              "Enviando Veículo\n\nVeículo enviado com sucesso...\n");
    EXPECT_TRUE(monitoringWindow.batch());
    EXPECT_TRUE(m_form->findChildren<test::MonitoringWindowWatch::Window*>().isEmpty())
        << "released";
    EXPECT_EQ(column("cxGridVeiculos", 2), (Lines{"", "", "", "4815", "", "VE-17"}));
    EXPECT_TRUE(ticked("cxGridVeiculos").empty());
    EXPECT_EQ(m_host.db()
                  .scalar("SELECT id_integracao_ravex FROM zenta_fro.tipo_frota"
                          " WHERE codigo_tipo = 2")
                  .toString(),
              "TV-2");
}

// The period fields change after the search: "Gerar Carga" writes the customers of the period
// searched, and the list then shows the new one.
TEST_F(InitialLoadWindow, CustomerPageFollowsTheSearchedPeriod) {
    open(3);
    showPage("tbCargaClientes");
    const DateTime today = ServerDateTime(m_host.db()).date();
    auto shown = [this](const char* field) {
        const QDate d = control<QDateEdit>(field)->date();
        return DateTime::fromParts(d.year(), d.month(), d.day());
    };
    EXPECT_EQ(shown("cxDtInicialCargaDados"), today.addDays(-360));
    EXPECT_EQ(shown("cxDtFinalCargaDados"), today);
    EXPECT_EQ(control<QTableView>("cxGridClientes")->model()->rowCount(), 0); // not searched yet
    setDates(today.addDays(-3), today.addDays(-2));
    control<QPushButton>("B_Localizar")->click();
    EXPECT_EQ(headers("cxGridClientes"),
              (Lines{"Código", "Razão Social", "Endereço", "CEP", "Cidade", "UF"}));
    EXPECT_EQ(column("cxGridClientes", 0), (Lines{"103", "102"}));

    setDates(today.addDays(-2), today.addDays(-1));
    control<QPushButton>("btnGerarCargaClientes")->click();
    const auto lines = test::fileLines(file("REMESSA_CLIENTE"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(2, 3), "103");
    EXPECT_EQ(lines[1].substr(2, 3), "102");
    EXPECT_TRUE(m_ui.messages().empty());
    // Issued two days ago: orders 1 (customer 101) and 13 (106).
    EXPECT_EQ(column("cxGridClientes", 0), (Lines{"106", "101"}));
}

// Presses "Cancelar" on a run panel as it shows, before its worker begins.
class CancelAtShow : public QObject {
public:
    CancelAtShow() { test::ensureApplication().installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* panel = qobject_cast<RunPanel*>(watched)) {
                ++presses;
                test::control<QPushButton>(*panel, "btnCancelar")->click();
            }
        return false;
    }
};

// "Cancelar" on the run panel of "Gerar Carga": no file is written, the load warns that nothing
// was and that running it again writes it, and the list stands where it stood; the next
// "Gerar Carga" writes the file whole, its panel ending on the file's last record.
struct LoadCancelCase {
    const char* name;
    const char* page;
    const char* grid;
    const char* button;
    const char* file;
    const char* tickAll;  // the bulk button that ticks every row; none: the period's search
    const char* question; // none for the customer load
};

class InitialLoadCancel : public InitialLoadWindow,
                          public testing::WithParamInterface<LoadCancelCase> {};

TEST_P(InitialLoadCancel, WritesNothingAndARerunWritesTheWholeFile) {
    const LoadCancelCase& p = GetParam();
    open(3);
    showPage(p.page);
    if (p.tickAll) {
        control<QPushButton>(p.tickAll)->click();
    } else {
        const DateTime today = ServerDateTime(m_host.db()).date();
        setDates(today.addDays(-3), today.addDays(-2));
        control<QPushButton>("B_Localizar")->click();
    }
    QTableView* view = control<QTableView>(p.grid);
    const int last = view->model()->rowCount() - 1;
    ASSERT_GT(last, 0);
    view->setCurrentIndex(view->model()->index(last, 1));
    Lines asked;
    if (p.question)
        asked.push_back(std::string("confirmation: ") + p.question);
    {
        CancelAtShow cancel;
        m_ui.answerConfirm(true);
        control<QPushButton>(p.button)->click();
        EXPECT_EQ(cancel.presses, 1);
    }
    Lines told = asked;
    told.push_back(std::string("warning: ") + msg::kExportacaoCancelada);
    EXPECT_EQ(test::messageLines(m_ui), told);
    EXPECT_TRUE(test::folderFiles(m_dir.path()).empty());
    EXPECT_EQ(view->currentIndex().row(), last);
    EXPECT_TRUE(m_page->runner().panel().isHidden());
    EXPECT_FALSE(m_ui.progressVisible());

    m_ui.clear();
    m_ui.answerConfirm(true);
    control<QPushButton>(p.button)->click();
    const auto lines = test::fileLines(file(p.file));
    ASSERT_FALSE(lines.empty());
    const std::string count =
        "registro " + std::to_string(lines.size()) + " de " + std::to_string(lines.size());
    EXPECT_EQ(test::control<QLabel>(m_page->runner().panel(), "lblRegistro")->text().toStdString(),
              count);
    const auto* bar = test::control<QProgressBar>(m_page->runner().panel(), "pbExecucao");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(m_ui.progressPositionValue(), static_cast<int>(lines.size()));
    EXPECT_EQ(m_ui.progressMaximumValue(), static_cast<int>(lines.size()));
    EXPECT_FALSE(m_ui.progressVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, InitialLoadCancel,
    testing::Values(LoadCancelCase{"Products", "tbProdutos", "cxGridProdutos",
                                   "btnGerarCargaProdutos", "REMESSA_PRODUTO",
                                   "btnSelecionarTodosProdutos",
                                   "Deseja gerar a carga inicial dos produtos selecionados?"},
                    LoadCancelCase{"Vehicles", "tbVeiculos", "cxGridVeiculos",
                                   "btnGerarCargaVeiculos", "REMESSA_VEICULO",
                                   "btnSelecionarTodosVeiculos",
                                   "Deseja gerar a carga inicial dos veículos selecionados?"},
                    LoadCancelCase{"Customers", "tbCargaClientes", "cxGridClientes",
                                   "btnGerarCargaClientes", "REMESSA_CLIENTE", nullptr, nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace zenta
