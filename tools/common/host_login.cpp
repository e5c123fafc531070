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
    const char* const values[] = {application.c_str(), login.conninfo.c_str(), nullptr};
    HostConnection conn(PQconnectdbParams(keywords, values, 1));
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

    // The session rows the plug-in reads when it attaches. The login's password is not among
    // them: the plug-in works on this connection and never logs in by itself.
    const Params rows[] = {
        {{"name", "*BDE*SERVER NAME"}, {"value", std::string(PQhost(conn.get()))}},
        {{"name", "*BDE*DATABASE NAME"}, {"value", std::string(PQdb(conn.get()))}},
        {{"name", "*BDE*USER NAME"}, {"value", std::string(PQuser(conn.get()))}},
        {{"name", "*BDE*LANGUAGE"}, {"value", std::to_string(login.language)}},
        {{"name", "*BDE*DEFAULT COMPANY"}, {"value", std::to_string(company)}},
    };
    int position = 1;
    for (const auto& row : rows) {
        Params params = row;
        params.emplace_back("posicao", position++);
        db.execute("insert into zenta.zenta_session (name, c_value, n_value) "
                   "values (:name, :value, :posicao)",
                   params);
    }
    db.release();
    return conn;
}

} // namespace zenta
