#pragma once
// The services a test hands to the operations: the real libcurl client (pointed at the fake
// platforms by the settings), and a clock the test can set, reading the real clocks otherwise.

#include "host/core/services.h"

namespace zenta::test {

class TestServices {
public:
    // `settings` stays the caller's, so that a test can change it after the services exist.
    TestServices(Database& db, Ui& ui, const Settings& settings = noSettings())
        : m_settings(settings), m_http(HttpSettings::from(m_settings)), m_systemClock(db),
          m_clock(&m_systemClock), m_services{db, m_http, m_settings, m_clock, ui} {}
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    const Services& services() const { return m_services; }
    operator const Services&() const { return m_services; }
    SettableClock& clock() { return m_clock; }

private:
    static const Settings& noSettings() {
        static const Settings none;
        return none;
    }

    const Settings& m_settings;
    CurlHttpClient m_http;
    SystemClock m_systemClock;
    SettableClock m_clock;
    Services m_services;
};

} // namespace zenta::test
