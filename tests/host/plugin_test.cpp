#include "console/gui/console_form.h"
#include "host/core/helpers.h"
#include "host/core/scripted_ui.h"
#include "host/core/session.h"
#include "host/gui/data_module.h"
#include "plugin/plugin.h"
#include "tests/support/host_database.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QCoreApplication>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::HostDatabase;

void writeSessionRows(HostDatabase& host) {
    host.run("insert into zenta.zenta_session (name, c_value, n_value) values "
             "('*BDE*USER NAME', 'VENDAS', 2), ('*BDE*LANGUAGE', '3', 1)");
}

TEST(PluginLibrary, EntryPointsThroughDlopen) {
    HostDatabase host;
    writeSessionRows(host);
    void* library = dlopen(ZENTA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(library, "DBSync"));
    auto open = reinterpret_cast<void (*)(void*, unsigned char)>(
        dlsym(library, "Ex_F_IntegracaoPedidosRoteirizacao"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
    ASSERT_TRUE(dbSync && open && libExit);
    // Nothing else of ours leaves the library.
    EXPECT_EQ(dlsym(library, "_ZN5zenta6plugin5startEv"), nullptr);

    dbSync(nullptr, host.hostConnection(), nullptr);
    EXPECT_EQ(host.db().scalar("select count(*) from zenta.zenta_session"), Value(0));

    open(nullptr, 0); // non-modal: shows and returns
    bool consoleShown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        consoleShown |= w->objectName() == "F_IntegracaoPedidosRoteirizacao" && w->isVisible();
    EXPECT_TRUE(consoleShown);
    libExit();
    // The host's connection is still the host's.
    EXPECT_EQ(host.db().scalar("select 1"), Value(1));
    dlclose(library);
}

class PluginState : public ::testing::Test {
protected:
    void SetUp() override {
        plugin::start();
        writeSessionRows(m_host);
        plugin::dbSync(m_host.hostConnection());
        plugin::setWarningUi(&m_ui);
        plugin::setModalProbe([this](QWidget* console) {
            ++m_modalShown;
            console->close();
        });
        m_clock.setServerNow(DateTime::fromParts(2024, 3, 31, 23, 50, 0));
        plugin::setClock(&m_clock);
    }
    void TearDown() override {
        plugin::setClock(nullptr);
        plugin::setWarningUi(nullptr);
        plugin::setModalProbe(nullptr);
        plugin::exit();
    }
    void openWithLocalClockOffset(std::int64_t seconds, bool modal) {
        m_clock.setLocalNow(DateTime::fromParts(2024, 3, 31, 23, 50, 0).addSeconds(seconds));
        plugin::openConsole(modal);
    }

    HostDatabase m_host;
    ScriptedUi m_ui;
    int m_modalShown = 0;
    SettableClock m_clock;
};

TEST_F(PluginState, DbSyncSetsTheHostsLanguage) {
    EXPECT_EQ(plugin::dataModule()->siLangDispatcher_Main.activeLanguage, 3);
    EXPECT_EQ(plugin::dataModule()->Database1.parameters(),
              (std::vector<std::string>{"LANGUAGE=3", "USER NAME=VENDAS"}));
}

TEST_F(PluginState, ModalConsoleOpensWithinThreeHours) {
    // The server clock has second precision; a margin of one second keeps the case exact.
    openWithLocalClockOffset(-10800 + 1, true);
    openWithLocalClockOffset(10800 - 1, true);
    EXPECT_EQ(m_modalShown, 2);
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(plugin::console(), nullptr); // destroyed after the modal run
}

TEST_F(PluginState, ModalConsoleRefusedPastThreeHours) {
    openWithLocalClockOffset(10800 + 2, true);
    openWithLocalClockOffset(-10800 - 2, true);
    EXPECT_EQ(m_modalShown, 0);
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[0],
              (ScriptedUi::Message{MessageKind::Warning, kClockMismatchMessage, ""}));
    EXPECT_EQ(plugin::console(), nullptr);
}

TEST_F(PluginState, NonModalConsoleIgnoresTheClock) {
    openWithLocalClockOffset(86400, false);
    ASSERT_NE(plugin::console(), nullptr);
    EXPECT_TRUE(plugin::console()->isVisible());
    EXPECT_EQ(plugin::console()->windowTitle(), QString::fromUtf8("Integração Roteirização"));
    EXPECT_TRUE(m_ui.messages().empty());
}

// Qt's own texts (the Yes and No of every question, file dialogs, the print preview) follow
// the host's language; LibExit takes them back.
struct LanguageCase {
    const char* name;
    int language;
    const char* yes;
};

class QtTexts : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(QtTexts, FollowTheHostsLanguage) {
    HostDatabase host;
    host.run("insert into zenta.zenta_session (name, c_value, n_value) values "
             "('*BDE*USER NAME', 'VENDAS', 2), ('*BDE*LANGUAGE', '" +
             std::to_string(GetParam().language) + "', 1)");
    plugin::start();
    plugin::dbSync(host.hostConnection());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"),
              QString::fromUtf8(GetParam().yes));
    plugin::exit();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

INSTANTIATE_TEST_SUITE_P(Languages, QtTexts,
                         ::testing::Values(LanguageCase{"Portuguese", 1, "&Sim"},
                                           LanguageCase{"Spanish", 2, "&Sí"},
                                           LanguageCase{"English", 3, "&Yes"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PluginLifecycle, LibExitClearsTheGlobalObjects) {
    plugin::start();
    EXPECT_NE(plugin::dataModule(), nullptr);
    plugin::exit();
    EXPECT_EQ(plugin::dataModule(), nullptr);
    EXPECT_FALSE(plugin::started());
}

TEST(DataModule, LoadsTheGridTranslationWhenPresent) {
    test::TempDir dir;
    TDataModule_Library without(Settings{});
    without.DataModuleCreate(dir.path());
    EXPECT_FALSE(without.cxLocalizer.active());

    std::ofstream(dir / kGridTranslationFile) << "[Português]\nsemDados=Nenhum registro\n"
                                                 "[English]\nsemDados=No data\n";
    TDataModule_Library with(Settings{});
    with.DataModuleCreate(dir.path());
    EXPECT_TRUE(with.cxLocalizer.active());
    EXPECT_EQ(with.cxLocalizer.translate("semDados", "x"), "Nenhum registro");
    EXPECT_EQ(with.cxLocalizer.translate("outro", "x"), "x");
    // The installation's login values come from the settings, never from the code.
    EXPECT_EQ(with.Database1.parameter("PASSWORD"), "");
    EXPECT_EQ(with.Database1.parameter("DEFAULT COMPANY"), "1");
}

} // namespace
} // namespace zenta
