#!/usr/bin/env bash
# Every end-to-end test, and the unit tests that run threads of their own (the
# label "threads"), against a ThreadSanitizer build. A reported race ends the
# program with status 66 and a report on stderr, which fails the test that saw
# it. QV_UNDER_TSAN tells the suites to skip what the sanitizer distorts (the
# resident-size check). A label that selects no test fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build-tsan -DQV_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan -j"$(nproc)"
# Mesa's software rasterizer runs worker threads of its own, uninstrumented,
# whose locking the sanitizer misreads as races while frames are presented:
# LP_NUM_THREADS=0 has it draw on the calling thread instead.
export LP_NUM_THREADS=0 TSAN_OPTIONS="halt_on_error=0 exitcode=66" QV_UNDER_TSAN=1
ctest --test-dir build-tsan --output-on-failure --no-tests=error -j"$(nproc)" -L threads
ctest --test-dir build-tsan --output-on-failure --no-tests=error -j"$(nproc)" -L e2e
