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
cmake --build build -j4 --target quorvelandine probe >/dev/null
mkdir -p build/bench
g++ -O2 -std=c++20 bench/floor.cpp -o build/bench/floor $(pkg-config --cflags --libs glut glew gl)
g++ -O2 -std=c++20 bench/ticker.cpp -o build/bench/ticker
g++ -O2 -std=c++20 bench/screen_watch.cpp -o build/bench/screen_watch $(pkg-config --cflags --libs x11 xtst)
BENCH_COMMAND="bash bench/run.sh" \
  python3 bench/measure.py build/quorvelandine build/bench/floor build/tests/e2e/probe build/bench/screen_watch \
  build/bench/ticker
