#include "tests/support/host_database.h"
#include "tests/support/routing_cli.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using RunResult = test::RoutingRun;
using test::runRouting;

TEST(ZentaRouting, InfoShowsTheAttachedSession) {
    test::HostDatabase host(test::HostDatabase::Content::Demo);
    const RunResult run = runRouting(host, "--company 5 --json info");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\"database_user\":\"POSTGRES\",\"company\":5,"
                           "\"company_name\":\"DISTRIBUIDORA PONTE NOVA LTDA\","
                           "\"language\":\"Portuguese\"}"),
              std::string::npos)
        << run.out;
    // The session rows it wrote were taken by the attachment.
    EXPECT_EQ(host.db().scalar("select count(*) from zenta.zenta_session_dados"), Value(0));
}

TEST(ZentaRouting, ExitStatusOfWrongCommandLines) {
    EXPECT_EQ(runRouting("").status, 2);
    EXPECT_EQ(runRouting("--db x frobnicate").status, 2);
    EXPECT_EQ(runRouting("--db x --from 31/02/2024 info").status, 2);
    EXPECT_EQ(runRouting("--db 'host=/nonexistent dbname=x' info").status, 1);
}

TEST(ZentaRouting, HelpPrintsTheUsageOnStandardOutput) {
    const RunResult run = runRouting("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: zenta-routing [--db CONNINFO]", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n  export --orders N,N,...\n"), std::string::npos) << run.out;
}

} // namespace
} // namespace zenta
