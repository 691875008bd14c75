#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need, when any is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang clang-format pkg-config git
  libglib2.0-dev libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev libturbojpeg0-dev libjpeg-dev libspng-dev libsimdjson-dev nlohmann-json3-dev
  libx11-dev libxext-dev libxfixes-dev libcanberra-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsystemd-dev scdoc
  # the Debian packages: building, checking, and what their build needs beyond the above
  build-essential dpkg-dev debhelper lintian gnome-shell-common systemd
  # the host: charset detection of lyrics files, lyrics in audio tags; tagging test files
  libuchardet-dev libtag1-dev python3-mutagen flac
  # the host's online lyrics: HTTP on the main loop, and TLS for it at run time
  libsoup-3.0-dev glib-networking
  # what the overlay draws with
  fonts-inter fonts-noto-cjk fonts-noto-color-emoji
  # tests and demo: X server and tools, private buses and mock services, real media players
  python3 python3-gi python3-dbus python3-dbusmock dbus dbus-x11 xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  mpv mpv-mpris sox playerctl
  # real X11 lock screens (one that raises itself, one drawn in the Composite overlay window, one
  # that raises itself on key presses, xscreensaver, an input-only one) and compositing managers
  i3lock xsecurelock suckless-tools xscreensaver xtrlock xss-lock xcompmgr picom
  # GNOME Shell's own lock screen, run headless for the extension's tests; debootstrap builds the
  # newer GNOME Shell's chroot for the ES-module extension
  gnome-shell debootstrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
