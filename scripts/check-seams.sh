#!/usr/bin/env bash
# Refuses a message box, file dialog or print dialog opened anywhere but in
# the dialogs seam (src/platform/Dialogs.*): the tests answer every one of
# them through that seam, and a raw one would hang or escape them.
#   bash scripts/check-seams.sh [source folder]
set -euo pipefail

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

pattern='\bQ(MessageBox|FileDialog|PrintDialog|PrintPreviewDialog|PageSetupDialog)\b'
folders=()
for d in src tests bench tools; do
    [ -d "$d" ] && folders+=("$d")
done

found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}" |
    grep -vE '^src/platform/Dialogs\.(h|cpp):' || true)

if [ -n "$found" ]; then
    echo "check-seams: raw dialog use outside src/platform/Dialogs.*:" >&2
    echo "$found" | sed 's/^/  /' >&2
    echo "check-seams: show message boxes with Dialogs::show, ask for a file with" >&2
    echo "  Dialogs::saveFileName and for a printer with Dialogs::choosePrinter." >&2
    exit 1
fi
echo "check-seams: every message box, file and print dialog goes through Dialogs."
