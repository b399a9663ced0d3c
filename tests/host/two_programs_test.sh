#!/usr/bin/env bash
# Two programs at work on one database file at the same time: every change
# of both lands, and the file stays whole (SQLite's locking with the busy
# timeout of every connection, no copy of the file in between).
set -uo pipefail
keyward=$1
fixtures=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
db=$home/Shared.zorvik
"$keyward" new "$db" >/dev/null || exit 1

captures() {  # captures TAG COUNT
  local i
  for i in $(seq 1 "$2"); do
    "$keyward" capture "$db" "$fixtures/login.html" --url "https://$1.example/login" --name "$1 $i" \
      --password-stdin <<<"" >/dev/null || { echo "FAIL: capture $1 $i failed"; return 1; }
  done
}
backups() {  # copies taken while the other program writes
  local i
  for i in $(seq 1 5); do "$keyward" backup "$db" >/dev/null || { echo "FAIL: backup $i failed"; return 1; }; done
}
captures first 12 & a=$!
captures second 12 & b=$!
backups & c=$!
fail=0
wait $a || fail=1
wait $b || fail=1
wait $c || fail=1
count=$("$keyward" forms "$db" "" 2>/dev/null | grep -cE 'first|second')
if [ "$count" != 24 ]; then echo "FAIL: $count of 24 web forms stored"; fail=1; fi
check=$(sqlite3 "$db" 'PRAGMA integrity_check')
if [ "$check" != ok ]; then echo "FAIL: integrity check says $check"; fail=1; fi
copies=0
while IFS= read -r copy; do
  copies=$((copies + 1))
  [ "$(sqlite3 "$copy" 'PRAGMA integrity_check')" = ok ] || { echo "FAIL: backup $copy is damaged"; fail=1; }
done < <(find "$HOME" -name '*.bzorvik')
if [ "$copies" -lt 5 ]; then echo "FAIL: $copies backups made"; fail=1; fi
[ "$fail" = 0 ] && echo "ok   two programs on one file"
exit $fail
