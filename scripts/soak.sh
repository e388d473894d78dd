#!/usr/bin/env bash
# Random-play soak of the demo level (fennick-soak: seeded keys, mouse, gamepad
# axes and buttons, touches, pauses, character switches and view modes):
#   scripts/soak.sh [--frames N] [--seed N] [--mobile] [--release-only]
# Runs the release build twice on one seed (the traces must be the same, memory
# must not grow after the first quarter of the run) and the sanitizer build once
# (no report, and the same trace again). Default 1,000,000 frames, about eight
# simulated hours; CI runs a short one. Fails on a sanitizer report, an error
# logged by the engine, memory growth or traces that differ.
set -euo pipefail
cd "$(dirname "$0")/.."

frames=1000000
seed=1
extra=()
sanitize=1
while [ $# -gt 0 ]; do
  case $1 in
    --frames) frames=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --mobile) extra+=(--mobile); shift ;;
    --release-only) sanitize=0; shift ;;
    *) echo "usage: scripts/soak.sh [--frames N] [--seed N] [--mobile] [--release-only]" >&2; exit 2 ;;
  esac
done

./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNICK_WERROR=ON >/dev/null
cmake --build build --target fennick-soak -j"$jobs"
if [ $sanitize = 1 ]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DFENNICK_WERROR=ON -DFENNICK_SANITIZE=ON \
    -DFENNICK_BENCHMARKS=OFF >/dev/null
  cmake --build build-sanitize --target fennick-soak -j"$jobs"
fi

digest() { sed -n 's/^trace digest: //p' "$1"; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=(--frames "$frames" --seed "$seed" "${extra[@]}")

echo "soak: release, seed $seed, $frames frames ${extra[*]}"
build/soak/fennick-soak "${args[@]}" | tee "$out/a"
build/soak/fennick-soak "${args[@]}" >"$out/b"
if [ "$(digest "$out/a")" != "$(digest "$out/b")" ]; then
  echo "soak: two release runs of seed $seed gave different traces" >&2
  exit 1
fi
if [ $sanitize = 1 ]; then
  echo "soak: sanitizers"
  # Freed memory stays in the sanitizer's quarantine for a while: growth is judged in the release runs.
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build-sanitize/soak/fennick-soak "${args[@]}" --max-growth-mb -1 | tee "$out/s"
  if [ "$(digest "$out/a")" != "$(digest "$out/s")" ]; then
    echo "soak: the sanitizer build's trace differs from the release build's" >&2
    exit 1
  fi
fi
echo "soak: passed"
