#!/usr/bin/env bash
# Builds Fennick with clang under a sanitizer in its own folder and runs the
# whole test suite there, headless. Not part of the test suite or CI.
#
#   scripts/sanitize.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer
#                              (Debug, build-asan/); any report fails its test,
#                              leaks included.
#   scripts/sanitize.sh tsan   ThreadSanitizer (build-tsan/); the tests run to
#                              their end, then scripts/tsan_triage.py sorts the
#                              reports: those with a racing frame in our code
#                              are printed and fail the run, the rest (inside
#                              uninstrumented Qt, glib, libproxy) are counted.
#
# BUILD_JOBS (default 2) and CTEST_JOBS (default 2) set the parallel jobs;
# further arguments go to ctest (e.g. -R ThumbnailCreator).
#
# Known limits of the tsan run: Qt is not built with ThreadSanitizer, so
# Qt's own locks and atomics are invisible to it and it reports races between
# Qt's internal threads (image conversion pool, network thread, event queue).
# A test must not start a child process through QProcess: the clang 14
# runtime cannot follow its vfork-style clone ("CHECK failed ... thr->slot");
# tests/support's tool runner forks and execs instead. GraphicsMagick runs its OpenMP loops on
# one thread here (OMP_NUM_THREADS=1); a run without it gave no other report.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
KIND="${1:-}"
shift || true
JOBS="${BUILD_JOBS:-2}"

case "$KIND" in
  asan)
    BUILD_DIR="${BUILD_DIR:-$ROOT/build-asan}"
    FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    ;;
  tsan)
    BUILD_DIR="${BUILD_DIR:-$ROOT/build-tsan}"
    FLAGS="-fsanitize=thread -fno-omit-frame-pointer -O1"
    ;;
  *)
    echo "usage: $0 asan|tsan [ctest arguments]" >&2
    exit 2
    ;;
esac

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="${FLAGS%% *}" \
  -DFENNICK_BENCH=OFF -DFENNICK_FUZZ=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"

export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
if [ "$KIND" = asan ]; then
  # A leak or an undefined operation ends the test program with an error.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  exec ctest -j"${CTEST_JOBS:-2}" --output-on-failure --no-tests=error "$@"
fi

# The reports are judged afterwards, so a report alone fails no test.
export TSAN_OPTIONS="${TSAN_OPTIONS:-second_deadlock_stack=1 exitcode=0}"
export OMP_NUM_THREADS="${OMP_NUM_THREADS:-1}"
status=0
ctest -j"${CTEST_JOBS:-2}" --output-on-failure --no-tests=error "$@" || status=$?
"$ROOT/scripts/tsan_triage.py" "$BUILD_DIR/Testing/Temporary/LastTest.log" || status=1
exit $status
