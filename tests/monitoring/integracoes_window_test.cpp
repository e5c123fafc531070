// The "Integrações" window offscreen on the fixture log: one tile per API row in its colour, the
// filters, "Marcar como resolvido" on selected rows, "Reenviar" of a refused order through the
// Ravex stand-in that now takes it, the monitoring window's button, and no planted password or
// token anywhere in the window's text.

#include "host/core/curl_http.h"
#include "host/core/helpers.h"
#include "monitoring/gui/integracoes_window.h"
#include "monitoring/gui/monitoring_window.h"
#include "tests/monitoring/integration_log_fixture.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/qt_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextEdit>
#include <gmock/gmock.h>

namespace zenta::monitoring::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test builds its own window with open() over the log rows the base fixture provides, then
// drives the controls by object name and reads the result back from the grid, the tiles and the
// memos.
class IntegracoesWindow : public IntegrationLogFixture {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is constructed, so this comes
        // before everything else.
        zenta::test::ensureApplication();
        IntegrationLogFixture::SetUp();
    }
    // The search runs before the window is returned, so a test finds the grid already filled. The
    // dates are set first because the search narrows by them.
    std::unique_ptr<TF_Integracoes> open(int company) {
        auto window =
            std::make_unique<TF_Integracoes>(database.db(), http, clock, settings, company);
        // The fixture's days.
        zenta::test::control<QDateEdit>(*window, "edtDataInicial")->setDate(QDate(2025, 12, 1));
        // The range reaches back far enough for the December row, which the filter test expects as
        // the oldest of company 4's five.
        zenta::test::control<QDateEdit>(*window, "edtDataFinal")->setDate(QDate(2026, 3, 10));
        window->B_LocalizarClick();
        window->show();
        return window;
    }
    // Reads top to bottom, so comparing the result checks the order of the rows as well as their
    // content. A cell without an item gives a null pointer here: ask for a column that is filled
    // in every row.
    static std::vector<std::string> column(const TF_Integracoes& window, int c) {
        auto* grid = zenta::test::control<QTableWidget>(window, "gridTrocas");
        std::vector<std::string> out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out.push_back(grid->item(r, c)->text().toStdString());
        return out;
    }
    // Expected ids are formatted with formatNumber because the comparison with column 0 is by
    // text.
    std::string idText(double id) const { return formatNumber(id); }
    static void select(TF_Integracoes& window, const std::vector<int>& rows) {
        auto* grid = zenta::test::control<QTableWidget>(window, "gridTrocas");
        grid->clearSelection();
        // Select adds to what is already selected, hence the clearing above; Rows widens the
        // single index to its whole row.
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The current cell is moved with the same flags so that the other rows stay selected. The
        // overload without flags may replace the selection by the current cell, and a test with
        // rows {0, 1} would then be left with one.
        if (!rows.empty())
            grid->setCurrentCell(rows.front(), 0,
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Every text the window shows.
    static std::string allText(const QWidget& window) {
        std::string text;
        // findChildren goes down the whole tree, so labels inside the tiles are gathered too. The
        // search is by widget type: a new kind of text widget needs a loop of its own here to be
        // covered by the secrets test.
        for (const QLabel* label : window.findChildren<QLabel*>())
            text += label->text().toStdString() + "\n";
        for (const QTableWidget* grid : window.findChildren<QTableWidget*>())
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (grid->item(r, c))
                        text += grid->item(r, c)->text().toStdString() + "\t";
        for (const QPlainTextEdit* memo : window.findChildren<QPlainTextEdit*>())
            text += memo->toPlainText().toStdString() + "\n";
        // QPlainTextEdit does not derive from QTextEdit, so the loop above does not find these.
        for (const QTextEdit* memo : window.findChildren<QTextEdit*>())
            text += memo->toPlainText().toStdString() + "\n";
        return text;
    }

    // Handed to every window open() builds. The windows are locals of the test bodies, so they are
    // destroyed before these members.
    CurlHttpClient http;
    Settings settings;
};

TEST_F(IntegracoesWindow, OneTilePerApiRowInItsColour) {
    struct Tile {
        int company;
        const char* name;
        const char* colour;
        // Null where only the name and the colour are compared.
        const char* text;
    };
    // The number in a tile's name is the id of its API row, 41 for company 4. In the full text,
    // the last success at 08:30 read at 10:00 gives "há 1 h 30 min".
    for (const Tile& t :
         {Tile{4, "tileApi41", "vermelho",
               "Ravex - RAVEX 2.0\nhttp://127.0.0.1:18090/ravex\nÚltimo sucesso: 10/03/2026 "
               "08:30:00 (há 1 h 30 min)\nÚltima falha: 10/03/2026 09:15:00, "
               "enviarPontoReferencia, Integração Pendente (Cliente), Envio de Ponto de "
               "Referência Pendente INCLUSÃO\nFalhas nas últimas horas: 1\nAguardando atenção: 1"},
          Tile{5, "tileApi51", "amarelo", nullptr}, Tile{3, "tileApi31", "verde", nullptr}}) {
        const auto window = open(t.company);
        // Matching by prefix rather than by the full name also shows that no tile of another
        // company's row is present.
        const auto tiles = window->findChildren<QFrame*>(QRegularExpression("^tileApi"));
        ASSERT_EQ(tiles.size(), 1) << t.name;
        EXPECT_EQ(tiles.front()->objectName().toStdString(), t.name);
        // The colour is read from the tile's property, so the test does not depend on how the tile
        // is painted.
        EXPECT_EQ(tiles.front()->property("saude").toString().toStdString(), t.colour);
        if (t.text) {
            EXPECT_EQ(
                zenta::test::control<QLabel>(*tiles.front(), "lblSaude")->text().toStdString(),
                t.text);
        }
    }
}

// The controls keep their values between searches, so the filters add up until a step resets them.
TEST_F(IntegracoesWindow, FiltersNarrowTheExchanges) {
    const auto window = open(4);
    EXPECT_EQ(column(*window, 0),
              (std::vector<std::string>{idText(refused), idText(customer), idText(settled),
                                        idText(login), idText(december)}));
    // Of the five rows the refused one alone still awaits attention.
    zenta::test::control<QCheckBox>(*window, "chkAguardando")->setChecked(true);
    window->B_LocalizarClick();
    EXPECT_EQ(column(*window, 0), std::vector<std::string>{idText(refused)});

    zenta::test::control<QCheckBox>(*window, "chkAguardando")->setChecked(false);
    // Typed in lower case on purpose: the resource is matched in any case.
    zenta::test::control<QLineEdit>(*window, "edtRecurso")->setText("enviarpedido");
    window->B_LocalizarClick();
    EXPECT_EQ(column(*window, 0), (std::vector<std::string>{idText(settled), idText(december)}));

    // The resource filter is still set, so both must match: of the two orders, settled has key
    // 4001.
    zenta::test::control<QLineEdit>(*window, "edtChave")->setText("4001");
    window->B_LocalizarClick();
    EXPECT_EQ(column(*window, 0), std::vector<std::string>{idText(settled)});

    zenta::test::control<QLineEdit>(*window, "edtRecurso")->clear();
    zenta::test::control<QLineEdit>(*window, "edtChave")->clear();
    // Starting on 9 March leaves out the login and December's row.
    zenta::test::control<QDateEdit>(*window, "edtDataInicial")->setDate(QDate(2026, 3, 9));
    window->B_LocalizarClick();
    EXPECT_EQ(column(*window, 0),
              (std::vector<std::string>{idText(refused), idText(customer), idText(settled)}));

    // Two entries, of which the second is the company's one API row.
    auto* platform = zenta::test::control<QComboBox>(*window, "cmbPlataforma");
    ASSERT_EQ(platform->count(), 2);
    EXPECT_EQ(platform->itemText(1).toStdString(), "Ravex - RAVEX 2.0");
}

TEST_F(IntegracoesWindow, TheSelectedRowsRequestAndAnswerShowIndented) {
    const auto window = open(4);
    // Row 0 is the refused exchange, the newest. Its answer is laid out with two spaces of indent.
    select(*window, {0});
    EXPECT_EQ(
        zenta::test::control<QPlainTextEdit>(*window, "memoRetorno")->toPlainText().toStdString(),
        "{\n  \"success\": false,\n  \"message\": \"CNPJ inválido\"\n}");
    EXPECT_TRUE(zenta::test::control<QPushButton>(*window, "btnReenviar")->isEnabled());
    // Row 1 does not await attention, so there is nothing to send again and the button goes grey.
    select(*window, {1});
    EXPECT_FALSE(zenta::test::control<QPushButton>(*window, "btnReenviar")->isEnabled());
}

TEST_F(IntegracoesWindow, MarkingSelectedRowsResolvedTurnsTheTileGreen) {
    const auto window = open(4);
    select(*window, {0, 1});
    // click() goes through the button's signal, as a user's press would, and does nothing on a
    // disabled button.
    zenta::test::control<QPushButton>(*window, "btnMarcarResolvido")->click();
    EXPECT_EQ(text("SELECT COUNT(*) FROM zenta_mat.integracao_log WHERE resolve_integracao = 1"),
              "0");
    // Two rows were selected but one awaited attention, so one resolution is recorded.
    EXPECT_EQ(database.count("zenta_mat.integracao_log_resolucao"), 1);
    // Looked up after the click, so the test holds whether the window updates its tiles or builds
    // new ones.
    const auto tile = window->findChild<QFrame*>("tileApi41");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->property("saude").toString().toStdString(), "verde");
    // Row 0 is still the refused exchange, now with the database user in its cell.
    EXPECT_THAT(column(*window, 7).front(), HasSubstr(DatabaseUser(database.db())));
}

TEST_F(IntegracoesWindow, NoPlantedSecretInTheWindowsText) {
    const auto window = open(4);
    auto* grid = zenta::test::control<QTableWidget>(*window, "gridTrocas");
    for (int r = 0; r < grid->rowCount(); ++r) {
        // The memos follow the selected row, so each row has to be selected in turn for its
        // request and answer to be searched.
        select(*window, {r});
        const std::string shown = allText(*window);
        EXPECT_THAT(shown, Not(HasSubstr(kPlantedPassword))) << r;
        EXPECT_THAT(shown, Not(HasSubstr(kPlantedToken))) << r;
    }
    select(*window, {3}); // the login
    // Shows that the field was on screen with its value masked; without this, empty memos would
    // pass the checks above.
    EXPECT_THAT(allText(*window), HasSubstr("\"password\": \"********\""));
}

TEST_F(IntegracoesWindow, ReenviarSendsARefusedOrderThroughAStandInThatNowTakesIt) {
    fake::FakePlatforms platforms;
    zenta::test::ravex::useFakeRavex(platforms, database);
    // The customer, its type, the products and the items of order 4001 get their remote ids here,
    // leaving the order itself to be sent. The refused row is pointed from order 4002 to 4001 and
    // set as awaiting.
    database.run(
        "UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR-1'"
        " WHERE sequencial_tipo_cliente = 1;\n"
        "UPDATE zenta_fin.cliente SET id_integracao_ravex = 'PR-101', id_uf_ravex = 'UF-MG',"
        " id_cidade_ravex = 'CID-BH' WHERE codigo_cliente = 101;\n"
        "UPDATE zenta_ven.produto SET id_integracao_ravex = 'PROD-' || sequencial_produto;\n"
        "UPDATE zenta_ven.item_pedido SET id_integracao_ravex = 'IT-' || sequencial_item_pedido"
        " WHERE sequencial_pedido = 4001;\n"
        "UPDATE zenta_mat.integracao_log SET resolve_integracao = 1, chave = '4001'"
        " WHERE chave = '4002';\n"
        "UPDATE zenta_mat.integracao_api SET senha = 'demo-ravex' WHERE id_integracao_api = 41");
    // The one answer scripted; the id it carries is the one expected on the order below.
    zenta::test::ravex::script(platforms, {zenta::test::ravex::ok("POST", "/pedidos", "PED-4001")});
    const auto window = open(4);
    select(*window, {0});
    auto* reenviar = zenta::test::control<QPushButton>(*window, "btnReenviar");
    // Asserted because click() on a disabled button would pass silently and the checks below would
    // fail with no hint why.
    ASSERT_TRUE(reenviar->isEnabled());
    reenviar->click();
    EXPECT_EQ(text("SELECT id_integracao_ravex FROM zenta_ven.pedido"
                   " WHERE sequencial_pedido = 4001"),
              "PED-4001");
    EXPECT_THAT(
        zenta::test::control<QTextEdit>(*window, "memoReenvio")->toPlainText().toStdString(),
        HasSubstr("Pedido 4001 integrado com sucesso..."));
    // The resend has also dealt with the log row, so nothing awaits attention any more.
    EXPECT_EQ(window->findChild<QFrame*>("tileApi41")->property("saude").toString().toStdString(),
              "verde");
}

// Needs no log rows, hence a plain test without the fixture.
TEST(MonitoringWindowIntegracoes, TheButtonSitsBesideTheLog) {
    zenta::test::ensureApplication();
    Database db;
    SettableClock clock;
    Settings settings;
    // Answers with an empty response, so the test makes no network call.
    struct NoHttp : HttpClient {
        HttpResponse send(const HttpRequest&) override { return {}; }
    } http;
    TF_IntegracaoMonitoramentoViagens window(db, http, clock, settings);
    // isVisible() is false for a child of a window that is not shown, so this must precede the
    // last check.
    window.show();
    auto* button = zenta::test::control<QPushButton>(window, "btnIntegracoes");
    EXPECT_EQ(button->text().toStdString(), "Integrações");
    // Batch mode must not hide the button.
    window.setBatchMode(true);
    EXPECT_TRUE(button->isVisible());
}

} // namespace
} // namespace zenta::monitoring::test
