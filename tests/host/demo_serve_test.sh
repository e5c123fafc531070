#!/usr/bin/env bash
# The README's headless commands, pasted as written after `scripts/demo --serve` printed its
# lines: every one must end with status 0, and `scripts/demo --stop` must end the demo.
#   demo_serve_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
root=$2
state=$(mktemp -d /tmp/zenta-demo-serve-test.XXXXXX)
export ZENTA_DEMO_STATE=$state/demo.pid
demo=""
finish() {
    if [[ -n "$demo" ]] && kill -0 "$demo" 2>/dev/null; then
        kill "$demo" 2>/dev/null || true
        wait "$demo" 2>/dev/null || true
    fi
    rm -rf "$state"
}
trap finish EXIT

ZENTA_BUILD_DIR=$build "$root/scripts/demo" --serve >"$state/out" 2>"$state/err" &
demo=$!
for _ in $(seq 1200); do
    grep -q '^export ZENTA_DB=' "$state/out" && break
    if ! kill -0 "$demo" 2>/dev/null; then
        echo "scripts/demo --serve ended before printing its lines:" >&2
        cat "$state/out" "$state/err" >&2
        exit 1
    fi
    sleep 0.5
done
paste=$(grep '^export ZENTA_DB=' "$state/out") || { echo "no export line" >&2; exit 1; }
eval "$paste"

# The commands of the README's headless block, run from the checkout as a reader would; only the
# build folder differs when the tests build elsewhere.
cd "$root"
mapfile -t commands < <(sed -n '/<!-- headless -->/,/<!-- \/headless -->/p' README.md |
    grep '^build/tools/zenta-routing')
((${#commands[@]} >= 3)) || { echo "the README's headless block lost its commands" >&2; exit 1; }
for command in "${commands[@]}"; do
    command=${command/#build\//$build/}
    echo "\$ $command"
    status=0
    eval "$command" || status=$?
    if ((status != 0)); then
        echo "status $status" >&2
        exit 1
    fi
done

"$root/scripts/demo" --stop
wait "$demo"
demo=""
[[ ! -e "$ZENTA_DEMO_STATE" ]] || { echo "--stop left the demo's state file" >&2; exit 1; }
echo "ok"
