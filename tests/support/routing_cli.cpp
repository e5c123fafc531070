#include "tests/support/routing_cli.h"

#include "tests/support/host_database.h"
#include "tests/support/temp_dir.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sys/wait.h>

namespace zenta::test {

RoutingRun runRouting(const std::string& arguments) {
    // Standard error goes to a file of its own so that `out` holds standard output alone.
    const TempDir dir;
    const std::string errFile = (dir / "stderr.txt").string();
    const std::string command =
        std::string(ZENTA_BINARY_DIR "/tools/zenta-routing ") + arguments + " 2>'" + errFile + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    RoutingRun run{-1, {}, {}};
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        run.out.append(buffer.data(), n);
    run.status = WEXITSTATUS(pclose(pipe.release()));
    if (std::filesystem::exists(errFile)) // not when the shell refused the command line
        run.err = readFile(errFile);
    return run;
}

RoutingRun runRouting(const HostDatabase& database, const std::string& arguments) {
    return runRouting("--db '" + database.conninfo() + "' " + arguments);
}

} // namespace zenta::test
