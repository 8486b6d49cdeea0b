#!/usr/bin/env bash
# Configures the project into throw-away build directories with values of
# VIEWER_HOST: every value that is not a bare host name with an optional :port
# must stop the configure with its message, and a good one must reach the
# notation code as its compile definition.
# Usage: viewer_host_test.sh <cmake> <source dir>
set -uo pipefail
cmake=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
runs=0

# configure VALUE: configures into a new directory, leaves its name in $dir.
configure() {
  runs=$((runs + 1))
  dir=$work/$runs
  "$cmake" -S "$source" -B "$dir" "-DVIEWER_HOST=$1" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$dir.log" 2>&1
}

fail() {
  echo "FAIL: $1"
  cat "$dir.log"
  failures=$((failures + 1))
}

refused() {
  if configure "$1"; then
    fail "VIEWER_HOST '$1' was accepted"
  elif ! grep -q "must be a bare host name" "$dir.log"; then
    fail "VIEWER_HOST '$1' stopped the configure without saying why"
  else
    echo "ok: $(printf %q "$1") refused"
  fi
}

accepted() {
  if ! configure "$1"; then
    fail "VIEWER_HOST '$1' was refused"
  elif ! grep -qF -- '-DVIEWER_HOST=\\\"'"$1"'\\\"' "$dir/compile_commands.json"; then
    fail "VIEWER_HOST '$1' does not reach the compile definition"
  else
    echo "ok: $(printf %q "$1") accepted"
  fi
}

refused "https://x.org"   # a scheme
refused "x.org/a"         # a path
refused "x .org"          # a blank
refused "x.org;rm"        # shell characters
refused '$(id)'
refused '`id`'
refused $'x.org\nid'      # a second line
refused "x.org:"          # a colon without a port
refused ""
accepted "localhost:8080"
accepted "127.0.0.1"

exit $((failures > 0))
