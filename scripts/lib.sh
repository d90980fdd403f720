# Shared by the scripts: paths and small helpers. Sourced, not run.
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${KLARION4_BUILD_DIR:-$REPO/build}"
# Local data of this checkout (the demo database).
STATE_DIR="$REPO/.local"
# One Firebird server per machine: every server process shares the installation's
# security database, so two of them cannot run at once. The pid, port, log and
# configuration of the server these scripts start live in a folder of the
# caller's own (owner-only access), shared by the caller's checkouts; a server
# that runs already is found through its port (see scripts/firebird).
SERVER_STATE_DIR="${KLARION4_SERVER_STATE_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/klarion4/firebird}"
# The Firebird installation: its configuration, alias file and modules.
# Empty before scripts/install-deps has installed the server: the callers run
# under pipefail, so the missing folder must not end them here.
INSTALLATION_ROOT="${KLARION4_FB_ROOT:-$(ls -d /usr/lib/*/firebird/3.0 2>/dev/null | head -n 1 || true)}"
# Debian writes the installation's administrator password here.
FIREBIRD_PASSWORD_FILE="${KLARION4_FB_PASSWORD_FILE:-/etc/firebird/3.0/SYSDBA.password}"
# The installation's credentials, shared by every checkout on this machine, since
# the database user APPLICATION is one user of the server.
CREDENTIALS_FILE="${XDG_CONFIG_HOME:-$HOME/.config}/klarion4/Klarion4.credentials"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Reads one key of the [Credentials] section of the installation's credentials file.
credential() {
    sed -n "s/^$1=//p" "$CREDENTIALS_FILE" | head -n 1
}

# Whether the server $1 ("127.0.0.1/port") accepts the password $2 of the
# database user APPLICATION. The client reads the password from a pipe, never
# from its command line or environment.
application_login_works() {
    fbsvcmgr "$1:service_mgr" user APPLICATION fetch_password <(printf '%s' "$2") \
        info_server_version >/dev/null 2>&1
}

# Prints the administrator password from Debian's password file; fails (and
# prints nothing) when the file cannot be read or holds no password.
admin_password() {
    local password
    password=$(as_root sh -c '. "$1" && printf %s "$ISC_PASSWORD"' sh "$FIREBIRD_PASSWORD_FILE") || return 1
    [ -n "$password" ] || return 1
    printf %s "$password"
}

# Creates the server state folder when missing and makes sure it belongs to the
# caller and is open to nobody else; refuses a folder of another owner.
ensure_state_dir() {
    if [ -L "$SERVER_STATE_DIR" ]; then
        echo "The server state folder $SERVER_STATE_DIR is a symbolic link; remove it or set KLARION4_SERVER_STATE_DIR." >&2
        exit 1
    fi
    if [ ! -e "$SERVER_STATE_DIR" ]; then
        mkdir -p "$(dirname "$SERVER_STATE_DIR")"
        mkdir -m 700 "$SERVER_STATE_DIR"
    fi
    if [ ! -d "$SERVER_STATE_DIR" ]; then
        echo "The server state folder $SERVER_STATE_DIR is not a folder." >&2
        exit 1
    fi
    if [ "$(stat -c %u "$SERVER_STATE_DIR")" != "$(id -u)" ]; then
        echo "The server state folder $SERVER_STATE_DIR belongs to another user ($(stat -c %U "$SERVER_STATE_DIR")); refusing to use it. Set KLARION4_SERVER_STATE_DIR to a folder of your own." >&2
        exit 1
    fi
    chmod 700 "$SERVER_STATE_DIR"
}
