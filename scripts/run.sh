#!/usr/bin/env bash
# Sets up Tallowby on Debian 12 and starts it.
#   bash scripts/run.sh
# Installs the missing packages (through sudo when run by an ordinary user),
# builds, lays out the program folder (TALLOWBY_HOME; by default
# ~/.local/share/tallowby for a user, /opt/tallowby for root), adds the desktop
# menu entry and starts the program. Without a display it serves one through a
# VNC server that listens on 127.0.0.1 only.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build_program OFF
install_program

if [ -n "${DISPLAY:-}" ]; then
    say "Starting Tallowby on display $DISPLAY"
    exec "$TALLOWBY_HOME/tallowby"
fi

# No display: a virtual one, served by Xvnc on the loopback interface only.
display=1
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
port=$((5900 + display))

config_home=${XDG_CONFIG_HOME:-}
case $config_home in /*) ;; *) config_home=$HOME/.config ;; esac
vnc_dir=$config_home/tallowby
password_file=$vnc_dir/vnc.passwd
umask 077
mkdir -p "$vnc_dir"
chmod 700 "$vnc_dir"
# A fresh random password each start, kept only in the file (never printed)
# and removed when this script ends.
trap 'rm -f "$password_file"' EXIT
head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 8 | vncpasswd -f >"$password_file"
chmod 600 "$password_file"
umask 022

log_file=$vnc_dir/xvnc-$display.log
Xvnc ":$display" -localhost -interface 127.0.0.1 -rfbport "$port" -nolisten tcp \
    -SecurityTypes VncAuth -PasswordFile "$password_file" \
    -geometry 1400x1000 -depth 24 -desktop Tallowby >"$log_file" 2>&1 &
xvnc_pid=$!
wm_pid=
# The password file is needed only while the server runs.
trap 'kill $wm_pid "$xvnc_pid" 2>/dev/null || true; rm -f "$password_file"' EXIT

for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    if ! kill -0 "$xvnc_pid" 2>/dev/null; then
        echo "The VNC server did not start; see $log_file" >&2
        exit 1
    fi
    sleep 0.2
done

# A window manager gives the windows frames, so they can be moved, maximised and closed.
if command -v openbox >/dev/null; then
    ready=$vnc_dir/wm-ready-$display
    rm -f "$ready"
    DISPLAY=":$display" openbox --startup "touch $ready" >>"$log_file" 2>&1 &
    wm_pid=$!
    # Windows mapped before the window manager is ready stay hidden.
    for _ in $(seq 1 50); do
        [ -e "$ready" ] && break
        sleep 0.2
    done
    rm -f "$ready"
fi

cat <<EOF
==> Tallowby runs on a virtual display served by VNC on 127.0.0.1:$port only.
    Password file (readable by $(id -un) only, removed when Tallowby ends): $password_file
    On this machine:   vncviewer -passwd $password_file 127.0.0.1:$port
    From another one:  ssh -L $port:127.0.0.1:$port $(id -un)@THIS-HOST
                       then copy the password file there (scp) and run
                       vncviewer -passwd vnc.passwd 127.0.0.1:$port
    vncviewer is TigerVNC's viewer: Debian package tigervnc-viewer
    (installed here with the other packages; on another Debian or Ubuntu
    machine: sudo apt-get install tigervnc-viewer).
    Ending Tallowby (File, eXit) stops the VNC server too.
EOF

DISPLAY=":$display" "$TALLOWBY_HOME/tallowby"
