#pragma once
// Attachment of the plug-in to the host's database session, and the clock guard of the console.

#include "host/core/database.h"
#include "host/core/settings.h"

#include <string>
#include <vector>

namespace zenta {

// The languages the host may choose; the active one is a 1-based index.
struct LanguageDispatcher {
    static constexpr const char* kLanguages[] = {"Portuguese", "Spanish", "English"};
    int activeLanguage = 1;
    const char* activeName() const;
};

// The connection's parameter list before the host hands over its own: driver keys plus the
// installation's server, user and password, which come from the settings.
std::vector<std::string> designTimeParameters(const Settings& settings);

// Adopts the host's connection, turns the host's session rows into the parameter list (and
// removes them), and returns the active language (1 when missing or not a whole number).
int attachHostSession(Database& db, pg_conn* hostConnection);

// Prepares a session opened by a login of the plug-in's own: role, formats and company.
void prepareOwnLogin(Database& db, const Settings& settings);

// True when the two clocks differ by at most three hours (0.125 day) either way.
bool clocksAgree(const DateTime& server, const DateTime& local);

inline constexpr const char* kClockMismatchMessage =
    "Data/hora do servidor é muito diferente do computador local.";

} // namespace zenta
