#!/usr/bin/env bash
# Sets up Tallowby on Debian 12 and runs every test headless.
#   bash scripts/test.sh
# Same set-up as scripts/run.sh (packages, build with the tests, program
# folder, desktop entry), as root or as an ordinary user, then ctest; first it
# checks that every dialog goes through the dialogs seam (scripts/check-seams.sh)
# and, once the packages are in, the sources' formatting (scripts/check-format.sh).
# Last it builds the Debian package (scripts/package.sh) and checks it
# (scripts/check-package.sh: lintian, appstreamcli, an install, a start as a
# throwaway ordinary user, a removal that keeps the user's data).
# Exits non-zero when a test fails. The terminal shows each step's heading,
# ctest's result and any failure in full; the whole output goes to
# $TALLOWBY_BUILD/test.log (TALLOWBY_LOG names another file).

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The whole output goes to the log; the terminal shows the steps' headings,
# ctest's result and any failure in full.
mkdir -p "$TALLOWBY_BUILD"
export TALLOWBY_LOG=${TALLOWBY_LOG:-$TALLOWBY_BUILD/test.log}
: >"$TALLOWBY_LOG"
say "The whole output goes to $TALLOWBY_LOG"

quietly "Checking that every dialog goes through the dialogs seam" \
    bash "$TALLOWBY_SOURCE/scripts/check-seams.sh" "$TALLOWBY_SOURCE"
quietly "Installing the packages that are missing" install_packages
quietly "Checking the formatting of the sources" bash "$TALLOWBY_SOURCE/scripts/check-format.sh"
quietly "Building the program and the tests" build_program ON
quietly "Installing the program folder" install_program

say "Running the tests ($TEST_JOBS at a time)"
ctest_summarised --test-dir "$TALLOWBY_BUILD" --output-on-failure -j "$TEST_JOBS" --timeout 900

package_dir=$(mktemp -d)
trap 'rm -rf "$package_dir"' EXIT
quietly "Building the Debian package" bash "$TALLOWBY_SOURCE/scripts/package.sh" "$package_dir"
quietly "Checking the Debian package" bash -c 'bash "$1"/scripts/check-package.sh "$2"/tallowby_*.deb' \
    check "$TALLOWBY_SOURCE" "$package_dir"
say "Every test passed and the package passed its checks. The whole output: $TALLOWBY_LOG"
