// The console window's "&Gerar" wired to the dispatch: the view's filter decides which ticked
// orders are exported, and the other pages do nothing.

#include "console/gui/console_form.h"
#include "export/core/messages.h"
#include "export/gui/gerar_action.h"
#include "host/core/helpers.h"
#include "host/core/scripted_ui.h"
#include "tests/export/export_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace zenta {
namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "export_gui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

class GerarWindow : public testing::Test {
protected:
    GerarWindow() { ensureApplication(); }

    void open(int company) {
        m_host.db().execute("UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = "
                            ":PASTA",
                            {{"PASTA", Value(m_dir.path().string())}});
        m_host.run("CALL pkg_zenta.set_empresa(" + std::to_string(company) + ")");
        m_form = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(m_host.db(), m_settings);
        m_form->state().setUi(m_ui);
        conectaGerar(*m_form);
        m_form->FormShow();
    }
    template <class T> T* control(const char* name) {
        T* found = m_form->findChild<T*>(name);
        if (!found)
            throw std::runtime_error(std::string("controle ausente: ") + name);
        return found;
    }
    void tick(QTableView* view, int row) {
        view->model()->setData(view->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    std::vector<std::int64_t> pendingOrders() {
        const RowSet& rows = m_form->state().list(OrderPage::Pendentes).rows();
        std::vector<std::int64_t> orders;
        for (int r = 0; r < rows.rowCount(); ++r)
            orders.push_back(rows.value(r, "SEQUENCIAL_PEDIDO").toInt());
        return orders;
    }

    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    test::TempDir m_dir;
    Settings m_settings;
    ScriptedUi m_ui;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> m_form;
};

TEST_F(GerarWindow, ExportsWhatTheFilteredViewShowsTicked) {
    open(3);
    control<QPushButton>("B_Localizar")->click();
    QTableView* view = control<QTableView>("cxGridPedidos");
    tick(view, 0); // 3001, Belo Horizonte
    tick(view, 5); // 3006, Curitiba: hidden by the filter below
    control<QLineEdit>("tabPedidoPendenteFiltro")->setText("belo horizonte");

    m_ui.answerConfirm(true);
    control<QPushButton>("B_Gerar")->click();

    EXPECT_EQ(m_ui.messages().back().text, msg::kArquivosGerados);
    EXPECT_EQ(m_host.db().scalar("SELECT string_agg(sequencial_pedido::text, ',')"
                                 "  FROM zenta_ven.pedido_integracao"
                                 " WHERE sequencial_pedido BETWEEN 3001 AND 3007"),
              Value("3001"));
    const std::string file = (m_dir.path() / ("REMESSA_PEDIDO-" +
                                              ServerDateTime(m_host.db()).format("dd-mm-yyyy") +
                                              ".txt"))
                                 .string();
    const auto lines = test::fileLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(43, 15), "000000000003001");
    // The search after the export: 3001 has left the pending list, 3006 is still there.
    const auto pending = pendingOrders();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), 3001), 0);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), 3006), 1);
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_TRUE(view->updatesEnabled());
}

TEST_F(GerarWindow, InconsistentPageOnlyFlashesThePanel) {
    open(3);
    control<QTabWidget>("pgPedidos")->setCurrentIndex(1);
    control<QPushButton>("B_Gerar")->click();
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_FALSE(m_ui.progressVisible());
}

} // namespace
} // namespace zenta
