#include "tests/support/routing_cli.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sys/wait.h>

namespace zenta::test {

RoutingRun runRouting(const std::string& arguments) {
    const std::string command =
        std::string(ZENTA_BINARY_DIR "/tools/zenta-routing ") + arguments + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    const int raw = pclose(pipe.release());
    return {WEXITSTATUS(raw), out};
}

} // namespace zenta::test
