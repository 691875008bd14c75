#!/usr/bin/env bash
# Checks the formatting, then builds everything and runs every test: a release build, then the
# Debian packages (lintian, then installed here and run once), then an ASan+UBSan build, then the
# fuzz targets (clang/libFuzzer) over their kept inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=${JOBS:-2}

echo "== formatting (clang-format, the tree's .clang-format)"
# The tracked sources; outside a git checkout, every source outside the build folders.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' '*.c'
  else
    find . \( -path ./build -o -path ./.git \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0
  fi
}
sources | xargs -0 clang-format --dry-run --Werror

echo "== release build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure --timeout 900

echo "== Debian packages: build, lintian, install, smoke test"
scripts/package.sh
scripts/smoke-installed.sh

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGP_SANITIZE=ON -DGP_BENCH=OFF -DGP_WERROR=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" ctest --test-dir build/asan --output-on-failure --timeout 900

echo "== fuzz targets over their kept inputs"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_FUZZ=ON -DGP_TESTS=OFF -DGP_BENCH=OFF \
  -DGP_WERROR=ON
cmake --build build/fuzz -j "$jobs"
# Undefined behaviour stops a fuzz run like any other finding.
ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/fuzz --output-on-failure -L fuzz
