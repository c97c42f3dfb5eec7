#!/bin/sh
# Runs a test with a Secret Service of its own: a private D-Bus session with
# GNOME Keyring's secrets component, its login keyring unlocked, in a home
# folder made for the run, so that no test touches the user's own keyring.
#   sh with-keyring.sh <test program> [arguments]
set -eu
run_home=$(mktemp -d)
trap 'rm -rf "$run_home"' EXIT
export HOME="$run_home" XDG_DATA_HOME="$run_home/.local/share" XDG_CONFIG_HOME="$run_home/.config" \
    XDG_CACHE_HOME="$run_home/.cache" TALLOWBY_TEST_KEYRING=1
# No desktop: a locked keyring's unlock prompt fails at once instead of waiting.
unset DISPLAY WAYLAND_DISPLAY
dbus-run-session -- sh -c '
    eval "$(printf %s "keyring-of-the-test" | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    exec "$@"' sh "$@"
