#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built:
#   bash scripts/check-package.sh tallowby_<version>_<arch>.deb
# lintian (no errors), appstreamcli validate and desktop-file-validate on its
# metadata; then installs it with apt-get (--reinstall, waiting for another
# install's lock), checks that every file of program/ is in /usr/share/tallowby
# and that an unknown option makes no folder, starts the installed program as a
# throwaway ordinary user in a temporary home (headless, --quit-after-start),
# checks the program folder the launcher made and its modes, checks that the
# programs, the Qt plugins a start loads (and the desktop's xcb) and every
# library they link come from the package's Depends closure, starts again
# (the folder is used as it is), removes the package and checks that the
# user's data is still there. Root's steps go through sudo when an ordinary
# user runs it (as in common.sh).

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$TALLOWBY_SOURCE/scripts/package-deps.sh"

[ $# -eq 1 ] && [ -f "$1" ] || {
    echo "usage: check-package.sh tallowby_<version>_<arch>.deb" >&2
    exit 2
}
deb=$(realpath "$1")
version=$(dpkg-deb -f "$deb" Version)

fail() {
    printf 'check-package: %s\n' "$*" >&2
    exit 1
}

work=$(mktemp -d)
user=tallowby-check$$
home=
was_installed=no
if dpkg-query -W -f='${db:Status-Status}' tallowby 2>/dev/null | grep -qx installed; then
    was_installed=yes
fi
cleanup() {
    if id "$user" >/dev/null 2>&1; then
        as_root userdel "$user" || true
    fi
    [ -z "$home" ] || as_root rm -rf "$home"
    rm -rf "$work"
    if [ "$was_installed" = no ] && dpkg-query -W tallowby >/dev/null 2>&1; then
        apt_get purge -y -q tallowby </dev/null >/dev/null || true
    fi
}
trap cleanup EXIT

say "lintian $deb"
# Errors fail the check; warnings and notes are shown.
lintian --fail-on error --display-level '>=info' "$deb"

dpkg-deb -x "$deb" "$work/root"
say "appstreamcli validate"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
say "desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/tallowby.desktop"

say "Installing the package with apt-get"
# A copy apt's download user can read.
mkdir "$work/deb"
cp "$deb" "$work/deb/"
chmod 755 "$work" "$work/deb"
chmod 644 "$work/deb/$(basename "$deb")"
# --reinstall: a machine that has this version already gets these files, not
# its old ones, checked.
apt_get install --reinstall -y -q "$work/deb/$(basename "$deb")" </dev/null
for path in /usr/bin/tallowby /usr/lib/tallowby/tallowby /usr/lib/tallowby/libtallowby.so \
    /usr/lib/tallowby/tallowby-mkdb /usr/share/doc/tallowby/copyright \
    /usr/share/applications/tallowby.desktop /usr/share/icons/hicolor/256x256/apps/tallowby.png \
    /usr/share/metainfo/com.corvale.tallowby.metainfo.xml /usr/share/man/man1/tallowby.1.gz; do
    [ -e "$path" ] || fail "$path is not installed."
done
# Every file of program/ is shipped as it is, whatever folder it is in: the
# list comes from the sources, so a new folder is checked too.
shipped=0
while IFS= read -r -d '' file; do
    cmp -s "$TALLOWBY_SOURCE/program/$file" "/usr/share/tallowby/$file" ||
        fail "/usr/share/tallowby/$file is not installed as program/$file."
    shipped=$((shipped + 1))
done < <(cd "$TALLOWBY_SOURCE/program" && find . -type f -printf '%P\0')
for folder in $(cd "$TALLOWBY_SOURCE/program" && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n' | LC_ALL=C sort); do
    [ -n "$(ls -A "/usr/share/tallowby/$folder")" ] || fail "/usr/share/tallowby/$folder is empty."
done
say "All $shipped files of program/ are installed in /usr/share/tallowby: $(cd "$TALLOWBY_SOURCE/program" && find . -mindepth 1 -maxdepth 1 -printf '%P ' | tr '\n' ' ')"
[ "$(tallowby --version)" = "Tallowby $version" ] || fail "tallowby --version says '$(tallowby --version)', not $version."
tallowby --help | grep -q -- --quit-after-start || fail "tallowby --help does not name --quit-after-start."

# The Qt platform plugin packages are named, so that an installation without
# recommended packages starts.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6gui6 qt6-qpa-plugins; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

say "Starting the installed Tallowby as the ordinary user $user"
home=$(mktemp -d /tmp/tallowby-home.XXXXXX)
as_root useradd --no-create-home --home-dir "$home" --shell /bin/sh --user-group "$user"
as_root chown "$user:" "$home"
as_root chmod 700 "$home"
as_root runuser -u "$user" -- mkdir -m 700 "$home/.runtime"

# $1: XDG_DATA_HOME, or empty for unset; the rest: what to run.
run_as_user() {
    local data_home=$1
    shift
    # The runtime folder inside the home, so the user leaves nothing in /tmp.
    local env=(HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$home/.runtime")
    [ -z "$data_home" ] || env+=(XDG_DATA_HOME="$data_home")
    as_root runuser -u "$user" -- env -i "${env[@]}" "$@"
}

# The folder, its owner and modes: the folder and everything in it the
# user's, folders 0700 and files 0600; only data in it, no error log.
check_folder() {
    local folder=$1 listing
    listing=$(as_root find "$folder" -printf '%u %m %y %P\n' | LC_ALL=C sort)
    printf '    %s\n' "${listing//$'\n'/$'\n'    }"
    as_root test -f "$folder/tallowby.conf" || fail "$folder/tallowby.conf is missing."
    as_root test -f "$folder/mdb/hunter.mdb" || fail "$folder/mdb/hunter.mdb is missing."
    as_root test -d "$folder/backup" || fail "$folder/backup is missing."
    as_root test ! -e "$folder/error.log" || fail "the start wrote $folder/error.log: $(as_root cat "$folder/error.log")"
    awk -v user="$user" '
        $1 != user { print "not the user'"'"'s: " $0; bad = 1 }
        $3 == "d" && $2 != "700" { print "folder not 0700: " $0; bad = 1 }
        $3 == "f" && $2 != "600" { print "file not 0600: " $0; bad = 1 }
        $3 != "d" && $3 != "f" { print "neither file nor folder: " $0; bad = 1 }
        END { exit bad }' <<<"$listing" || fail "$folder is not the user's alone."
}

start_as_user() {
    local data_home=$1 output
    output=$(run_as_user "$data_home" timeout 300 tallowby --quit-after-start 2>&1) ||
        fail "the installed Tallowby did not start: $output"
    printf '    %s\n' "${output//$'\n'/$'\n'    }"
    grep -qx 'Tallowby started.' <<<"$output" || fail "the installed Tallowby did not say it started."
    last_output=$output
}

folder=$home/.local/share/tallowby
say "An option the program does not take: the usage, status 2 and no folder made"
status=0
output=$(run_as_user "" tallowby --bogus 2>&1) || status=$?
[ "$status" = 2 ] || fail "tallowby --bogus ended with status $status, not 2: $output"
grep -q "unknown option '--bogus'" <<<"$output" || fail "tallowby --bogus did not say why: $output"
as_root test ! -e "$home/.local" || fail "tallowby --bogus made $home/.local."

start_as_user ""
grep -qx "Tallowby: made the program folder $folder" <<<"$last_output" || fail "no folder was made."
check_folder "$folder"

say "What a start needs comes from what the package depends on"
# This machine has far more installed than an installation without
# recommended packages; that one has only the Depends closure.
run_as_user "" env QT_DEBUG_PLUGINS=1 timeout 300 tallowby --quit-after-start >"$work/plugins.log" 2>&1 ||
    fail "the installed Tallowby did not start with QT_DEBUG_PLUGINS=1: $(tail -n 20 "$work/plugins.log")"
mapfile -t plugins < <(plugins_needed_at_start "$work/plugins.log" /usr/share/tallowby)
[ ${#plugins[@]} -gt 0 ] || fail "the start named no Qt plugin it loaded."
printf '    %s\n' "${plugins[@]}"
outside=$(outside_depends tallowby /usr/lib/tallowby/tallowby /usr/lib/tallowby/tallowby-mkdb \
    /usr/lib/tallowby/libtallowby.so "${plugins[@]}") ||
    fail "a start needs what the package does not depend on:
$outside"

say "Starting again: the folder is used as it is"
run_as_user "" sh -c 'echo mine >"$HOME/.local/share/tallowby/notes.txt"'
as_root chmod 600 "$folder/notes.txt"
before=$(as_root sha256sum "$folder/tallowby.conf" "$folder/notes.txt")
start_as_user ""
! grep -q 'made the program folder' <<<"$last_output" || fail "the folder was made again."
[ "$(as_root sha256sum "$folder/tallowby.conf" "$folder/notes.txt")" = "$before" ] ||
    fail "the second start changed the folder's files."

say "XDG_DATA_HOME names the folder's place"
start_as_user "$home/my data"
grep -qx "Tallowby: made the program folder $home/my data/tallowby" <<<"$last_output" ||
    fail "no folder was made under XDG_DATA_HOME."
check_folder "$home/my data/tallowby"

say "Removing the package"
data_before=$(as_root find "$home" -type f -exec sha256sum {} + | LC_ALL=C sort)
apt_get remove -y -q tallowby </dev/null
[ ! -e /usr/bin/tallowby ] && [ ! -e /usr/lib/tallowby ] && [ ! -e /usr/share/tallowby ] ||
    fail "the package's files are still there."
[ "$(as_root find "$home" -type f -exec sha256sum {} + | LC_ALL=C sort)" = "$data_before" ] ||
    fail "removing the package changed the user's data."
say "The user's data is still there: $(as_root find "$home" -type f | sed "s|^$home/||" | LC_ALL=C sort | tr '\n' ' ')"

if [ "$was_installed" = yes ]; then
    say "Tallowby was installed before the check: installing this package again"
    apt_get install -y -q "$work/deb/$(basename "$deb")" </dev/null >/dev/null
fi
say "The package passed its checks."
