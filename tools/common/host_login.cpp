#include "tools/common/host_login.h"

#include "host/core/database.h"

#include <cerrno>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>

namespace zenta {

namespace {

// How the other sessions see this one (its application name): the program and the machine, so
// that a record another workstation holds can be told whose it is.
std::string workstationName() {
    char machine[256] = {};
    std::string name = program_invocation_short_name;
    if (gethostname(machine, sizeof machine - 1) == 0 && machine[0])
        name += std::string("@") + machine;
    return name;
}

} // namespace

void PgConnCloser::operator()(pg_conn* c) const { PQfinish(c); }

HostConnection hostLogin(const HostLogin& login, const Settings& settings) {
    // An application name in the connection string wins over this one.
    const std::string application = workstationName();
    const char* const keywords[] = {"fallback_application_name", "dbname", nullptr};
    const char* const settingsOf[] = {application.c_str(), login.conninfo.c_str(), nullptr};
    HostConnection conn(PQconnectdbParams(keywords, settingsOf, 1));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        std::string message = PQerrorMessage(conn.get());
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        throw std::runtime_error("Não foi possível conectar ao banco de dados: " + message);
    }

    Database db;
    db.adopt(conn.get());
    db.execute("CALL zenta.limpa_sessoes_encerradas()");
    db.execute("CALL zenta.set_nls_parameters()");
    db.scalar("select set_config('timezone', :zona, false)",
              {{"zona", settings.value("database", "time_zone", "America/Sao_Paulo")}});
    const int company = login.company.value_or(settings.intValue("host", "default_company", 1));
    db.execute("CALL PKG_ZENTA.SET_EMPRESA(:empresa)", {{"empresa", company}});

    // The session rows the plug-in reads when it attaches, in the order of their positions. The
    // login's password is not among them: the plug-in works on this connection and never logs in
    // by itself. They go in one statement, committed once, whatever their number.
    const std::string rows[][2] = {
        {"*BDE*SERVER NAME", PQhost(conn.get())},
        {"*BDE*DATABASE NAME", PQdb(conn.get())},
        {"*BDE*USER NAME", PQuser(conn.get())},
        {"*BDE*LANGUAGE", std::to_string(login.language)},
        {"*BDE*DEFAULT COMPANY", std::to_string(company)},
    };
    std::vector<Value> names;
    std::vector<Value> values;
    std::vector<Value> positions;
    for (const auto& [name, value] : rows) {
        names.emplace_back(name);
        values.emplace_back(value);
        positions.emplace_back(static_cast<int>(positions.size()) + 1);
    }
    db.execute("insert into zenta.zenta_session (name, c_value, n_value) "
               "select * from unnest(cast(:nomes as varchar[]), cast(:valores as varchar[]), "
               "cast(:posicoes as numeric[]))",
               {{"nomes", arrayOf(names)},
                {"valores", arrayOf(values)},
                {"posicoes", arrayOf(positions)}});
    db.release();
    return conn;
}

} // namespace zenta
