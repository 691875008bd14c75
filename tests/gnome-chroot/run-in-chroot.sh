#!/usr/bin/env bash
# Runs a command inside the GNOME chroot, in mount and PID namespaces of its own: /proc, /dev,
# /sys, an empty /run, this machine's /tmp (where the test's bus sockets are), and SHARED (the
# test's folder) at the same path as outside.
# Everything mounted goes with the namespaces, and every process in them ends with the command.
#
#   run-in-chroot.sh ROOT SHARED COMMAND...
set -euo pipefail
root=$1
shared=$2
shift 2
exec unshare --mount --pid --fork --kill-child -- bash -euo pipefail -c '
  root=$1; shared=$2; shift 2
  mount --make-rprivate /
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount -t sysfs sysfs "$root/sys"
  mount -t tmpfs tmpfs "$root/run"
  mount --rbind /tmp "$root/tmp"
  mkdir -p "$root/run/systemd/seats"
  if [ ! -d "$root$shared" ] || [ "$(stat -c %d:%i "$shared")" != "$(stat -c %d:%i "$root$shared")" ]; then
    mkdir -p "$root$shared"
    mount --bind "$shared" "$root$shared"
  fi
  exec chroot "$root" "$@"
' run-in-chroot "$root" "$shared" "$@"
