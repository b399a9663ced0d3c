#!/usr/bin/env bash
# The host program's command line, run in a home of its own.
set -uo pipefail
keyward=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail=0

expect() {  # expect NAME EXIT_CODE OUTPUT_PATTERN -- ARGS...
  local name=$1 code=$2 pattern=$3; shift 4
  local out rc
  out=$("$keyward" "$@" 2>&1); rc=$?
  if [ "$rc" != "$code" ] || ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAIL $name: exit $rc, output: $out"; fail=1
  else
    echo "ok   $name"
  fi
}

expect "main job lists commands" 0 'commands:' --
expect "version" 0 '^keyward [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' -- version
expect "settings folder" 0 "^$home/config/\$" -- folder 28
expect "documents folder" 0 '/$' -- folder 5
expect "unknown folder" 1 '^$' -- folder 77
expect "bad folder id" 2 'usage: keyward' -- folder 2x
expect "missing folder id" 2 'usage: keyward' -- folder
expect "unknown command" 2 'unknown command frob' -- frob
exit $fail
