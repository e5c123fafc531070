#pragma once
// The outside world of the operations, built once per host program: the host database, the
// HTTP client, the installation's settings, the clocks and the Ui. Operations are handed these
// at construction and build none of their own.

#include "host/core/clock.h"
#include "host/core/curl_http.h"
#include "host/core/database.h"
#include "host/core/http.h"
#include "host/core/settings.h"
#include "host/core/ui.h"

namespace zenta {

struct Services {
    Database& db;
    HttpClient& http;
    const Settings& settings;
    Clock& clock;
    Ui& ui;

    // The same services speaking to the user through another Ui (a window's own).
    Services withUi(Ui& other) const { return {db, http, settings, clock, other}; }
    // The same services reading the time from another clock (a test's, a guard's).
    Services withClock(Clock& other) const { return {db, http, settings, other, ui}; }
};

// What a host program builds once its settings are read and the host's connection adopted: the
// libcurl client and the system clock.
class HostServices {
public:
    HostServices(Database& db, const Settings& settings, Ui& ui);
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    const Services& services() const { return m_services; }

private:
    CurlHttpClient m_http;
    SystemClock m_clock;
    Services m_services;
};

} // namespace zenta
