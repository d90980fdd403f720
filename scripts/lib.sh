# Shared by the scripts: paths and small helpers. Sourced, not run.
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${KLARION4_BUILD_DIR:-$REPO/build}"
# Local data of this checkout (the demo database).
STATE_DIR="$REPO/.local"
# One Firebird server per machine: every server process shares the installation's
# security database, so two of them cannot run at once. Its pid, port and log
# live in a machine-wide folder that every checkout uses.
SERVER_STATE_DIR="${KLARION4_SERVER_STATE_DIR:-/var/tmp/klarion4-firebird}"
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

admin_password() {
    # Debian writes the administrator password here when it installs the server.
    as_root sh -c '. /etc/firebird/3.0/SYSDBA.password && printf %s "$ISC_PASSWORD"'
}
