#!/usr/bin/env bash
# Makes (once per machine) a Debian 13 chroot with GNOME Shell 48 for the tests of the extension's
# ES-module flavour, and prints its folder. It lives in a cache outside the source tree, keyed by
# the package list, and is made only when missing; the host's own apt sources are never touched.
#
#   make-chroot.sh [CACHE]     (default /var/cache/glimmerpane-tests)
set -euo pipefail

suite=trixie
mirror=http://deb.debian.org/debian
packages=(gnome-shell)
cache=${1:-/var/cache/glimmerpane-tests}
key=$(printf '%s\n' "$suite" "$mirror" "${packages[@]}" | sha256sum | cut -c1-12)
root=$cache/$suite-$key

if [ -e "$root/.complete" ]; then
  echo "$root"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || { echo "making the chroot needs root" >&2; exit 1; }
mkdir -p "$cache"
# One maker at a time; a half-made chroot from an earlier run is made again.
exec 9>"$cache/.lock"
flock 9
if [ -e "$root/.complete" ]; then
  echo "$root"
  exit 0
fi
rm -rf "$root" "$root.tmp"
debootstrap --variant=minbase "$suite" "$root.tmp" "$mirror" >&2
# The chroot's own apt, in a mount namespace of its own so nothing stays mounted.
unshare --mount --fork -- bash -euo pipefail -c '
  root=$1; shift
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/tmp"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  chroot "$root" apt-get update >&2
  DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y --no-install-recommends "$@" >&2
  chroot "$root" apt-get clean
' make-chroot "$root.tmp" "${packages[@]}"
touch "$root.tmp/.complete"
mv "$root.tmp" "$root"
echo "$root"
