#include "tools/common/host_login.h"

#include "host/core/database.h"

#include <libpq-fe.h>
#include <stdexcept>

namespace zenta {

void PgConnCloser::operator()(pg_conn* c) const { PQfinish(c); }

HostConnection hostLogin(const HostLogin& login, const Settings& settings) {
    HostConnection conn(PQconnectdb(login.conninfo.c_str()));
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
