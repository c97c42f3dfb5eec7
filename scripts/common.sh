# Shared set-up steps of scripts/run.sh and scripts/test.sh (sourced, not run).
# Debian 12, as root: install the missing packages, build, lay out the program folder.

set -euo pipefail

TALLOWBY_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TALLOWBY_BUILD=${TALLOWBY_BUILD:-$TALLOWBY_SOURCE/build-release}
export TALLOWBY_HOME=${TALLOWBY_HOME:-/opt/tallowby}
export DEBIAN_FRONTEND=noninteractive
JOBS=${JOBS:-$(( $(nproc) < 2 ? 1 : 2 ))}

say() { printf '==> %s\n' "$*"; }

require_root() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "Run this as root (it installs packages and the program folder)." >&2
        exit 1
    fi
}

install_packages() {
    local wanted missing=()
    wanted=$(grep -vE '^[[:space:]]*(#|$)' "$TALLOWBY_SOURCE/scripts/packages.txt")
    for p in $wanted; do
        if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        say "All packages present."
        return
    fi
    say "Installing: ${missing[*]}"
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# $1: ON to build the tests too.
build_program() {
    local tests=${1:-OFF}
    say "Building in $TALLOWBY_BUILD (tests: $tests)"
    cmake -G Ninja -S "$TALLOWBY_SOURCE" -B "$TALLOWBY_BUILD" \
        -DCMAKE_BUILD_TYPE=Release -DTALLOWBY_TESTS="$tests" >/dev/null
    if [ "$tests" = ON ]; then
        ninja -C "$TALLOWBY_BUILD" -j "$JOBS"
    else
        ninja -C "$TALLOWBY_BUILD" -j "$JOBS" program_folder
    fi
}

install_program() {
    say "Installing the program folder $TALLOWBY_HOME"
    cmake --install "$TALLOWBY_BUILD" --prefix "$TALLOWBY_HOME" >/dev/null
    say "Installed: $(ls "$TALLOWBY_HOME" | tr '\n' ' ')"
}
