/*
 * Readies a database session by one of two routes and offers a clock comparison. With a connection
 * from the host, the session rows are read, deleted and turned into "KEY=value" parameters, and
 * the language index is taken from those. With a login of its own, the role must be proved and set
 * before the formats and company calls run. Both routes read numbers back through db.parameter and
 * fall back to 1 on unusable text.
 */
#include "host/core/session.h"

#include "host/core/text.h"
#include "host/core/ui.h"

#include <charconv>

namespace zenta {

// An index outside 1 to 3 gives an empty name instead of reading past the array; 3 gives
// "English".
const char* LanguageDispatcher::activeName() const {
    const int count = static_cast<int>(std::size(kLanguages));
    return activeLanguage >= 1 && activeLanguage <= count ? kLanguages[activeLanguage - 1] : "";
}

std::vector<std::string> designTimeParameters(const Settings& settings) {
    return {
        "NET PROTOCOL=TNS",
        "OPEN MODE=READ/WRITE",
        "SCHEMA CACHE SIZE=8",
        "LANGDRIVER=BLLT1PT0",
        "SQLQRYMODE=SERVER",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",
        "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE",
        "ENABLE BCD=FALSE",
        "ENABLE INTEGERS=FALSE",
        "LIST SYNONYMS=NONE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=6144",
        "BLOB SIZE=8192",
        "DEFAULT COMPANY=1",
        "SERVER NAME=" + settings.value("database", "server_name"),
        "USER NAME=" + settings.value("database", "user_name"),
        "PASSWORD=" + settings.value("database", "password"),
    };
}

int attachHostSession(Database& db, pg_conn* hostConnection) {
    db.adopt(hostConnection);
    // Every private row of the session carries its key: computed once here, not per row.
    db.scalar("select zenta.fixa_sessao()");

    // In LIKE only the percent sign is a wildcard here, so the asterisks match literally. The rows
    // must be copied before the delete below removes them.
    const Result rows = db.query("select * from zenta.zenta_session where name like '*BDE*%' "
                                 "order by n_value");
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(rows.rowCount()));
    // A row named "*BDE*LANGUAGE" with c_value "2" becomes "LANGUAGE=2".
    for (int r = 0; r < rows.rowCount(); ++r)
        lines.push_back(ReplaceAll(rows.text(r, "name"), "*BDE*", "") + "=" +
                        rows.text(r, "c_value"));

    db.execute("delete from zenta.zenta_session where name like '*BDE*%'");

    // The parameters change under the open connection, which keeps its prepared statements.
    db.setParameters(std::move(lines));

    const std::string language = db.parameter("LANGUAGE");
    int active = 1;
    auto [ptr, ec] = std::from_chars(language.data(), language.data() + language.size(), active);
    // The whole text must be consumed: "2x" stops at the x and gives 1. The range is not checked
    // here, so "7" is returned as 7 and activeName answers it with an empty name.
    if (language.empty() || ec != std::errc{} || ptr != language.data() + language.size())
        active = 1;
    return active;
}

void prepareOwnLogin(Database& db, const Settings& settings) {
    const auto password = settings.get("database", "role_password");
    // Checked before any statement is sent, so a missing password leaves the session as it was.
    if (!password || password->empty())
        throw UserError("A senha do papel ZENTA_USER não está configurada.");
    // PostgreSQL roles carry no password of their own: the host keeps the role password's hash
    // and grants the role only to a session that proves it.
    db.scalar("select zenta.habilita_papel(:senha)", {{"senha", *password}});
    db.execute("SET ROLE ZENTA_USER");
    db.execute("CALL ZENTA.SET_NLS_PARAMETERS()");
    double company = 1;
    const std::string text = db.parameter("DEFAULT COMPANY");
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), company);
    // from_chars expects a decimal point whatever the locale, so "1,5" stops at the comma and
    // selects company 1.
    if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size())
        company = 1;
    db.execute("CALL PKG_ZENTA.SET_EMPRESA(:empresa)", {{"empresa", company}});
}

bool clocksAgree(const DateTime& server, const DateTime& local) {
    const auto limit = std::chrono::hours{3};
    const auto difference = server.timePoint() - local.timePoint();
    return !(difference > limit) && !(difference < -limit);
}

} // namespace zenta
