#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked Secret Service keyring in a
# throw-away folder, so tests never touch the user's real keyring and never show a prompt.
set -euo pipefail
export XDG_DATA_HOME="$(mktemp -d)"
unset DISPLAY
exec dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' sh "$@"
