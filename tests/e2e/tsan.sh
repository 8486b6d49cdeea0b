#!/usr/bin/env bash
# The end-to-end tests (the threaded ones) against a ThreadSanitizer build,
# and the unit tests that run threads of their own. A reported race ends the
# program with status 66 and a report on stderr, which fails the test that saw
# it. QV_UNDER_TSAN tells the suites to skip what the sanitizer distorts (the
# resident-size check).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build-tsan -DQV_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan -j"$(nproc)"
# Mesa's software rasterizer runs worker threads of its own, uninstrumented,
# whose locking the sanitizer misreads as races while frames are presented:
# LP_NUM_THREADS=0 has it draw on the calling thread instead.
export LP_NUM_THREADS=0 TSAN_OPTIONS="halt_on_error=0 exitcode=66" QV_UNDER_TSAN=1
ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -L unit -R '^(KeyBufferAcrossThreads|GameOnItsOwnThread)\.'
ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -L e2e
