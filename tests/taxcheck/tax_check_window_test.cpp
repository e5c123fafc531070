#include "host/core/scripted_ui.h"
#include "host/core/settings.h"
#include "taxcheck/gui/consulta_cliente_sefaz_form.h"
#include "tests/support/qt_test.h"
#include "tests/support/test_services.h"
#include "tests/taxcheck/manager_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using nlohmann::json;
using test::registration;

class TaxCheckWindow : public ::testing::Test, protected test::ManagerFixture {
protected:
    TaxCheckWindow() {
        test::ensureApplication();
        for (const char* field :
             {"SELECIONADO", "SEQUENCIAL_PEDIDO", "CODIGO_CLIENTE", "CGC", "UF", "TIPO_PESSOA",
              "CODIGO_EMPRESA", "CONSULTA_SEFAZ", "REPRESENTANTE"})
            m_pending.addField(field);
        m_settings.set("taxcheck", "read_timeout_ms", "300");
    }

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
    int lines;
    QString title;
    QString label;
    int position = -1;
    int maximum = -1;
    std::vector<std::vector<QString>> cells;
    std::vector<QColor> colours;

    void watch() {
        test::closeShown<TF_ConsultaClienteSefazMultiSelecao>(
            [this](auto& window) { read(window); },
            [this](auto& window) {
                return window.model()->rowCount() >= lines &&
                       window.label()->text() == QString::fromUtf8("Consulta concluída.");
            });
    }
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
            colours.push_back(
                model->data(model->index(r, 2), Qt::ForegroundRole).value<QBrush>().color());
        }
    }
};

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
    EXPECT_EQ(reader.colours, (std::vector<QColor>{Qt::darkGreen, Qt::red, Qt::red}));
    EXPECT_EQ(m_pending.tickedRows(), (std::vector<int>{0, 2}));
}

TEST_F(TaxCheckWindow, NoWindowWithoutAnOrderToCheck) {
    answers(json::array());
    add(1, 101, "12.345.678/0001-95", 0);
    gerenciaConsultaClienteSefaz(nullptr, test::TestServices(m_host.db(), m_ui, m_settings),
                                 m_pending);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TF_ConsultaClienteSefazMultiSelecao*>(widget), nullptr);
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(m_host.db().scalar("select count(*) from zenta_fin.ocorrencia_cliente"), Value(0));
}

TEST_F(TaxCheckWindow, ABatchThatFailsClosesTheWindowAndStopsTheCaller) {
    answers(json::array());
    add(1, 101, "12.345.678/0001-95");
    RowSet broken;
    for (const char* field : {"SELECIONADO", "SEQUENCIAL_PEDIDO", "CONSULTA_SEFAZ"})
        broken.addField(field);
    broken.appendRow({1, 1, 1}); // the customer's columns are missing
    EXPECT_THROW(gerenciaConsultaClienteSefaz(
                     nullptr, test::TestServices(m_host.db(), m_ui, m_settings), broken),
                 std::out_of_range);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<TF_ConsultaClienteSefazMultiSelecao*>(widget);
        EXPECT_TRUE(window == nullptr || !window->isVisible());
    }
}

} // namespace
} // namespace zenta
