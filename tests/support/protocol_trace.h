#pragma once
// Counts what a client sends on a connection while it is traced: prepared statements executed
// and plain commands (transaction control, savepoints), read from libpq's protocol trace.

#include <cstdio>
#include <filesystem>
#include <memory>

struct pg_conn;

namespace zenta::test {

struct ProtocolCounts {
    long statements = 0; // prepared statements executed
    long commands = 0;   // plain commands
    long syncs = 0;      // points where the client waits for what the server did up to them
    long roundTrips() const { return statements + commands; }
    // How often the client waited for the server: statements sent one by one wait for each;
    // statements queued together wait once, at their sync.
    long waits() const { return syncs + commands; }
};

class ProtocolTrace {
public:
    ProtocolTrace(pg_conn* connection, std::filesystem::path file);
    ~ProtocolTrace();
    ProtocolTrace(const ProtocolTrace&) = delete;
    ProtocolTrace& operator=(const ProtocolTrace&) = delete;
    // Ends the trace and counts what it holds.
    ProtocolCounts stop();

private:
    pg_conn* m_connection;
    std::filesystem::path m_path;
    std::unique_ptr<FILE, int (*)(FILE*)> m_file;
};

} // namespace zenta::test
