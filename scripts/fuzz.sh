#!/usr/bin/env bash
# Runs a fuzz target (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer):
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh all SECONDS        every target in turn, SECONDS each (CI)
#   scripts/fuzz.sh list               the targets
# Builds build-fuzz/ with clang first. The corpus grows in build-fuzz/corpus/TARGET,
# seeded from the demo files (fuzz/seeds.list). An input that crashes, hangs or
# exhausts memory is written to fuzz/regressions/TARGET/ and the run fails: fix
# the fault and commit the input, which the test suite then replays.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=$(awk '!/^#/ && NF { print $1 }' fuzz/seeds.list)
if [ "${1:-}" = "list" ]; then
  echo "$targets"
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if [ "$target" != all ] && ! grep -qx "$target" <<<"$targets"; then
  echo "fuzz.sh: unknown target \"$target\" (one of: $(echo $targets))" >&2
  exit 2
fi

./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNICK_FUZZ=ON -DFENNICK_BENCHMARKS=OFF -DFENNICK_WINDOW=OFF >/dev/null
if [ "$target" = all ]; then
  cmake --build build-fuzz --target fuzz_all -j"$jobs"
else
  cmake --build build-fuzz --target "fuzz_$target" -j"$jobs"
fi

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_one() {
  local t=$1
  shift
  local corpus=build-fuzz/corpus/$t seeds=build-fuzz/seeds/$t found=fuzz/regressions/$t
  mkdir -p "$corpus" "$seeds" "$found"
  for pattern in $(awk -v t="$t" '$1 == t { for (i = 2; i <= NF; ++i) print $i }' fuzz/seeds.list); do
    for f in $pattern; do cp "$f" "$seeds/"; done
  done
  local dict=()
  case $t in mesh|texture|sound) ;; *) dict=(-dict=fuzz/json.dict) ;; esac
  echo "fuzz: $t for ${seconds}s"
  # Inputs that take over 30 s or 1.5 GB are findings too.
  build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=1536 -print_final_stats=1 \
    -artifact_prefix="$found/" "${dict[@]}" "$@" "$corpus" "$seeds"
}

if [ "$target" = all ]; then
  for t in $targets; do run_one "$t" "$@"; done
else
  run_one "$target" "$@"
fi
