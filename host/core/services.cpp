/*
 * Builds the HTTP client and clock first, then bundles references to them.
 */
#include "host/core/services.h"

namespace zenta {

HostServices::HostServices(Database& db, const Settings& settings, Ui& ui)
    : m_http(HttpSettings::from(settings)),
      m_clock(db), m_services{db, m_http, settings, m_clock, ui} {}

} // namespace zenta
