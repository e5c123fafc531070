#pragma once
// What a host does before it hands its connection to the plug-in: log in, set up the session
// (formats, time zone, current company) and write its session rows.

#include "host/core/settings.h"

#include <memory>
#include <optional>
#include <string>

struct pg_conn;

namespace zenta {

struct HostLogin {
    std::string conninfo;       // libpq connection string
    std::optional<int> company; // current company; the settings' default when absent
    int language = 1;
};

struct PgConnCloser {
    void operator()(pg_conn* c) const;
};
using HostConnection = std::unique_ptr<pg_conn, PgConnCloser>;

// Connects and prepares the session; throws std::runtime_error with libpq's message.
HostConnection hostLogin(const HostLogin& login, const Settings& settings);

} // namespace zenta
