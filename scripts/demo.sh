#!/usr/bin/env bash
# Builds and installs glimmerpane, then runs the demo host against it: the overlay shows on the
# display (a private Xvfb when there is none, whose screen is saved as a picture), the events come
# back on the terminal, and a PNG of each look is written to demo-output/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "${JOBS:-2}" --target glimmerpane render_overlay windowspaces tunewhisk tunewhisk_nowplaying
cmake --install build/release --prefix install > /dev/null
out=$PWD/demo-output
mkdir -p "$out"

if [ -n "${DISPLAY:-}" ]; then
  exec install/bin/demo_host.py --out "$out" --seconds-per-line 0.6
fi

# No display: a private X server, and a screenshot of its screen while the overlay is up.
read_fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$read_fd_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$read_fd_file"' EXIT
for _ in $(seq 50); do [ -s "$read_fd_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$read_fd_file")"
echo "no display: showing the overlay on a private X server $DISPLAY"
( sleep 3; import -window root "$out/screen.png" && echo "wrote $out/screen.png (the X server's screen; translucent pixels show over black)" ) &
install/bin/demo_host.py --out "$out" --seconds-per-line 0.6
wait
