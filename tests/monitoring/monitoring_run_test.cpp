// The trip-monitoring window runs its operation off its own thread: against a Ravex stand-in
// that answers slowly, the window's timers keep firing and its log pane takes lines while the
// order send runs; the run panel counts the orders, and its "Cancelar" stops the send between
// two orders, says so in the log and in a message box, and a new run sends only the rest.

#include "host/core/curl_http.h"
#include "host/core/helpers.h"
#include "monitoring/gui/monitoring_window.h"
#include "tests/support/fake_ravex.h"
#include "tests/support/host_database.h"
#include "tests/support/qt_test.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <gmock/gmock.h>

namespace zenta::monitoring {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zenta::test::ravex::ok;

const std::vector<double> kFive{4001, 4002, 4003, 4004, 4005};

// What a timer on the window saw while the operation ran.
struct Watch {
    int ticksWhileRunning = 0;
    bool linesWhileRunning = false;  // the pane showed a line before the operation ended
    std::vector<std::string> counts; // the panel's "registro n de m", as they changed
};

class MonitoringRun : public ::testing::Test {
protected:
    void SetUp() override {
        zenta::test::ensureApplication();
        zenta::test::ravex::useFakeRavex(platforms, database);
        const DateTime now = DateTime::fromParts(2026, 3, 10, 10, 0, 0);
        clock.setLocalNow(now);
        clock.setServerNow(now);
        database.run("UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR-1';\n"
                     "UPDATE zenta_fin.cliente SET id_integracao_ravex = 'PR-' || codigo_cliente,"
                     " id_uf_ravex = 'UF-MG', id_cidade_ravex = 'CID-BH';\n"
                     "UPDATE zenta_ven.produto SET id_integracao_ravex = 'PROD-' || "
                     "sequencial_produto");
        // Every order waits at the platform, so that the window has time to show it.
        nlohmann::json slowOrder = ok("POST", "/pedidos", "PED-X");
        slowOrder["delay_ms"] = 150;
        zenta::test::ravex::script(platforms,
                                   {slowOrder, ok("POST", "/pedidos/PED-X/itens", "IT-X")});
    }

    // The console's "Enviar": a batch window of its own for the ticked orders. `onTick` runs on
    // every turn of the window's event loop while the operation runs.
    PressOutcome
    send(Watch& watch,
         const std::function<void(TF_IntegracaoMonitoramentoViagens&)>& onTick = nullptr) {
        ClearInClause(database.db(), staging::kOrders);
        for (double order : kFive)
            AddInClauseValue(database.db(), staging::kOrders, order);
        TF_IntegracaoMonitoramentoViagens window(database.db(), http, clock, settings);
        window.setBatchMode(true);
        window.form().vCodigoEmpresa = 4;
        window.FormShow();
        window.show();
        auto* memo = window.memoRetorno();
        auto* count = zenta::test::control<QLabel>(window.runner().panel(), "lblRegistro");
        QTimer timer(&window);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!window.runner().running())
                return;
            ++watch.ticksWhileRunning;
            if (!memo->document()->isEmpty())
                watch.linesWhileRunning = true;
            const std::string shown = count->text().toStdString();
            if (!shown.empty() && (watch.counts.empty() || watch.counts.back() != shown))
                watch.counts.push_back(shown);
            if (onTick)
                onTick(window);
        });
        timer.start(0);
        const PressOutcome outcome = window.press(Operation::EnviaPedido);
        timer.stop();
        log = memo->toPlainText().toStdString();
        lastCount = count->text().toStdString();
        panelHidden = window.runner().panel().isHidden();
        return outcome;
    }

    // The order numbers of the order sends Ravex received, in order.
    std::vector<std::string> orderPosts() const {
        std::vector<std::string> numbers;
        for (const auto& r : platforms.requests())
            if (r.method == "POST" && r.path == "/ravex/pedidos")
                numbers.push_back(nlohmann::json::parse(r.body).value("numero", ""));
        return numbers;
    }
    std::string integrationState(int order) {
        return database.db()
            .scalar("SELECT situacao_pedido || situacao_integracao || nome_arquivo"
                    "  FROM zenta_ven.pedido_integracao WHERE sequencial_pedido = " +
                    std::to_string(order))
            .toString();
    }

    zenta::test::HostDatabase database{zenta::test::HostDatabase::Content::Demo};
    fake::FakePlatforms platforms;
    CurlHttpClient http;
    SettableClock clock;
    Settings settings;
    std::string log;       // the pane's text once the operation ended
    std::string lastCount; // the panel's count once the operation ended
    bool panelHidden = false;
};

TEST_F(MonitoringRun, WindowKeepsItsEventLoopAndCountsEveryOrderToTheLast) {
    Watch watch;
    EXPECT_EQ(send(watch), PressOutcome::Done);
    EXPECT_GT(watch.ticksWhileRunning, 0);
    EXPECT_TRUE(watch.linesWhileRunning);
    EXPECT_THAT(orderPosts(), ElementsAre("4001", "4002", "4003", "4004", "4005"));
    EXPECT_EQ(lastCount, "registro 5 de 5");
    EXPECT_TRUE(panelHidden);
    ASSERT_FALSE(watch.counts.empty());
    EXPECT_EQ(watch.counts.front().rfind("registro ", 0), 0u);
    for (int order : {4001, 4002, 4003, 4004, 4005})
        EXPECT_EQ(integrationState(order), "FEAPI") << order;
}

// "Cancelar" on the panel once the third order is under way: the orders before it keep what
// Ravex took, those after it are untouched, the log and a message box say where it stopped, and
// the next "Enviar" sends only what is missing, none twice.
TEST_F(MonitoringRun, CancelarDuringTheThirdOrderStopsBetweenOrdersAndARerunSendsTheRest) {
    std::string boxText;
    zenta::test::closeShown<QMessageBox>(
        [&](QMessageBox& box) { boxText = box.text().toStdString(); });
    Watch watch;
    bool clicked = false;
    const PressOutcome outcome = send(watch, [&](TF_IntegracaoMonitoramentoViagens& window) {
        if (clicked || window.memoRetorno()->toPlainText().indexOf("Integrando Pedido 4003") < 0)
            return;
        clicked = true;
        zenta::test::control<QPushButton>(window.runner().panel(), "btnCancelar")->click();
    });
    EXPECT_EQ(outcome, PressOutcome::Cancelled);
    EXPECT_TRUE(clicked);
    // The stop falls before the third order's first request or after its last: two or three
    // orders are whole at Ravex and stored, the rest untouched.
    int stored = 0;
    while (stored < 5 && integrationState(4001 + stored) == "FEAPI")
        ++stored;
    ASSERT_GE(stored, 2);
    ASSERT_LE(stored, 3);
    for (int order = 4001 + stored; order <= 4005; ++order)
        EXPECT_EQ(integrationState(order), "") << order;
    const std::vector<std::string> first = orderPosts();
    EXPECT_GE(first.size(), static_cast<std::size_t>(stored));
    EXPECT_LE(first.size(), 3u);
    const std::string line = "Operação cancelada pelo usuário após o pedido " +
                             std::to_string(4000 + stored) +
                             ": execute novamente para enviar apenas o que falta.";
    EXPECT_THAT(log, HasSubstr(line));
    EXPECT_EQ(boxText, line);

    Watch again;
    EXPECT_EQ(send(again), PressOutcome::Done);
    EXPECT_THAT(orderPosts(), ElementsAre("4001", "4002", "4003", "4004", "4005"));
    for (int order : {4001, 4002, 4003, 4004, 4005})
        EXPECT_EQ(integrationState(order), "FEAPI") << order;
}

} // namespace
} // namespace zenta::monitoring
