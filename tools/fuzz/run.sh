#!/usr/bin/env bash
# Fuzzes the rasteriser for SECONDS (default 45) in FORKS processes (default 1): builds
# crossing-fuzz with clang++ (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz and starts from the kept inputs. Skipped, with a message, where clang++ or its
# fuzzer runtime is missing. A failing input is saved under build-fuzz/fuzz-artifacts/; keep it
# in tools/fuzz/regression/ once the fault is mended.
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-45}
forks=${2:-1}
build=build-fuzz

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found; fuzz run skipped"
  exit 0
fi
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt"; then
  rm -rf "$build" # configured for another compiler
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCROSSING_WERROR=ON -DCROSSING_SANITIZE=OFF >/dev/null || exit 1
if ! grep -q '^CROSSING_HAVE_LIBFUZZER:INTERNAL=1' "$build/CMakeCache.txt"; then
  echo "fuzz: clang++ cannot link -fsanitize=fuzzer (package libclang-rt-14-dev); fuzz run skipped"
  exit 0
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target crossing-fuzz >/dev/null || cmake --build "$build" --target crossing-fuzz || exit 1

corpus="$build/fuzz-corpus" # what the run adds; the kept inputs stay as they are
mkdir -p "$corpus" "$build/fuzz-artifacts"
log="$build/fuzz.log"
mode=()
[ "$forks" -gt 1 ] && mode=(-fork="$forks")
"$build/crossing-fuzz" "${mode[@]}" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$corpus" tools/fuzz/corpus tools/fuzz/regression >"$log" 2>&1
status=$?
if [ "$forks" -gt 1 ]; then
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1)
  runs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  cover=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")
else
  runs=$(grep -Eo '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$')
  cover=$(grep -Eo '^#[0-9]+[[:space:]]+DONE[[:space:]]+cov: [0-9]+' "$log" | grep -Eo '[0-9]+$')
fi
if [ "$status" -ne 0 ]; then
  grep -E 'crossing-fuzz|ERROR|SUMMARY|Test unit written' "$log" | head -20
  echo "fuzz: FAILED after ${runs:-?} runs; the input is in $build/fuzz-artifacts/, the log in $log"
  exit 1
fi
echo "fuzz: ${runs:-?} runs in $seconds s ($forks process(es)), coverage ${cover:-?} edges, no failure; log in $log"
