#pragma once
// Runs the built zenta-routing with a shell command line tail, as a script would.

#include <string>

namespace zenta::test {

struct RunResult {
    int status;      // the program's exit status
    std::string out; // its standard output (standard error is discarded)
};

RunResult routing(const std::string& arguments);

} // namespace zenta::test
