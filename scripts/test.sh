#!/usr/bin/env bash
# Sets up Tallowby on Debian 12 and runs every test headless.
#   bash scripts/test.sh
# Same set-up as scripts/run.sh (packages, build with the tests, program
# folder, desktop entry), as root or as an ordinary user, then ctest; first it
# checks that every dialog goes through the dialogs seam (scripts/check-seams.sh)
# and, once the packages are in, the sources' formatting (scripts/check-format.sh).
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
