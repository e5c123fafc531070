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
    long roundTrips() const { return statements + commands; }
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
