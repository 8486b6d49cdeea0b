#!/usr/bin/env bash
# The benchmark: CPU share and resident memory of the program waiting in a key
# loop under Xvfb, beside the floor (a bare freeglut + GLEW window), and how
# long a key takes from the type-ahead buffer to the poll.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j4 --target quorvelandine probe >/dev/null
mkdir -p build/bench
g++ -O2 -std=c++20 bench/floor.cpp -o build/bench/floor $(pkg-config --cflags --libs glut glew gl)
python3 bench/measure.py build/quorvelandine build/bench/floor build/tests/e2e/probe
