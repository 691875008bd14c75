#!/usr/bin/env bash
# Builds the Debian packages (dpkg-buildpackage -b, without the project's tests: scripts/test.sh
# runs those) into build/deb/, then checks them with lintian: an error fails, warnings are shown.
# dpkg-buildpackage writes beside the source folder, so it builds a copy of the tree in there.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -SVersion)
out=build/deb
src=$out/glimmerpane-$version
rm -rf "$out"
mkdir -p "$src"
tar --exclude=./build --exclude=./.git --exclude=./install --exclude=./demo-output -cf - . | tar -xf - -C "$src"
(cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=${JOBS:-2} ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -b -us -uc)
rm -rf "$src"
lintian --fail-on error --info "$out"/*.changes
ls "$out"/*.deb
