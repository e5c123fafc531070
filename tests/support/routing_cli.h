#pragma once
// Runs the headless host as a test's child process.

#include <string>

namespace zenta::test {

class HostDatabase;

struct RoutingRun {
    int status;
    std::string out; // standard output
    std::string err; // standard error
};

// `arguments` is a shell command-line tail (quote what needs it).
RoutingRun runRouting(const std::string& arguments);
// The same attached to `database`: `--db '<its conninfo>' ` goes before `arguments`.
RoutingRun runRouting(const HostDatabase& database, const std::string& arguments);

} // namespace zenta::test
