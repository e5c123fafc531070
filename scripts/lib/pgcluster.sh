# A private PostgreSQL cluster for tests and the demo: its own folder, Unix socket only, run by
# an unprivileged user (postgres when started as root). Source this file, then:
#   pg_start DIR    starts (creating when needed) the cluster in DIR; exports PG_CONNINFO
#   pg_stop         stops it
PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}

pg_as_owner() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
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
    pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $PG_DIR -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c timezone=America/Sao_Paulo" \
        start >/dev/null
    export PG_CONNINFO="host=$PG_DIR port=5432 user=postgres dbname=postgres"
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
    PGOPTIONS="-c client_min_messages=warning" psql "$PG_CONNINFO" -qAt -v ON_ERROR_STOP=1 \
        -c "DROP DATABASE IF EXISTS $name" \
        -c "CREATE DATABASE $name" >/dev/null
    psql "host=$PG_DIR port=5432 user=postgres dbname=$name" -q -v ON_ERROR_STOP=1 \
        -f "$root/hostdb/schema.sql" >/dev/null
    if [[ -n "$with_demo" ]]; then
        psql "host=$PG_DIR port=5432 user=postgres dbname=$name" -q -v ON_ERROR_STOP=1 \
            -f "$root/hostdb/demo.sql" >/dev/null
    fi
}
