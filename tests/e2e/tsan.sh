#!/usr/bin/env bash
# The end-to-end tests (the threaded ones) against a ThreadSanitizer build.
# A reported race ends the program with status 66 and a report on stderr,
# which fails the test that saw it.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build-tsan -DQV_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan -j"$(nproc)" --target quorvelandine probe xwin
# Mesa renders on the calling thread (LP_NUM_THREADS=0), so the races left to
# report are the program's own.
LP_NUM_THREADS=0 TSAN_OPTIONS="halt_on_error=0 exitcode=66" ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -L e2e
