# A private PostgreSQL cluster for tests and the demo: its own folder, Unix socket only, run by
# an unprivileged user (postgres when started as root). Source this file, then:
#   pg_start DIR      starts (creating when needed) the cluster in DIR; exports PG_CONNINFO.
#                     It trades durability for speed (no fsync) unless PG_DURABLE is set;
#                     PG_PRELOAD names libraries to preload (pg_stat_statements)
#   pg_stop           stops it
#   pg_conninfo NAME  the connection string of database NAME in the cluster
# The cluster ignores the caller's libpq settings (PGHOST, PGPORT, PGDATABASE, PGUSER, ...): its
# socket is always in DIR with port PG_PORT, and every string names host, port, user and dbname.
PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
PG_PORT=5432

# Runs a command without the libpq variables of the caller's environment; NAME=VALUE arguments
# before the command are set for it.
pg_env() {
    env -u PGHOST -u PGHOSTADDR -u PGPORT -u PGDATABASE -u PGUSER -u PGPASSWORD -u PGPASSFILE \
        -u PGSERVICE -u PGSERVICEFILE -u PGOPTIONS -u PGSSLMODE -u PGTARGETSESSIONATTRS \
        -u PGDATA "$@"
}

pg_as_owner() {
    if [[ $(id -u) -eq 0 ]]; then
        pg_env runuser -u postgres -- "$@"
    else
        pg_env "$@"
    fi
}

pg_conninfo() {
    echo "host=$PG_DIR port=$PG_PORT user=postgres dbname=$1"
}

pg_start() {
    PG_DIR=$1
    mkdir -p "$PG_DIR"
    if [[ $(id -u) -eq 0 ]]; then
        chown postgres: "$PG_DIR"
        chmod 700 "$PG_DIR"
    fi
    if [[ ! -f "$PG_DIR/data/PG_VERSION" ]]; then
        pg_as_owner "$PG_BIN/initdb" -D "$PG_DIR/data" -U postgres -A trust -E UTF8 \
            --locale=C.UTF-8 >"$PG_DIR/initdb.log"
    fi
    local options="-p $PG_PORT -c listen_addresses='' -k $PG_DIR"
    if [[ -z "${PG_DURABLE:-}" ]]; then
        options+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    fi
    options+=" -c max_connections=200 -c timezone=America/Sao_Paulo"
    if [[ -n "${PG_PRELOAD:-}" ]]; then
        options+=" -c shared_preload_libraries=$PG_PRELOAD"
    fi
    pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 60 \
        -o "$options" start >/dev/null
    PG_CONNINFO=$(pg_conninfo postgres)
    export PG_CONNINFO
}

pg_stop() {
    [[ -n "${PG_DIR:-}" && -f "$PG_DIR/data/postmaster.pid" ]] || return 0
    pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null || true
}

# Creates (or recreates) database NAME from the host schema, with the demo data when asked.
pg_create_hostdb() {
    local name=$1 with_demo=${2:-}
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    pg_env PGOPTIONS="-c client_min_messages=warning" psql "$PG_CONNINFO" -qAt -v ON_ERROR_STOP=1 \
        -c "DROP DATABASE IF EXISTS $name" \
        -c "CREATE DATABASE $name" >/dev/null
    pg_env psql "$(pg_conninfo "$name")" -q -v ON_ERROR_STOP=1 \
        -f "$root/hostdb/schema.sql" >/dev/null
    if [[ -n "$with_demo" ]]; then
        pg_env psql "$(pg_conninfo "$name")" -q -v ON_ERROR_STOP=1 \
            -f "$root/hostdb/demo.sql" >/dev/null
    fi
}
