#!/usr/bin/env bash
# The benchmark, in one run: start-up to the first frame, SPACE to the stage on
# screen, CPU share and wake-ups while waiting (on a quiet machine and with
# every core kept busy) and resident memory, each beside the floor (a bare
# freeglut + GLEW window), and a key's way from the buffer to the poll.
# It prints a table and reports missed targets; it does not fail on them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quorvelandine probe bench_floor bench_screen_watch bench_ticker >/dev/null
BENCH_COMMAND="bash bench/run.sh" \
  python3 bench/measure.py build/quorvelandine build/bench/floor build/tests/e2e/probe build/bench/screen_watch \
  build/bench/ticker
