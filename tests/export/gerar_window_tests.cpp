// The console window's "&Gerar" wired to the dispatch: the view's filter decides which ticked
// orders are exported, the other pages do nothing, and a Ravex 2.0 company's "Enviar" goes
// through the trip-monitoring window.

#include "console/gui/console_form.h"
#include "export/core/integration_states.h"
#include "export/core/messages.h"
#include "export/core/send_orders.h"
#include "export/gui/gerar_action.h"
#include "host/core/helpers.h"
#include "host/core/scripted_ui.h"
#include "host/gui/background_run.h"
#include "taxcheck/gui/consulta_cliente_sefaz_form.h"
#include "tests/export/export_fixture.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/monitoring_window_watch.h"
#include "tests/support/qt_test.h"
#include "tests/support/test_services.h"
#include "tests/support/ui_messages.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

namespace zenta {
namespace {

// Closes the tax-check window once it shows `lines` result lines, as the user would after
// reading them.
struct TaxCheckReader {
    int lines;
    int seen = -1;
    void watch() {
        test::closeShown<TF_ConsultaClienteSefazMultiSelecao>(
            [this](auto& window) { seen = window.model()->rowCount(); },
            [this](auto& window) { return window.model()->rowCount() >= lines; });
    }
};

class GerarWindow : public testing::Test {
protected:
    GerarWindow() { test::ensureApplication(); }

    void open(int company) {
        test::useFakeManager(m_fake, m_host);
        m_host.db().execute("UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = "
                            ":PASTA",
                            {{"PASTA", Value(m_dir.path().string())}});
        m_host.run("CALL pkg_zenta.set_empresa(" + std::to_string(company) + ")");
        m_form = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(m_services);
        m_form->state().setUi(m_ui);
        m_runner = &conectaGerar(*m_form);
        m_form->FormShow();
    }
    std::string panelText(const char* label) {
        return test::control<QLabel>(m_runner->panel(), label)->text().toStdString();
    }
    template <class T> T* control(const char* name) { return test::control<T>(*m_form, name); }
    void tick(QTableView* view, int row) {
        view->model()->setData(view->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    int rowOf(OrderPage page, std::int64_t order) {
        const auto orders = listed(page);
        const auto found = std::find(orders.begin(), orders.end(), order);
        return found == orders.end() ? -1 : static_cast<int>(found - orders.begin());
    }
    std::vector<std::int64_t> listed(OrderPage page) {
        const RowSet& rows = m_form->state().list(page).rows();
        std::vector<std::int64_t> orders;
        for (int r = 0; r < rows.rowCount(); ++r)
            orders.push_back(rows.value(r, "SEQUENCIAL_PEDIDO").toInt());
        return orders;
    }

    Value exported() {
        return m_host.db().scalar("SELECT string_agg(sequencial_pedido::text, ',')"
                                  "  FROM zenta_ven.pedido_integracao"
                                  " WHERE sequencial_pedido BETWEEN 3001 AND 3007");
    }
    std::filesystem::path remessaPedido() {
        return m_dir.path() /
               ("REMESSA_PEDIDO-" + ServerDateTime(m_host.db()).format("dd-mm-yyyy") + ".txt");
    }

    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    test::TempDir m_dir;
    fake::FakePlatforms m_fake;
    Settings m_settings;
    ScriptedUi m_ui;
    test::TestServices m_services{m_host.db(), m_ui, m_settings};
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> m_form;
    BackgroundRunner* m_runner = nullptr;
};

TEST_F(GerarWindow, ExportsWhatTheFilteredViewShowsTicked) {
    open(3);
    control<QPushButton>("B_Localizar")->click();
    QTableView* view = control<QTableView>("cxGridPedidos");
    tick(view, 0); // 3001, Belo Horizonte
    tick(view, 2); // 3003, Contagem: hidden by the filter below
    control<QLineEdit>("tabPedidoPendenteFiltro")->setText("belo horizonte");

    TaxCheckReader reader{1};
    reader.watch();
    m_ui.answerConfirm(true);
    // What the user sees where the list is, when asked to confirm: the list as it stood.
    m_form->resize(1000, 600);
    const QImage before = view->grab().toImage();
    QImage atConfirmation;
    bool frozenAtConfirmation = false;
    m_ui.onMessage = [&](const ScriptedUi::Message& message) {
        if (message.kind != MessageKind::Confirmation)
            return;
        frozenAtConfirmation = m_form->listFrozen(OrderPage::Pendentes);
        atConfirmation = view->parentWidget()->grab(view->geometry()).toImage();
    };
    control<QPushButton>("B_Gerar")->click();
    m_ui.onMessage = nullptr;
    EXPECT_TRUE(frozenAtConfirmation);
    EXPECT_EQ(atConfirmation, before);
    EXPECT_FALSE(m_form->listFrozen(OrderPage::Pendentes));

    EXPECT_EQ(reader.seen, 1); // 3001's category asks for the check first
    EXPECT_EQ(m_ui.messages().back().text, msg::kArquivosGerados);
    EXPECT_EQ(exported(), Value("3001"));
    const auto lines = test::fileLines(remessaPedido());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(43, 15), "000000000003001");
    // The search after the export: 3001 has left the pending list, 3003 is still there.
    const auto pending = listed(OrderPage::Pendentes);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), 3001), 0);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), 3003), 1);
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_TRUE(view->updatesEnabled());
}

// The check runs before the export: an order whose customer the tax authority reports
// inactive is unticked, stays out of the files and moves to "Inconsistentes".
TEST_F(GerarWindow, OrderBlockedByTheTaxCheckIsNotExported) {
    open(3);
    control<QPushButton>("B_Localizar")->click();
    QTableView* view = control<QTableView>("cxGridPedidos");
    tick(view, 0); // 3001
    tick(view, 5); // 3006, delivered to customer 107, whose registration is inactive

    TaxCheckReader reader{2};
    reader.watch();
    m_ui.answerConfirm(true);
    control<QPushButton>("B_Gerar")->click();

    EXPECT_EQ(reader.seen, 2);
    EXPECT_EQ(exported(), Value("3001"));
    ASSERT_EQ(test::fileLines(remessaPedido()).size(), 1u);
    EXPECT_EQ(m_host.db().scalar("SELECT situacao_sintegra FROM zenta_ven.pedido"
                                 " WHERE sequencial_pedido = 3006"),
              Value("B"));
}

TEST_F(GerarWindow, InconsistentPageOnlyFlashesThePanel) {
    open(3);
    control<QTabWidget>("pgPedidos")->setCurrentIndex(1);
    control<QPushButton>("B_Gerar")->click();
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_FALSE(m_ui.progressVisible());
}

// Ravex 2.0: "Enviar" with nothing ticked only warns. With an order ticked, the trip-monitoring
// window (its header and operations hidden) sends it and then stays modal with its log; once
// it is closed and released, the console searches again and the order shows as sent.
TEST_F(GerarWindow, RavexEnviarSendsTheTickedOrdersThroughTheMonitoringWindow) {
    fake::FakePlatforms ravex;
    test::ravex::useFakeRavex(ravex, m_host);
    // Everything order 4003 refers to is at Ravex already: only the order and its item go.
    m_host.run("UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR';"
               "UPDATE zenta_fin.cliente SET id_integracao_ravex = 'PR-' || codigo_cliente,"
               " id_uf_ravex = 'UF', id_cidade_ravex = 'CID';"
               "UPDATE zenta_ven.produto SET id_integracao_ravex = 'PROD-' || sequencial_produto");
    test::ravex::script(ravex, {test::ravex::ok("POST", "/pedidos", "PED-4003"),
                                test::ravex::ok("POST", "/pedidos/PED-4003/itens", "IT-1")});
    open(4);
    ASSERT_EQ(control<QPushButton>("B_Gerar")->text(), "Enviar");
    control<QPushButton>("B_Localizar")->click();
    const int row = rowOf(OrderPage::Pendentes, 4003);
    ASSERT_GE(row, 0);

    control<QPushButton>("B_Gerar")->click();
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(m_ui.messages()[0].text, kSelecionePedido);
    EXPECT_TRUE(ravex.requests().empty());
    EXPECT_FALSE(m_ui.progressVisible());

    const test::MonitoringWindowWatch monitoringWindow;
    tick(control<QTableView>("cxGridPedidos"), row);
    control<QPushButton>("B_Gerar")->click();

    const std::string item = m_host.db()
                                 .scalar("SELECT sequencial_item_pedido FROM zenta_ven.item_pedido"
                                         " WHERE sequencial_pedido = 4003")
                                 .toString();
    EXPECT_EQ(monitoringWindow.log(),
              "Integrando Pedido 4003...\n\nCidade e Estado já parametrizados...\n\n"
              "Enviando Pedido\n\nEnviando Item: " +
                  item + "\n\nItens do Pedido: " + item +
                  " enviado com sucesso...\n\nPedido 4003 integrado com sucesso...\n\n" +
                  std::string(36, '.') + "\n");
    EXPECT_TRUE(monitoringWindow.batch());
    EXPECT_EQ(monitoringWindow.showings(), (std::vector<std::string>{"not modal", "modal"}));
    std::vector<std::string> sent;
    for (const auto& request : ravex.requests())
        sent.push_back(request.method + " " + request.target);
    EXPECT_EQ(sent, (std::vector<std::string>{"POST /ravex/token", "POST /ravex/pedidos",
                                              "POST /ravex/pedidos/PED-4003/itens"}));
    EXPECT_TRUE(m_form->findChildren<test::MonitoringWindowWatch::Window*>().isEmpty())
        << "released";
    // Searched again: the order has left the pending list.
    EXPECT_EQ(rowOf(OrderPage::Pendentes, 4003), -1);
    EXPECT_EQ(m_ui.messages().size(), 1u);
    EXPECT_FALSE(m_ui.progressVisible());
}

// The files are written on a worker under the run panel: the window's timers keep firing while
// they are, and the panel, like the console's own progress, ends on the last record of the last
// file rather than on whatever count was drawn last.
TEST_F(GerarWindow, RunPanelEndsOnTheLastRecordWhileTheWindowKeepsItsLoop) {
    open(3);
    control<QPushButton>("B_Localizar")->click();
    QTableView* view = control<QTableView>("cxGridPedidos");
    tick(view, 0); // 3001, which asks for the tax check
    tick(view, 2); // 3003
    TaxCheckReader reader{1};
    reader.watch();
    int ticksWhileRunning = 0;
    QTimer timer(m_form.get());
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (m_runner->running())
            ++ticksWhileRunning;
    });
    timer.start(0);
    m_ui.answerConfirm(true);
    control<QPushButton>("B_Gerar")->click();
    timer.stop();

    EXPECT_EQ(m_ui.messages().back().text, msg::kArquivosGerados);
    ASSERT_EQ(test::fileLines(remessaPedido()).size(), 2u);
    EXPECT_GT(ticksWhileRunning, 0);
    EXPECT_EQ(panelText("lblRegistro"), "registro 2 de 2");
    const auto* bar = test::control<QProgressBar>(m_runner->panel(), "pbExecucao");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(m_runner->panel().isHidden());
    EXPECT_EQ(m_ui.progressMaximumValue(), 2);
    EXPECT_EQ(m_ui.progressPositionValue(), 2);
    EXPECT_FALSE(m_ui.progressVisible());
}

// "Cancelar" while the run waits for another workstation's export of the company: once that
// export ends, the run stops before its files, writes none, records nothing and warns; the list
// is as it was, and "&Gerar" again writes everything. The export and the re-export alike.
struct GerarCancelCase {
    const char* name;
    int tab;          // the order page shown
    const char* grid; // its list
    std::int64_t order;
    const char* question;
};

class GerarWindowCancel : public GerarWindow,
                          public testing::WithParamInterface<GerarCancelCase> {};

TEST_P(GerarWindowCancel, WhileWaitingForAnotherExportWritesNothingAndARerunWritesAll) {
    const GerarCancelCase& p = GetParam();
    open(3);
    control<QTabWidget>("pgPedidos")->setCurrentIndex(p.tab);
    control<QPushButton>("B_Localizar")->click();
    const auto page = static_cast<OrderPage>(p.tab);
    const int row = rowOf(page, p.order);
    ASSERT_GE(row, 0);
    tick(control<QTableView>(p.grid), row); // a category without the tax check
    const std::vector<std::string> statesBefore = test::integrationStates(m_host.db());

    Database other;
    other.adopt(m_host.connect());
    other.begin();
    reservaExportacao(other, 3);
    bool clicked = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QTimer timer(m_form.get());
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!other.inTransaction())
            return;
        if (m_runner->running() && panelText("lblOperacao") == msg::kAguardandoExportacao) {
            clicked = true;
            test::control<QPushButton>(m_runner->panel(), "btnCancelar")->click();
            other.commit();
        } else if (std::chrono::steady_clock::now() > deadline) {
            other.commit(); // a failing test ends rather than waits for ever
        }
    });
    timer.start(0);
    m_ui.answerConfirm(true);
    control<QPushButton>("B_Gerar")->click();
    timer.stop();

    EXPECT_TRUE(clicked);
    EXPECT_EQ(test::messageLines(m_ui),
              (std::vector<std::string>{std::string("confirmation: ") + p.question,
                                        std::string("warning: ") + msg::kExportacaoCancelada}));
    EXPECT_TRUE(test::folderFiles(m_dir.path()).empty());
    EXPECT_EQ(test::integrationStates(m_host.db()), statesBefore);
    EXPECT_FALSE(m_host.db().inTransaction());
    EXPECT_EQ(m_host.db()
                  .scalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"
                          " AND pid = pg_backend_pid()")
                  .toInt(),
              0);
    EXPECT_TRUE(m_runner->panel().isHidden());
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_FALSE(m_form->listFrozen(OrderPage::Pendentes));
    EXPECT_GE(rowOf(page, p.order), 0);

    m_ui.clear();
    m_ui.answerConfirm(true);
    control<QPushButton>("B_Gerar")->click();
    EXPECT_EQ(m_ui.messages().back().text, msg::kArquivosGerados);
    const auto lines = test::fileLines(remessaPedido());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::stoll(lines[0].substr(43, 15)), p.order);
    const auto states =
        test::integrationStates(m_host.db(), "sequencial_pedido = " + std::to_string(p.order));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].substr(states[0].rfind('|') + 1), remessaPedido().string());
}

INSTANTIATE_TEST_SUITE_P(Pages, GerarWindowCancel,
                         testing::Values(GerarCancelCase{"Export", 0, "cxGridPedidos", 3003,
                                                         msg::kConfirmaGeracao},
                                         GerarCancelCase{"Reexport", 2, "cxGridPedidosEnviados",
                                                         3008, msg::kConfirmaReenvio}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace zenta
