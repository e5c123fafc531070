#include "host/core/helpers.h"
#include "host/core/session.h"
#include "host/core/ui.h"
#include "tests/support/host_database.h"
#include "tools/common/host_login.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace zenta {
namespace {

using test::HostDatabase;

void writeSessionRow(Database& db, const std::string& name, const std::string& value, int order) {
    db.execute("insert into zenta.zenta_session (name, c_value, n_value) values (:n, :v, :o)",
               {{"n", name}, {"v", value}, {"o", order}});
}

TEST(AttachHostSession, SessionRowsBecomeTheParameterListInOrder) {
    HostDatabase host;
    Database writer;
    writer.adopt(host.hostConnection());
    writeSessionRow(writer, "*BDE*USER NAME", "VENDAS", 3);
    writeSessionRow(writer, "*BDE*SERVER NAME", "ERP", 1);
    writeSessionRow(writer, "*BDE*LANGUAGE", "2", 2);
    writeSessionRow(writer, "*BDE*DEFAULT COMPANY", "4*BDE*", 4);
    writeSessionRow(writer, "OTHER", "kept", 0);
    writeSessionRow(writer, "X*BDE*", "kept too", 5);

    // Another workstation's rows stay where they are.
    Database other;
    other.adopt(host.connect());
    writeSessionRow(other, "*BDE*USER NAME", "OUTRO", 1);

    Database db;
    const int language = attachHostSession(db, host.hostConnection());
    EXPECT_EQ(language, 2);
    EXPECT_EQ(db.parameters(),
              (std::vector<std::string>{"SERVER NAME=ERP", "LANGUAGE=2", "USER NAME=VENDAS",
                                        "DEFAULT COMPANY=4*BDE*"}));
    EXPECT_EQ(db.scalar("select count(*) from zenta.zenta_session where name like '*BDE*%'"),
              Value(0));
    EXPECT_EQ(db.scalar("select count(*) from zenta.zenta_session"), Value(2));
    EXPECT_EQ(other.scalar("select count(*) from zenta.zenta_session"), Value(1));
    EXPECT_TRUE(db.connected());
}

// What a host writes before it hands its connection over: one row per parameter, in their
// order, written together by one statement, and read back by the attachment.
TEST(HostLogin, WritesTheSessionRowsTogetherForTheAttachment) {
    HostDatabase host;
    const Settings settings;
    const HostConnection connection = hostLogin({host.conninfo(), 7, 2}, settings);
    Database db;
    db.adopt(connection.get());
    const Result rows = db.query("select name, c_value, n_value from zenta.zenta_session"
                                 " order by n_value");
    std::vector<std::string> written;
    for (int r = 0; r < rows.rowCount(); ++r)
        written.push_back(rows.text(r, "n_value") + " " + rows.text(r, "name") + "=" +
                          rows.text(r, "c_value"));
    EXPECT_EQ(written, (std::vector<std::string>{
                           "1 *BDE*SERVER NAME=" + std::string(PQhost(connection.get())),
                           "2 *BDE*DATABASE NAME=" + std::string(PQdb(connection.get())),
                           "3 *BDE*USER NAME=" + std::string(PQuser(connection.get())),
                           "4 *BDE*LANGUAGE=2", "5 *BDE*DEFAULT COMPANY=7"}));
    // One statement wrote them: one transaction, one commit.
    EXPECT_EQ(db.scalar("select count(distinct xmin::text) from zenta.zenta_session_dados"
                        " where sessao = zenta.sessao_atual()"),
              Value(1));
    EXPECT_EQ(db.scalar("select pkg_zenta.get_empresa()"), Value(7));

    EXPECT_EQ(attachHostSession(db, connection.get()), 2);
    EXPECT_EQ(db.parameter("DEFAULT COMPANY"), "7");
    EXPECT_EQ(db.scalar("select count(*) from zenta.zenta_session"), Value(0));
    db.release();
}

TEST(AttachHostSession, LanguageFallsBackToTheFirst) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"3", 3}, {"abc", 1}, {"2.5", 1}, {"", 1}, {nullptr, 1}};
    for (const auto& c : cases) {
        HostDatabase host;
        if (c.value) {
            Database writer;
            writer.adopt(host.hostConnection());
            writeSessionRow(writer, "*BDE*LANGUAGE", c.value, 1);
        }
        Database db;
        EXPECT_EQ(attachHostSession(db, host.hostConnection()), c.expected)
            << (c.value ? c.value : "no row");
        if (!c.value) {
            EXPECT_TRUE(db.parameters().empty());
        }
    }
}

TEST(LanguageDispatcher, NamesTheThreeLanguages) {
    LanguageDispatcher d;
    EXPECT_STREQ(d.activeName(), "Portuguese");
    d.activeLanguage = 2;
    EXPECT_STREQ(d.activeName(), "Spanish");
    d.activeLanguage = 3;
    EXPECT_STREQ(d.activeName(), "English");
}

TEST(ClockGuard, ThreeHoursEitherWayStillAgree) {
    const DateTime server = DateTime::fromParts(2024, 3, 31, 12, 0, 0);
    const struct {
        const char* name;
        std::int64_t localOffsetSeconds;
        bool agree;
    } cases[] = {
        {"same time", 0, true},
        {"server exactly 0.125 day ahead", -10800, true},
        {"server exactly 0.125 day behind", 10800, true},
        {"server 0.125 day and one second ahead", -10801, false},
        {"server 0.125 day and one second behind", 10801, false},
        {"a day apart", 86400, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clocksAgree(server, server.addSeconds(c.localOffsetSeconds)), c.agree) << c.name;
    // The exact boundary holds for the host's day counts too.
    EXPECT_TRUE(
        clocksAgree(DateTime::fromDayCount(45382.5), DateTime::fromDayCount(45382.5 - 0.125)));
}

TEST(OwnLogin, TakesTheRoleWithThePasswordFromTheSettings) {
    HostDatabase host;
    host.run(
        "insert into zenta.papel_senha values ('ZENTA_USER', crypt('ROLEPASSWORD29CHARACTERS12345', gen_salt('bf')))");
    Database db;
    db.adopt(host.connect());
    db.setParameters({"DEFAULT COMPANY=5"});

    Settings wrong;
    wrong.set("database", "role_password", "WRONG");
    EXPECT_THROW(prepareOwnLogin(db, wrong), DatabaseError);
    EXPECT_THROW(prepareOwnLogin(db, Settings{}), UserError);

    Settings right;
    right.set("database", "role_password", "ROLEPASSWORD29CHARACTERS12345");
    prepareOwnLogin(db, right);
    EXPECT_EQ(db.scalar("select current_role"), Value("zenta_user"));
    EXPECT_EQ(CurrentCompany(db), 5);

    db.setParameters({"DEFAULT COMPANY=abc"});
    prepareOwnLogin(db, right);
    EXPECT_EQ(CurrentCompany(db), 1);
}

} // namespace
} // namespace zenta
