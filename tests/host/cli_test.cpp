#include "tests/support/host_database.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>

namespace zenta {
namespace {

struct RunResult {
    int status;
    std::string out;
};

// Runs zenta-routing with a shell command line tail; standard error is discarded.
RunResult routing(const std::string& arguments) {
    const std::string command = std::string(ZENTA_BINARY_DIR "/tools/zenta-routing ") + arguments +
                                " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    const int raw = pclose(pipe.release());
    return {WEXITSTATUS(raw), out};
}

TEST(ZentaRouting, InfoShowsTheAttachedSession) {
    test::HostDatabase host(test::HostDatabase::Content::Demo);
    const RunResult run = routing("--db '" + host.conninfo() + "' --company 5 --json info");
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
    EXPECT_EQ(routing("").status, 2);
    EXPECT_EQ(routing("--db x frobnicate").status, 2);
    EXPECT_EQ(routing("--db x --from 31/02/2024 info").status, 2);
    EXPECT_EQ(routing("--db 'host=/nonexistent dbname=x' info").status, 1);
}

} // namespace
} // namespace zenta
