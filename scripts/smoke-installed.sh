#!/usr/bin/env bash
# Installs the packages from build/deb/ on this machine and runs the installed programs once: a
# state line through glimmerpane (without a display it draws in memory), a snapshot through
# tunewhisk on a private session bus, and the tools' versions.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
debs=()
for deb in build/deb/*.deb; do
  [[ $deb == *-dbgsym_* ]] || debs+=("$PWD/$deb")
done
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends --reinstall "${debs[@]}"

version=$(dpkg-parsechangelog -SVersion)
fail() { echo "smoke test: $*" >&2; exit 1; }

[ "$(glimmerpane-host --version)" = "glimmerpane-host $version" ] || fail "glimmerpane-host --version"
[ "$(render_overlay --version)" = "render_overlay $version" ] || fail "render_overlay --version"

# No display and no buses: glimmerpane says it is ready, unlocked, takes the line and ends with
# status 0 at the end of its input.
events=$(printf '{"visible":true,"preview":true,"line":"Hello"}\n' |
  env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent timeout 20 glimmerpane) || fail "glimmerpane ended with $?"
/usr/bin/python3 -c 'import json, sys; assert [json.loads(l) for l in sys.stdin] == [{"ready": True, "locked": False}]' \
  <<< "$events" || fail "glimmerpane wrote: $events"
printf '{"visible":true,"line":"Hello"}\n' | render_overlay --explain | grep -qx 'line: applied' ||
  fail "render_overlay --explain"

# No players on a fresh session bus: an empty array and status 0.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
library=/usr/lib/$multiarch/glimmerpane/libtunewhisk.so
snapshot=$(timeout 20 dbus-run-session -- env LD_PRELOAD="$library" /bin/true) || fail "the snapshot ended with $?"
[ "$snapshot" = "[]" ] || fail "the snapshot wrote: $snapshot"

unit_dir=$(pkg-config --variable=systemduserunitdir systemd 2>/dev/null || echo /usr/lib/systemd/user)
[ -f "$unit_dir/glimmerpane-host.service" ] || fail "no user unit in $unit_dir"
for page in man1/glimmerpane.1 man1/glimmerpane-host.1 man1/render_overlay.1 man5/glimmerpane-protocol.5 \
  man7/tunewhisk.7; do
  [ -f "/usr/share/man/$page.gz" ] || fail "no man page $page"
done
[ -f "/usr/share/gnome-shell/extensions/glimmerpane@glimmerpane.github.io/metadata.json" ] ||
  fail "no GNOME Shell extension"
echo "smoke test of the installed packages: passed"
