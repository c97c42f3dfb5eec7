#!/usr/bin/env bash
# Removes Tallowby: the program, its desktop entry and its icons.
#   bash scripts/uninstall.sh [--purge]
# Keeps the database, the settings (tallowby.conf), the backups and error.log
# in the program folder unless --purge is given. --purge removes what the
# program made (those, and the VNC logs in ~/.config/tallowby) and leaves any
# other file, such as an export saved there, naming it. Run it as whoever installed:
# root for /opt/tallowby, the user for ~/.local/share/tallowby (TALLOWBY_HOME
# overrides, as for the set-up).

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case ${1:-} in
"" | --purge) ;;
*)
    echo "usage: bash scripts/uninstall.sh [--purge]" >&2
    exit 2
    ;;
esac
say "Uninstalling Tallowby from $TALLOWBY_HOME"
exec bash "$TALLOWBY_SOURCE/scripts/tallowby-desktop" uninstall "$@"
