#!/usr/bin/env bash
# Builds and installs glimmerpane, then runs the demo host against it: the overlay shows on the
# display (a private Xvfb when there is none, whose screen is saved as a picture), the events come
# back on the terminal, and a PNG of each look is written to demo-output/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "${JOBS:-2}" --target glimmerpane glimmerpane-host render_overlay windowspaces tunewhisk tunewhisk_nowplaying manpages
cmake --install build/release --prefix install > /dev/null
out=$PWD/demo-output
mkdir -p "$out"

if [ -n "${DISPLAY:-}" ]; then
  exec install/bin/demo_host.py --out "$out" --seconds-per-line 0.6
fi

# No display: a private X server, and a screenshot of its screen while the overlay is up. Both run
# in the background; on the way out (done, failed or interrupted) both are ended, so the script
# always returns by itself.
display_file=$(mktemp)
xvfb= shot=
stop_background() {
  [ -z "$shot" ] || kill "$shot" 2>/dev/null || true
  if [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$display_file"
}
trap stop_background EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb picks a free display number itself and writes it to fd 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
display_number=$(head -n1 "$display_file")
if [ -z "$display_number" ]; then
  echo "demo: Xvfb gave no display, so there is no screen to show the overlay on." >&2
  echo "demo: is the xvfb package installed? Or set DISPLAY to show it on a running X server." >&2
  exit 1
fi
export DISPLAY=":$display_number"
echo "no display: showing the overlay on a private X server $DISPLAY"

( sleep 3
  timeout 10 import -window root "$out/screen.png" &&
    echo "wrote $out/screen.png (the X server's screen; translucent pixels show over black)" ) &
shot=$!
install/bin/demo_host.py --out "$out" --seconds-per-line 0.6
# Only the screenshot is waited for: the X server runs until the exit trap ends it.
if ! wait "$shot"; then
  echo "demo: taking the picture of the screen failed" >&2
  exit 1
fi
