// "&Gerar": which operation runs on which page, in which order, and how the action ends.

#include "export/core/dispatch.h"
#include "export/core/messages.h"
#include "tests/export/export_fixture.h"
#include "tests/support/ui_messages.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::FakeConsole;
using Lines = std::vector<std::string>;

// How the tax check given to the action ends: it returns, throws SilentCancel, or throws a
// runtime_error. The action has to swallow the second and let the third through.
enum class TaxCheck { Passes, Cancels, Fails };

// One row of the table below. events is the full expected log in order, so a missing, repeated or
// misplaced step fails the comparison. The values are given by position, which ties the table to
// the order of these fields.
struct DispatchCase {
    const char* name;
    OrderPage pagina;
    TaxCheck taxCheck;
    bool confirm;
    Lines events;
    bool throws;
    // googletest finds this by its name and prints the case's name in a failure report instead of
    // the bytes of the struct.
    friend void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }
};

// Callbacks of the console, the window and the context all write into the one list m_events. That
// single log is what makes the order of steps from different objects comparable.
class GerarDispatch : public testing::TestWithParam<DispatchCase> {
protected:
    void SetUp() override {
        test::loadExportFixture(m_database, m_dir.path() / "remessa", 1);
        m_console = std::make_unique<FakeConsole>(m_database.db(), m_ui, 1,
                                                  (m_dir.path() / "remessa").string());
        // The folder has to exist before the action runs, since the layout of company 1 writes
        // into an existing one.
        std::filesystem::create_directories(m_dir.path() / "remessa");
        // The same order goes into both the pending and the sent list, so the page in the context
        // is what decides which operation runs.
        for (RowSet* rows : {&m_console->pendentes(), &m_console->enviados()})
            FakeConsole::addOrderRow(*rows, {{"SEQUENCIAL_PEDIDO", Value(7001.0)},
                                             {"CODIGO_CLIENTE", Value(201.0)},
                                             {"SITUACAO", Value("L")},
                                             {"PEDIDO_INATIVO", Value()},
                                             {"TOTAL_PESO", Value(1.0)},
                                             {"TOTAL_QTDE", Value(1.0)},
                                             {"RAZAO_SOCIAL", Value("A")},
                                             {"ENDERECO", Value("B")},
                                             {"CIDADE", Value("C")},
                                             {"ESTADO", Value("D")},
                                             {"CEP", Value("E")},
                                             {"TELEFONE", Value("F")},
                                             {"FAX", Value("G")}});
        m_console->onLocalizar = [this] { m_events.push_back("localizar"); };
        m_ui.onMessage = [this](const ScriptedUi::Message& m) {
            m_events.push_back(test::messageLine(m));
        };
    }

    GerarContext context(const DispatchCase& c) {
        GerarContext context;
        context.pagina = c.pagina;
        // Logs first and throws afterwards, so "sefaz" is in the log even when the check cancels
        // or fails. The outcome is copied into the callback and does not depend on the case object
        // staying alive.
        context.consultaClienteSefaz = [this, check = c.taxCheck] {
            m_events.push_back("sefaz");
            if (check == TaxCheck::Cancels)
                throw SilentCancel();
            if (check == TaxCheck::Fails)
                throw std::runtime_error("falha na consulta");
        };
        context.suspendeListaPendentes = [this](bool on) {
            m_events.push_back(on ? "suspende" : "retoma");
        };
        return context;
    }

    test::HostDatabase m_database;
    test::TempDir m_dir;
    ScriptedUi m_ui;
    std::unique_ptr<FakeConsole> m_console;
    Lines m_events;
};

// The log and the panel are checked after an exception too: the list must be resumed ("retoma")
// and the panel hidden on every way out. SilentCancel falls under the no-throw branch, as it must
// not leave the action.
TEST_P(GerarDispatch, RunsThePagesOperationAndHidesThePanel) {
    const auto& c = GetParam();
    m_ui.answerConfirm(c.confirm);
    if (c.throws)
        EXPECT_THROW(generateOrSend(*m_console, context(c)), std::runtime_error);
    else
        EXPECT_NO_THROW(generateOrSend(*m_console, context(c)));
    EXPECT_EQ(m_events, c.events);
    EXPECT_FALSE(m_ui.progressVisible());
}

const std::string kGeracao = std::string("confirmation: ") + msg::kConfirmaGeracao;
const std::string kReenvio = std::string("confirmation: ") + msg::kConfirmaReenvio;
const std::string kGerado = "information: Arquivo gerado com sucesso!";

// On the pending page the question comes after the tax check, so a cancelled check leaves no
// confirmation in the log. Declining still searches, but brings no success message. The sent page
// logs no "sefaz" although its check is set to pass, and the last two pages neither check nor ask.
// The case names become part of the test names, so they must stay unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, GerarDispatch,
    testing::Values(
        // Tax check, then the export, which searches once its states are recorded.
        DispatchCase{"PendingChecksExportsAndSearchesOnce",
                     OrderPage::Pendentes,
                     TaxCheck::Passes,
                     true,
                     {"suspende", "sefaz", kGeracao, "localizar", kGerado, "retoma"},
                     false},
        DispatchCase{"PendingDeclinedStillSearches",
                     OrderPage::Pendentes,
                     TaxCheck::Passes,
                     false,
                     {"suspende", "sefaz", kGeracao, "localizar", "retoma"},
                     false},
        DispatchCase{"TaxCheckCancelledStopsBeforeTheExport",
                     OrderPage::Pendentes,
                     TaxCheck::Cancels,
                     true,
                     {"suspende", "sefaz", "retoma"},
                     false},
        DispatchCase{"TaxCheckErrorReachesTheErrorForm",
                     OrderPage::Pendentes,
                     TaxCheck::Fails,
                     true,
                     {"suspende", "sefaz", "retoma"},
                     true},
        DispatchCase{"SentReexportsWithoutAnotherSearch",
                     OrderPage::Enviados,
                     TaxCheck::Passes,
                     true,
                     {"suspende", kReenvio, "localizar", kGerado, "retoma"},
                     false},
        DispatchCase{"InconsistentOnlyFlashesThePanel",
                     OrderPage::Inconsistentes,
                     TaxCheck::Passes,
                     true,
                     {"suspende", "retoma"},
                     false},
        DispatchCase{"RoutedOnlyFlashesThePanel",
                     OrderPage::Roteirizados,
                     TaxCheck::Passes,
                     true,
                     {"suspende", "retoma"},
                     false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GerarDispatchPanel, ShownEmptyAtZeroBeforeAnything) {
    test::HostDatabase database;
    ScriptedUi ui;
    FakeConsole console(database.db(), ui, 1, "");
    GerarContext context;
    context.pagina = OrderPage::Inconsistentes;
    bool shownDuringAction = false;
    // Looks at the panel from inside the first callback, since it is hidden again by the time the
    // action returns. One processed event shows that the window had its chance to draw the panel
    // before the work began. The later call with false is ignored and cannot overwrite the result.
    context.suspendeListaPendentes = [&](bool on) {
        if (on)
            shownDuringAction = ui.progressVisible() && ui.progressPositionValue() == 0 &&
                                ui.progressCaptions() == Lines{""} && ui.eventsProcessed() == 1;
    };
    generateOrSend(console, context);
    EXPECT_TRUE(shownDuringAction);
    EXPECT_FALSE(ui.progressVisible());
}

TEST(GerarDispatchPanel, SilentCancelOfTheExportEndsQuietly) {
    test::HostDatabase database;
    ScriptedUi ui;
    FakeConsole console(database.db(), ui, 3, ""); // no export folder
    FakeConsole::addOrderRow(console.pendentes(), {{"SEQUENCIAL_PEDIDO", Value(1.0)}});
    ui.answerConfirm(true);
    // No callbacks are set, so the action also has to get along without a tax check or a list to
    // suspend.
    GerarContext context;
    EXPECT_NO_THROW(generateOrSend(console, context));
    // Asserted before the second message is read by index. The first place is taken by the
    // question answered Yes, the second by the error about the folder.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].text, msg::kCaminhoNaoConfigurado);
    EXPECT_FALSE(ui.progressVisible());
    // Unlike a declined question, which still searches, an export stopped by its own error leaves
    // the list as it was.
    EXPECT_EQ(console.searches(), 0);
}

TEST(GerarDispatchPanel, EnviarGoesToTheMonitoringSendOnly) {
    test::HostDatabase database;
    ScriptedUi ui;
    FakeConsole console(database.db(), ui, 4, "");
    GerarContext context;
    // The caption decides the path here: with "Enviar" the action calls enviarPedidos once. No
    // message appears, not even the question of an export, which shows that the export did not
    // start.
    context.legendaGerar = "Enviar";
    int sent = 0;
    context.enviarPedidos = [&] { ++sent; };
    generateOrSend(console, context);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(ui.messages().empty());
}

} // namespace
} // namespace zenta
