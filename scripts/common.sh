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

say() { printf '==> %s\n' "$*"; }

# The cores this process may use: its CPU set (nproc) within a control
# group's CPU quota, if it has one.
cores_here() {
    local cores quota period
    cores=$(nproc 2>/dev/null || echo 1)
    if [ -r /sys/fs/cgroup/cpu.max ] && read -r quota period </sys/fs/cgroup/cpu.max && [ "$quota" != max ]; then
        quota=$(((quota + period - 1) / period))
        [ "$quota" -ge "$cores" ] || cores=$quota
    fi
    echo $((cores < 1 ? 1 : cores))
}

# The memory that can be had without swapping, in kB: what the kernel calls
# available, within a control group's limit, if it has one.
available_kb_here() {
    local kb limit used
    kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)
    kb=${kb:-0}
    if [ -r /sys/fs/cgroup/memory.max ] && read -r limit </sys/fs/cgroup/memory.max && [ "$limit" != max ]; then
        used=$(cat /sys/fs/cgroup/memory.current 2>/dev/null || echo 0)
        limit=$(((limit - used) / 1024))
        [ "$limit" -ge "$kb" ] || kb=$limit
    fi
    echo "$kb"
}

# $1 cores, $2 available kB: as many compile jobs as there are cores and as
# fit in memory at about 1.5 GB each, and at least one.
build_jobs_for() {
    local jobs=$(($2 / 1572864))
    [ "$jobs" -le "$1" ] || jobs=$1
    echo $((jobs < 1 ? 1 : jobs))
}

# JOBS=<n> sets both; by default the build takes what the cores and the
# memory allow, the tests (which need little memory each) every core.
if [ -n "${JOBS:-}" ]; then
    case $JOBS in
    *[!0-9]* | 0*)
        echo "JOBS must be a whole number of 1 or more, not '$JOBS'." >&2
        exit 2
        ;;
    esac
    BUILD_JOBS=$JOBS
    TEST_JOBS=$JOBS
else
    BUILD_JOBS=$(build_jobs_for "$(cores_here)" "$(available_kb_here)")
    TEST_JOBS=$(cores_here)
fi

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

# apt-get through as_root, waiting up to ten minutes for another package
# manager (an unattended upgrade, another install) to let go of its lock
# instead of failing at once. apt-get waits for dpkg's lock itself; the lock
# of the package lists, which "update" takes, it does not wait for, so that
# one is tried again every five seconds.
apt_get() {
    local errors status waited=0
    errors=$(mktemp)
    while :; do
        status=0
        as_root apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$errors" || status=$?
        if [ "$status" -ne 0 ] && [ "$waited" -lt 600 ] && grep -q 'Could not get lock' "$errors"; then
            [ "$waited" -gt 0 ] || say "Waiting for another package manager to finish"
            sleep 5
            waited=$((waited + 5))
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return "$status"
    done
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
    apt_get update -q
    apt_get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# $1: ON to build the tests too.
build_program() {
    local tests=${1:-OFF}
    say "Building in $TALLOWBY_BUILD (tests: $tests, $BUILD_JOBS jobs)"
    cmake -G Ninja -S "$TALLOWBY_SOURCE" -B "$TALLOWBY_BUILD" \
        -DCMAKE_BUILD_TYPE=Release -DTALLOWBY_TESTS="$tests" >/dev/null
    if [ "$tests" = ON ]; then
        ninja -C "$TALLOWBY_BUILD" -j "$BUILD_JOBS"
    else
        ninja -C "$TALLOWBY_BUILD" -j "$BUILD_JOBS" program_folder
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

# --- a run that shows what a person reads -------------------------------------
# The whole output of each step goes to the log file $TALLOWBY_LOG; the
# terminal shows the steps' headings (the "==> " lines) as they come. A step
# that fails shows its whole output (less the build's progress lines) and the
# log's path, and its exit status ends the script.

# $1: the step's heading, shown first; the rest: the step.
quietly() {
    local heading=$1 out status
    shift
    say "$heading"
    out=$(mktemp)
    set +e
    (
        set -e
        "$@"
    ) 2>&1 | tee -a "$TALLOWBY_LOG" "$out" | { grep --line-buffered '^==> ' || true; }
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -ne 0 ]; then
        {
            printf '==> Failed (exit status %s): %s\n' "$status" "$heading"
            grep -vE '^\[[0-9]+/[0-9]+\] ' "$out" || true
            printf '==> The full log: %s\n' "$TALLOWBY_LOG"
        } >&2
    fi
    rm -f "$out"
    return "$status"
}

# Runs ctest with the arguments given, its whole output to the log. Shown:
# each failed test with its output in full, the summary line ("100% tests
# passed, 0 tests failed out of N") and what follows it; not the lines that
# say a test started or passed.
ctest_summarised() {
    local out status
    out=$(mktemp)
    set +e
    ctest "$@" 2>&1 | tee -a "$TALLOWBY_LOG" "$out" >/dev/null
    status=${PIPESTATUS[0]}
    set -e
    grep -vE '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^Test project |^Internal ctest changing into directory: ' "$out" |
        cat -s || true
    [ "$status" -eq 0 ] || printf '==> The full log: %s\n' "$TALLOWBY_LOG" >&2
    rm -f "$out"
    return "$status"
}
