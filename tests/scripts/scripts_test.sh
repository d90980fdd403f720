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
credential() {
    sed -n "s/^$1=//p" "${KLARION4_TEST_CREDENTIALS:?the test run sets KLARION4_TEST_CREDENTIALS}" | head -n 1
}
# The packaged service runs as its own user: a folder where it must create a
# database is opened to its group (scripts/test names it).
share_with_server() {
    [ -n "${KLARION4_TEST_SERVER_GROUP:-}" ] || return 0
    chgrp "$KLARION4_TEST_SERVER_GROUP" "$1"
    chmod 2770 "$1"
}

# A server that runs and was not started by the scripts is used and left running.
reuses-running-server() {
    export KLARION4_SERVER_STATE_DIR="$work/state" KLARION4_FB_PORT="$port"
    local started status
    started=$("$REPO/scripts/firebird" start)
    [ "$started" = "$port" ] || fail "start printed '$started', not the running server's port $port"
    [ ! -e "$work/state/firebird.pid" ] || fail "start recorded a server of its own"
    status=$("$REPO/scripts/firebird" status)
    local whose="a server not started by these scripts"
    [ -z "$("$REPO/scripts/firebird" service-folder)" ] || whose="the firebird3.0 service"
    [[ "$status" == *"port $port: $whose, used as it is"* ]] || fail "status said: $status"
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

# The port is part of the configuration: given as -p it would open every interface.
own-server-binds-loopback() {
    local root binds ports
    root=$(KLARION4_SERVER_STATE_DIR="$work/state" KLARION4_FB_PORT=40123 "$REPO/scripts/firebird" config)
    binds=$(grep -E '^[[:space:]]*RemoteBindAddress[[:space:]]*=' "$root/firebird.conf")
    [ "$binds" = "RemoteBindAddress = 127.0.0.1" ] || fail "the server's configuration binds to: $binds"
    ports=$(grep -E '^[[:space:]]*RemoteServicePort[[:space:]]*=' "$root/firebird.conf")
    [ "$ports" = "RemoteServicePort = 40123" ] || fail "the server's configuration names the ports: $ports"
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
    share_with_server "$work"
    printf '[Credentials]\nApplicationPassword=NotThePassword1\n' >"$work/config/klarion4/Klarion4.credentials"
    if XDG_CONFIG_HOME="$work/config" KLARION4_SERVER_STATE_DIR="$work/state" KLARION4_FB_PORT="$port" \
        "$REPO/scripts/create-db" "$work/other.fdb" 2>"$work/error"; then
        fail "create-db went on with a password the server does not accept"
    fi
    grep -q -- "--reset-application-password" "$work/error" || fail "create-db said: $(cat "$work/error")"
    fbsvcmgr "127.0.0.1/$port:service_mgr" user APPLICATION \
        fetch_password <(credential ApplicationPassword) info_server_version >/dev/null ||
        fail "the APPLICATION password of the server was changed"
    [ ! -e "$work/other.fdb" ] || fail "a half-made database was left behind"
}

# The listening check of scripts/test reads the kernel's socket tables: the test
# server passes, and tables with a socket beyond loopback on the port fail.
checks-listening-sockets() {
    "$REPO/scripts/check-loopback" "$port" || fail "the test server listens beyond loopback"
    local head='  sl  local_address rem_address st tx_queue'
    local case tcp tcp6 expected
    # Each case: the IPv4 table's listening address, the IPv6 one's, whether it passes.
    while IFS='|' read -r tcp tcp6 expected; do
        mkdir -p "$work/net"
        { echo "$head"; [ -z "$tcp" ] || echo "   0: $tcp:0BEA 00000000:0000 0A 0"
          echo "   1: 0100007F:0BEB 00000000:0000 0A 0"; } >"$work/net/tcp"
        { echo "$head"; [ -z "$tcp6" ] || echo "   0: $tcp6:0BEA 00000000000000000000000000000000:0000 0A 0"; } >"$work/net/tcp6"
        case=$(KLARION4_PROC_NET="$work/net" "$REPO/scripts/check-loopback" 3050 2>&1 && echo pass || echo fail)
        [[ "$case" == *"$expected" ]] || fail "listening on '$tcp' '$tcp6' gave: $case"
    done <<'EOF_CASES'
0100007F||pass
0100007F|00000000000000000000000001000000|pass
0101007F|0000000000000000FFFF00000100007F|pass
00000000||fail
0100007F|00000000000000000000000000000000|fail
0A00A8C0||fail
|0000000000000000FFFF00000A00A8C0|fail
||fail
EOF_CASES
}

# A program posing as the server on the port hears only the Srp plugins offered
# by the probe that decides whether a running server is ours, never the legacy
# one that would ask for a password hash.
probe-offers-only-srp() {
    local listener
    listener=$(mktemp "$work/listener.XXXXXX")
    python3 - "$work/heard" >"$listener" <<'EOF_LISTENER' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
print(server.getsockname()[1], flush=True)
heard = b""
server.settimeout(30)
for _ in range(2):
    try:
        connection, _ = server.accept()
    except socket.timeout:
        break
    connection.settimeout(5)
    try:
        heard += connection.recv(65536)
    except socket.timeout:
        pass
    connection.close()
open(sys.argv[1], "wb").write(heard)
EOF_LISTENER
    local pid=$! fake=""
    for _ in $(seq 1 50); do
        fake=$(cat "$listener")
        [ -n "$fake" ] && break
        sleep 0.1
    done
    [ -n "$fake" ] || fail "the listener did not start"
    if KLARION4_SERVER_STATE_DIR="$work/state" KLARION4_FB_PORT="$fake" "$REPO/scripts/firebird" status >/dev/null 2>&1; then
        fail "the listener was taken for a server"
    fi
    wait "$pid" || true
    grep -aq 'Srp' "$work/heard" || fail "the probe sent no Srp login: $(tr -c '[:print:]' . <"$work/heard")"
    ! grep -aqi 'Legacy_Auth' "$work/heard" || fail "the probe offered the legacy login"
}

# No test process holds a password in its environment: the tests read the
# credentials file.
environment-holds-no-password() {
    local key value
    for key in AdminPassword ApplicationPassword; do
        value=$(credential "$key")
        [ -n "$value" ] || fail "the credentials file holds no $key"
        ! tr '\0' '\n' </proc/$$/environ | grep -qF -- "$value" || fail "the environment holds the $key"
    done
}

case "${1:-}" in
    reuses-running-server | refuses-foreign-state-folder | own-server-binds-loopback | \
        keeps-credentials-without-admin-password | keeps-application-password | checks-listening-sockets | \
        probe-offers-only-srp | environment-holds-no-password) "$1" ;;
    *) fail "unknown check '${1:-}'" ;;
esac
