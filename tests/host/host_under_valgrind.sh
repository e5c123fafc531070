#!/usr/bin/env bash
# The desktop host opens the console non-modal and modal, takes its pictures (every secondary
# window opened and closed on the way, a return file imported twice), closes it and unloads the
# plug-in under valgrind, or under the sanitizers in their build: an invalid read or write, a
# double free, a crash or a missing picture fails the test.
set -euo pipefail
build=$1
root=$2
checker=${3:-valgrind}
# An AddressSanitizer build checks itself and fails the run on its first finding.
runner=()
if [[ $checker == valgrind ]]; then
    if ! command -v valgrind >/dev/null; then
        echo "valgrind is not installed (scripts/install-deps installs it)" >&2
        exit 1
    fi
    runner=(valgrind -q --error-exitcode=99 --errors-for-leak-kinds=none
        "--suppressions=$root/tests/host/valgrind.supp")
fi
db=zenta_valgrind_$$
psql "$ZENTA_TEST_PG" -qAt -c "CREATE DATABASE $db TEMPLATE zenta_demo_template" >/dev/null
work=$(mktemp -d)
cleanup() {
    psql "$ZENTA_TEST_PG" -qAt -c "DROP DATABASE IF EXISTS $db" >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
conninfo="${ZENTA_TEST_PG/dbname=postgres/dbname=$db}"

# Valgrind cannot follow the machine code that the regular-expression JIT writes at run time
# (the file dialog's name filters): its reads show as uninitialised jumps in unknown code.
for mode in "" --modal; do
    QT_QPA_PLATFORM=offscreen QT_ENABLE_REGEXP_JIT=0 "${runner[@]}" \
        "$build/tools/zenta-host" --db "$conninfo" --company 3 \
        --library "$build/plugin/libzenta_routing.so" $mode --screenshot "$work/shots$mode" \
        --return-file "$root/hostdb/demo/returns/pathfind_empresa3.txt"
    ls "$work/shots$mode"/*.png >/dev/null
done
