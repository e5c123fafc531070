/*
 * Has libpq write the connection's protocol messages to a file, then counts the client's messages
 * by type once tracing has stopped.
 */
#include "tests/support/protocol_trace.h"

#include <fstream>
#include <libpq-fe.h>
#include <string>

namespace zenta::test {

ProtocolTrace::ProtocolTrace(pg_conn* connection, std::filesystem::path file)
    : m_connection(connection), m_path(std::move(file)),
      m_file(std::fopen(m_path.c_str(), "w"), &std::fclose) {
    PQtrace(m_connection, m_file.get());
    PQsetTraceFlags(m_connection, PQTRACE_SUPPRESS_TIMESTAMPS);
}

// After stop() the file is already null, so tracing is not ended twice.
ProtocolTrace::~ProtocolTrace() {
    if (m_file)
        PQuntrace(m_connection);
}

ProtocolCounts ProtocolTrace::stop() {
    PQuntrace(m_connection);
    // Closing flushes the buffered lines, which the reader below would otherwise miss.
    m_file.reset();
    ProtocolCounts counts;
    std::ifstream in(m_path);
    for (std::string line; std::getline(in, line);) {
        // Lines starting with F come from the client; server replies are skipped.
        if (line.rfind("F\t", 0) != 0)
            continue;
        if (line.find("\tExecute\t") != std::string::npos)
            ++counts.statements;
        else if (line.find("\tQuery\t") != std::string::npos)
            ++counts.commands;
        else if (line.find("\tSync") != std::string::npos)
            ++counts.syncs;
    }
    return counts;
}

} // namespace zenta::test
