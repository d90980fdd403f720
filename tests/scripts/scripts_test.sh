#!/usr/bin/env bash
# scripts_test.sh CHECK: one check of the set-up scripts (see CMakeLists.txt).
set -euo pipefail
REPO="$(cd "$(dirname "$0")/../.." && pwd)"
port="${KLARION4_TEST_SERVER:?the test run sets KLARION4_TEST_SERVER}"
port="${port##*/}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A server that runs and was not started by the scripts is used and left running.
reuses-running-server() {
    export KLARION4_SERVER_STATE_DIR="$work/state" KLARION4_FB_PORT="$port"
    local started status
    started=$("$REPO/scripts/firebird" start)
    [ "$started" = "$port" ] || fail "start printed '$started', not the running server's port $port"
    [ ! -e "$work/state/firebird.pid" ] || fail "start recorded a server of its own"
    status=$("$REPO/scripts/firebird" status)
    [[ "$status" == *"port $port"*"not started by these scripts"* ]] || fail "status said: $status"
    "$REPO/scripts/firebird" stop 2>/dev/null
    answers "$port" || fail "stop ended the server on port $port"
    [ "$(stat -c %a "$work/state")" = "700" ] || fail "the state folder is open to others"
}

refuses-foreign-state-folder() {
    mkdir "$work/foreign"
    chown nobody "$work/foreign"
    local command output
    for command in start status stop; do
        if output=$(KLARION4_SERVER_STATE_DIR="$work/foreign" KLARION4_FB_PORT="$port" \
            "$REPO/scripts/firebird" "$command" 2>&1); then
            fail "$command used a state folder of another user"
        fi
        [[ "$output" == *"belongs to another user"* ]] || fail "$command said: $output"
    done
    [ -z "$(ls -A "$work/foreign")" ] || fail "something was written into the foreign folder"
}

own-server-binds-loopback() {
    local root binds
    root=$(KLARION4_SERVER_STATE_DIR="$work/state" "$REPO/scripts/firebird" config)
    binds=$(grep -E '^[[:space:]]*RemoteBindAddress[[:space:]]*=' "$root/firebird.conf")
    [ "$binds" = "RemoteBindAddress = 127.0.0.1" ] || fail "the server's configuration binds to: $binds"
    [ -e "$root/databases.conf" ] && [ -e "$root/plugins" ] || fail "the configuration folder lacks the installation's files"
}

keeps-credentials-without-admin-password() {
    local file="$work/config/klarion4/Klarion4.credentials" source
    for source in "$work/missing" "$work/empty"; do
        printf 'ISC_PASSWORD=\n' >"$work/empty"
        if XDG_CONFIG_HOME="$work/config" KLARION4_FB_PASSWORD_FILE="$source" \
            "$REPO/scripts/ensure-credentials" 2>/dev/null; then
            fail "ensure-credentials succeeded without an administrator password ($source)"
        fi
        [ ! -e "$file" ] || grep -q '^AdminPassword=.' "$file" || fail "an empty administrator password was written"
    done
}

# The shared server's APPLICATION user keeps its password when create-db runs
# with an installation whose password differs.
keeps-application-password() {
    mkdir -p "$work/config/klarion4"
    printf '[Credentials]\nApplicationPassword=NotThePassword1\n' >"$work/config/klarion4/Klarion4.credentials"
    if XDG_CONFIG_HOME="$work/config" KLARION4_SERVER_STATE_DIR="$work/state" KLARION4_FB_PORT="$port" \
        "$REPO/scripts/create-db" "$work/other.fdb" 2>"$work/error"; then
        fail "create-db went on with a password the server does not accept"
    fi
    grep -q -- "--reset-application-password" "$work/error" || fail "create-db said: $(cat "$work/error")"
    ISC_USER=APPLICATION ISC_PASSWORD="${KLARION4_APPLICATION_PASSWORD:?}" fbsvcmgr "127.0.0.1/$port:service_mgr" info_server_version >/dev/null ||
        fail "the APPLICATION password of the server was changed"
    [ ! -e "$work/other.fdb" ] || fail "a half-made database was left behind"
}

case "${1:-}" in
    reuses-running-server | refuses-foreign-state-folder | own-server-binds-loopback | \
        keeps-credentials-without-admin-password | keeps-application-password) "$1" ;;
    *) fail "unknown check '${1:-}'" ;;
esac
