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
# Exits non-zero when a test fails.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

say "Checking that every dialog goes through the dialogs seam"
bash "$TALLOWBY_SOURCE/scripts/check-seams.sh" "$TALLOWBY_SOURCE"

install_packages

say "Checking the formatting of the sources"
bash "$TALLOWBY_SOURCE/scripts/check-format.sh"

build_program ON
install_program

say "Running the tests"
ctest --test-dir "$TALLOWBY_BUILD" --output-on-failure -j "$JOBS" --timeout 900

say "Building and checking the Debian package"
package_dir=$(mktemp -d)
trap 'rm -rf "$package_dir"' EXIT
bash "$TALLOWBY_SOURCE/scripts/package.sh" "$package_dir"
bash "$TALLOWBY_SOURCE/scripts/check-package.sh" "$package_dir"/tallowby_*.deb
