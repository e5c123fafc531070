#pragma once
// Runs the headless host as a test's child process.

#include <string>

namespace zenta::test {

struct RoutingRun {
    int status;
    std::string out; // standard output; standard error is discarded
};

// `arguments` is a shell command-line tail (quote what needs it).
RoutingRun runRouting(const std::string& arguments);

} // namespace zenta::test
