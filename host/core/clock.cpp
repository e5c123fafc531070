/*
 * Answers server and workstation time, either from the real sources or from set values.
 */
#include "host/core/clock.h"

#include "host/core/helpers.h"

namespace zenta {

DateTime SystemClock::serverNow() { return ServerDateTime(m_db); }
DateTime SystemClock::localNow() { return DateTime::localNow(); }

DateTime SettableClock::serverNow() {
    if (m_server)
        return *m_server;
    // Without a fallback this gives a default DateTime, whereas localNow reads the system clock.
    return m_fallback ? m_fallback->serverNow() : DateTime{};
}

DateTime SettableClock::localNow() {
    if (m_local)
        return *m_local;
    return m_fallback ? m_fallback->localNow() : DateTime::localNow();
}

} // namespace zenta
