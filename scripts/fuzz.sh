#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs each for a given time,
# one after the other, with one fuzzing job each.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# Targets: every fuzz/fuzz_*.cpp (all when none is named). Each
# starts from its seed corpus in fuzz/corpus/<name without fuzz_>/ and keeps
# what it finds in build-fuzz/corpus/<name>/; crashes go to
# build-fuzz/artifacts/. Not part of the test suite or CI.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-60}"
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  for src in "$ROOT"/fuzz/fuzz_*.cpp; do TARGETS+=("$(basename "$src" .cpp)"); done
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DFENNICK_FUZZ=ON -DFENNICK_TESTS="${FENNICK_TESTS:-OFF}" -DFENNICK_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"${BUILD_JOBS:-3}" --target "${TARGETS[@]}"

mkdir -p "$BUILD_DIR/artifacts"
status=0
for t in "${TARGETS[@]}"; do
  seeds="$ROOT/fuzz/corpus/${t#fuzz_}"
  work="$BUILD_DIR/corpus/$t"
  mkdir -p "$work"
  echo "== $t for ${SECONDS_EACH}s"
  # Qt's own leak-free shutdown is not what is looked at here.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" QT_QPA_PLATFORM=offscreen \
    "$BUILD_DIR/$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    -artifact_prefix="$BUILD_DIR/artifacts/$t-" "$work" "$seeds" || status=1
done
exit $status
