#pragma once
// Where operations read the time: the database server's "now" (what the host records) and the
// workstation's wall clock (file names, the clock guard). Tests hand in a clock they can set.

#include "host/core/value.h"

#include <optional>

namespace zenta {

class Database;

class Clock {
public:
    virtual ~Clock() = default;
    // The server's LOCALTIMESTAMP in the host session's time zone, to the second.
    virtual DateTime serverNow() = 0;
    // The workstation's wall clock, to the second.
    virtual DateTime localNow() = 0;
};

// The real clocks: the server's through the host session, the local one from the system.
class SystemClock final : public Clock {
public:
    explicit SystemClock(Database& db) : m_db(db) {}
    DateTime serverNow() override;
    DateTime localNow() override;

private:
    Database& m_db;
};

// A clock that answers what it is told; either side falls back to `fallback` when unset.
class SettableClock final : public Clock {
public:
    explicit SettableClock(Clock* fallback = nullptr) : m_fallback(fallback) {}
    void setServerNow(std::optional<DateTime> now) { m_server = now; }
    void setLocalNow(std::optional<DateTime> now) { m_local = now; }
    DateTime serverNow() override;
    DateTime localNow() override;

private:
    Clock* m_fallback;
    std::optional<DateTime> m_server;
    std::optional<DateTime> m_local;
};

} // namespace zenta
