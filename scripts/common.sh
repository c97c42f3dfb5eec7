# Shared set-up steps of scripts/run.sh, scripts/test.sh and scripts/uninstall.sh
# (sourced, not run). Debian 12: install the missing packages, build, lay out
# the program folder and register it with the desktop.
#
# Run by root, the program folder is /opt/tallowby. Run by an ordinary user, it
# is $XDG_DATA_HOME/tallowby (default ~/.local/share/tallowby), the build and the
# program run as that user, and only the package step asks for sudo.
# TALLOWBY_HOME overrides the folder in both cases.

set -euo pipefail

TALLOWBY_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TALLOWBY_BUILD=${TALLOWBY_BUILD:-$TALLOWBY_SOURCE/build-release}
if [ "$(id -u)" -eq 0 ]; then
    default_home=/opt/tallowby
else
    data_home=${XDG_DATA_HOME:-}
    case $data_home in /*) ;; *) data_home=$HOME/.local/share ;; esac
    default_home=$data_home/tallowby
fi
export TALLOWBY_HOME=${TALLOWBY_HOME:-$default_home}
export DEBIAN_FRONTEND=noninteractive
JOBS=${JOBS:-$(( $(nproc) < 2 ? 1 : 2 ))}

say() { printf '==> %s\n' "$*"; }

# Root runs apt-get itself; an ordinary user through sudo, for this step only.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo env DEBIAN_FRONTEND=noninteractive "$@"
    else
        echo "Installing packages needs root: run as root, or install sudo." >&2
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
    as_root apt-get update -q
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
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
    # A user's folder is theirs alone from the start, before any file is in it.
    [ "$(id -u)" -eq 0 ] || (umask 077 && mkdir -p "$TALLOWBY_HOME")
    cmake --install "$TALLOWBY_BUILD" --prefix "$TALLOWBY_HOME" >/dev/null
    say "Installed: $(ls "$TALLOWBY_HOME" | tr '\n' ' ')"
    bash "$TALLOWBY_HOME/tallowby-desktop" install
}
