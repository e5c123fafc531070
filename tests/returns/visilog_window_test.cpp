// The Visilog step from the console window: "&Processar Retorno" for a Visilog company asks the
// stand-in service for the period shown, opens TF_ImportacaoVisilogRotas for a rejected import,
// refreshes the routes page, and leaves a fault of the service to the error form.

#include "console/gui/console_form.h"
#include "host/core/scripted_ui.h"
#include "host/core/settings.h"
#include "host/gui/background_run.h"
#include "host/gui/error_handler.h"
#include "returns/core/return_driver.h"
#include "returns/gui/inconsistency_window.h"
#include "returns/gui/returns_console.h"
#include "tests/returns/visilog_stand_in.h"
#include "tests/support/host_database.h"
#include "tests/support/qt_test.h"
#include "tests/support/test_services.h"
#include "tests/support/ui_messages.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using nlohmann::json;

// The console of demo company 2 (Visilog) with the route returns joined to it.
class VisilogConsoleWindow : public ::testing::Test {
protected:
    VisilogConsoleWindow() {
        test::ensureApplication();
        m_fake.start();
        m_settings = Settings::parse(test::visilogSettings(m_fake));
        m_host.run("CALL pkg_zenta.set_empresa(2)");
        m_form = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(m_services);
        m_form->state().setUi(m_ui);
        attachRouteReturns(*m_form);
        m_form->FormShow();
        m_form->findChild<QTabWidget*>("pgPedidos")->setCurrentIndex(3);
        m_form->findChild<QPushButton*>("B_Localizar")->click();
        // Answers the "Deseja Confirmar" question of each press with yes, so that no test has to
        // script it.
        m_ui.setDefaultAnswer(true);
    }
    // The fault test installs a handler that refers to a local vector; by the time this runs that
    // vector is gone, so the handler must not outlive the test.
    ~VisilogConsoleWindow() override { setUnhandledErrorHandler(nullptr); }

    // Replaces the script for the queries that follow, so one test can press the button several
    // times with a different answer for each press.
    void answer(json answer) { test::scriptVisilog(m_fake, std::move(answer)); }
    // Counts the rows the console's list holds rather than those in the database, so a change here
    // shows that the page was refreshed.
    int routes() const { return m_form->state().list(OrderPage::Roteirizados).rows().rowCount(); }
    // Presses the button; the importer's window, when it shows, is read and closed.
    void processarRetorno() {
        // Reset for each press: a run that opens no window leaves an empty title and -1 rows,
        // which cannot be mistaken for a window with an empty grid.
        m_title.clear();
        m_rows = -1;
        m_ui.clear();
        // Only a rejected import opens the window.
        if (m_expectWindow)
            test::closeWhenShown(
                [this]() -> QWidget* {
                    // Nothing is returned until exactly one such window exists under the form and
                    // is visible; until then the poll tries again.
                    const auto shown = m_form->findChildren<TF_ImportacaoRotas*>();
                    return shown.size() == 1 && shown[0]->isVisible() ? shown[0] : nullptr;
                },
                [this](QWidget& window) {
                    // Title and row count are copied while the window is still open, because the
                    // tests check them after it has been closed and released.
                    m_title = window.windowTitle();
                    m_rows = window.findChild<QTableWidget*>("cxGridPendentes")->rowCount();
                });
        // The click runs the whole import before it returns, including the modal window's event
        // loop, so the closing has to be armed beforehand.
        m_form->findChild<QPushButton*>("B_ProcessarRetorno")->click();
    }
    std::vector<std::string> messages() const { return test::messageTexts(m_ui); }

    // The services are built from the database, the UI and the settings, so those are declared
    // first. The form comes after them all and is therefore destroyed before what it works with.
    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    fake::FakePlatforms m_fake;
    Settings m_settings;
    ScriptedUi m_ui;
    test::TestServices m_services{m_host.db(), m_ui, m_settings};
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> m_form;
    // Set by a test before it presses the button. Arming the closing for a window that never shows
    // could report a failure once its wait of 20 seconds is over.
    bool m_expectWindow = false;
    QString m_title;
    int m_rows = -1;
};

TEST_F(VisilogConsoleWindow, ProcessarRetornoAsksForThePeriodShownAndListsTheRejections) {
    // One route with two orders, of which 2010 comes without PED_ROTA. The import lists one
    // rejected row and still commits the route, so the page gains one.
    answer({{"routes",
             json::array({{{"ROT_PLACA", "ABC-1234"},
                           {"ROT_CODROTA", 901},
                           {"ROT_LISTPED",
                            json::array({{{"PED_DOC", 2001}, {"PED_ROTA_SEQ", 1}, {"PED_ROTA", 9}},
                                         {{"PED_DOC", 2010}, {"PED_ROTA_SEQ", 2}}})}}})}});
    const int before = routes();
    m_expectWindow = true;
    processarRetorno();
    EXPECT_EQ(m_title, "Importação de Rotas Visilog");
    EXPECT_EQ(m_rows, 1);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Deseja Confirmar o Processo de Retorno?",
                                        "Os pedidos listados não foram importados, existe(m) "
                                        "inconsistência(s) nos dados! Favor verique."}));
    EXPECT_EQ(routes(), before + 1) << "the committed return shows on the routes page";
    EXPECT_TRUE(m_form->findChildren<TF_ImportacaoRotas*>().isEmpty()) << "released";

    const RoutingConsole& state = m_form->state();
    // The newest request is the query of the press just made. Its dates are compared with those
    // the console holds, so the test does not depend on the day it runs.
    const std::string body = m_fake.requests().back().body;
    EXPECT_NE(body.find("<dateI>" + state.dataInicial().format("dd/mm/yyyy") + "</dateI><dateF>" +
                        state.dataFinal().format("dd/mm/yyyy") + "</dateF>"),
              std::string::npos)
        << body;
    // The fixture's settings name only the address and the namespace, so this checks that the
    // company's login reached the query as well.
    EXPECT_NE(body.find("\"AUT_SENHA\":\"demo-visilog\",\"AUT_USUARIO\":\"zenta.demo\""),
              std::string::npos);

    // No routes in the period: the warning, and the routes page stays as it was.
    answer({{"routes", json::array()}});
    m_expectWindow = false;
    processarRetorno();
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Deseja Confirmar o Processo de Retorno?",
                                        "Não foi Encontrada rotas Ativas nesse Período!"}));
    EXPECT_EQ(routes(), before + 1);
}

// "Cancelar" on the run panel while the service is still answering: the query is abandoned,
// nothing is imported and a message says so; pressing the button again imports the routes.
TEST_F(VisilogConsoleWindow, CancelarWhileTheServiceAnswersImportsNothingAndARerunImports) {
    // A route with a single order that imports without rejections, which is why no window is
    // expected in either run.
    const json routesAnswer = {
        {"routes",
         json::array(
             {{{"ROT_PLACA", "ABC-1234"},
               {"ROT_CODROTA", 902},
               {"ROT_LISTPED",
                json::array({{{"PED_DOC", 2001}, {"PED_ROTA_SEQ", 1}, {"PED_ROTA", 9}}})}}})}};
    // A copy, so that the same routes can be sent again later without the delay.
    json slow = routesAnswer;
    slow["delay_ms"] = 20000; // longer than the test waits: only the abandon ends it
    answer(slow);
    const int before = routes();
    const auto returnRows = [this] {
        return m_host.db().scalar("select count(*) from zenta_ven.retorno_roteirizador").toInt();
    };
    // The table is counted as well as the page: a page that was merely not refreshed would hide a
    // return that had been stored.
    const long returnsBefore = returnRows();

    int ticksWhileRunning = 0;
    bool clicked = false;
    QTimer timer;
    // With an interval of 0 the timer fires whenever the event loop is free, so its ticks show
    // that the window stays responsive while the query runs.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* panel = m_form->findChild<RunPanel*>("pnlExecucao");
        if (!panel || !panel->isVisible())
            return;
        ++ticksWhileRunning;
        if (clicked || m_fake.requests().empty())
            return;
        clicked = true;
        test::control<QPushButton>(*panel, "btnCancelar")->click();
    });
    timer.start(0);
    processarRetorno();
    timer.stop();

    EXPECT_TRUE(clicked);
    EXPECT_GT(ticksWhileRunning, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Deseja Confirmar o Processo de Retorno?",
                                                    returns::messages::kRetornoVisilogCancelado}));
    EXPECT_EQ(returnRows(), returnsBefore);
    EXPECT_EQ(routes(), before);
    EXPECT_TRUE(m_form->findChildren<TF_ImportacaoRotas*>().isEmpty());
    // The panel must be gone once the click returns, or the next run could find the old one.
    EXPECT_EQ(m_form->findChild<RunPanel*>("pnlExecucao"), nullptr) << "the click's panel went";

    answer(routesAnswer);
    processarRetorno();
    EXPECT_EQ(messages(), (std::vector<std::string>{"Deseja Confirmar o Processo de Retorno?",
                                                    "Arquivo importado com sucesso!"}));
    // Exactly one more return than at the start: the abandoned run left nothing behind and the
    // rerun stored its route once.
    EXPECT_EQ(returnRows(), returnsBefore + 1);
    EXPECT_EQ(routes(), before + 1);
}

// The service's own text must reach the handler exactly once. The UI shows only the confirmation,
// and neither a return nor a window is left.
TEST_F(VisilogConsoleWindow, FaultOfTheServiceReachesTheErrorForm) {
    std::vector<std::string> errors;
    setUnhandledErrorHandler([&](const std::exception& error) { errors.push_back(error.what()); });
    answer({{"fault", "Servidor de rotas indisponível"}});
    const long returns =
        m_host.db().scalar("select count(*) from zenta_ven.retorno_roteirizador").toInt();
    processarRetorno();
    EXPECT_EQ(errors, std::vector<std::string>{"Servidor de rotas indisponível"});
    EXPECT_EQ(messages(), std::vector<std::string>{"Deseja Confirmar o Processo de Retorno?"});
    EXPECT_EQ(m_host.db().scalar("select count(*) from zenta_ven.retorno_roteirizador").toInt(),
              returns);
    EXPECT_TRUE(m_form->findChildren<TF_ImportacaoRotas*>().isEmpty());
}

} // namespace
} // namespace zenta
