#!/usr/bin/env bash
# Every command that works on a database, on damaged files: when the
# library reports an error the command exits 1, its report is on stderr and
# no success line is printed; on a healthy file the same command exits 0.
# Needs the sqlite3 program to damage copies of a new database.
set -uo pipefail
keyward=$1
fixtures=$2
home=$(mktemp -d)
trap 'chmod -R u+w "$home"; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail=0
report='Zorvik Password Manager: '  # how the library's reports read on stderr

# The healthy database: a new one holding web form 1, of the old encryption,
# whose password change rewrites every value (and so meets every table).
healthy=$home/healthy.zorvik
"$keyward" new "$healthy" --auth-version 1 >/dev/null
"$keyward" capture "$healthy" "$fixtures/login_filled.html" --url https://www.bank.example/login \
  --name "Example Bank" >/dev/null || { echo "FAIL cannot make the healthy database"; exit 1; }

# The read-only folder: root writes anywhere, so there its commands run as
# nobody, in a home of nobody's.
readonly_home=$home/readonly-home
mkdir -p "$readonly_home/db"
as_owner=()
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$home"
  as_owner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# damaged_copy DAMAGE FILE: FILE made as that damage describes.
damaged_copy() {
  local damage=$1 file=$2
  case $damage in
    healthy) cp "$healthy" "$file" ;;
    no-object_data) cp "$healthy" "$file" && sqlite3 "$file" 'DROP TABLE object_data;' ;;
    no-param) cp "$healthy" "$file" && sqlite3 "$file" 'DROP TABLE param;' ;;
    no-user) cp "$healthy" "$file" && sqlite3 "$file" 'DROP TABLE user;' ;;
    not-a-database) yes 'not a database, just text' | head -c 8192 >"$file" ;;
    missing) rm -f "$file" ;;
  esac
}

# The command line of each command; @FILE is the database.
declare -A commands=(
  [info]='info @FILE'
  [logon]='logon @FILE'
  [capture]="capture @FILE $fixtures/login_filled.html --url https://www.bank.example/login --name Other"
  [forms]='forms @FILE https://bank.example/'
  [fill]="fill @FILE 1 $fixtures/login.html --url https://www.bank.example/login -o @OUT"
  [useradd]='useradd @FILE Carol --password-stdin'
  [passwd]='passwd @FILE --password-stdin'
  [edit]='edit @FILE --id 1'
  [save]="save @FILE $fixtures/login.html --url https://www.bank.example/login"
  [webforms]='webforms @FILE'
)
# What each reads on standard input (passwords, one per line).
declare -A input=([useradd]='carol pw' [passwd]=$'\nnew pw')
# The line each prints when its work was done.
declare -A success=(
  [info]='^schema version: 17$' [logon]='^logged on as user 1$' [capture]='^saved web form 2$'
  [forms]=$'^1\tExample Bank$' [fill]='^filled ' [useradd]='^added user 2$'
  [passwd]='^password of user 1 changed$' [edit]='^OK, object' [save]='^saved a new web form$'
  [webforms]='^operation '
)

# check DAMAGE COMMAND EXIT STDERR_PATTERN [STDOUT_PATTERN]: the command on a
# copy of the damaged database (in the read-only folder when in_readonly=1).
# An empty STDERR_PATTERN wants nothing on stderr. Without STDOUT_PATTERN,
# stdout holds the command's success line exactly when it exits 0.
in_readonly=0
check() {
  local damage=$1 command=$2 code=$3 pattern=$4 output=${5:-}
  local dir=$home/case && rm -rf "$dir" && mkdir -p "$dir"
  local file=$dir/db.zorvik runner=() filled=$home/filled.html
  if [ "$in_readonly" = 1 ]; then
    filled=$readonly_home/filled.html
    dir=$readonly_home/db && chmod -R u+w "$dir" && rm -rf "$dir" && mkdir -p "$dir"
    file=$dir/db.zorvik
    damaged_copy "$damage" "$file"
    [ ${#as_owner[@]} -gt 0 ] && chown -R 65534:65534 "$readonly_home"
    chmod 555 "$dir"
    runner=("${as_owner[@]}" env HOME="$readonly_home" XDG_CONFIG_HOME="$readonly_home/config")
  else
    damaged_copy "$damage" "$file"
  fi
  local line=${commands[$command]//@FILE/$file}
  line=${line//@OUT/$filled}
  local -a words
  read -r -a words <<<"$line"
  local out err rc
  out=$("${runner[@]}" "$keyward" "${words[@]}" 2>"$home/stderr" <<<"${input[$command]:-}"); rc=$?
  err=$(<"$home/stderr")
  local name="$command on $damage"
  [ "$in_readonly" = 1 ] && name+=" in a read-only folder"
  local problems=()
  [ "$rc" = "$code" ] || problems+=("exit $rc, not $code")
  [ "$damage" = missing ] && [ -e "$file" ] && problems+=("made the missing database")
  if [ -z "$pattern" ]; then
    [ -z "$err" ] || problems+=("stderr not empty")
  else
    grep -qE -- "$pattern" <<<"$err" || problems+=("stderr lacks /$pattern/")
  fi
  if [ -n "$output" ]; then
    grep -qE -- "$output" <<<"$out" || problems+=("stdout lacks /$output/")
  elif [ "$code" = 0 ]; then
    grep -qE -- "${success[$command]}" <<<"$out" || problems+=("no success line")
  else
    grep -qE -- "${success[$command]}" <<<"$out" && problems+=("prints its success line")
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    echo "FAIL $name: ${problems[*]}"
    echo "  stdout: $out"
    echo "  stderr: $err"
    fail=1
  else
    echo "ok   $name"
  fi
}

# Healthy files: the work is done. The editor and the save dialog cannot
# open without a display, which is their Cancel.
for command in info logon capture forms fill useradd passwd webforms; do
  check healthy "$command" 0 ''
done
check healthy edit 1 '' '^Cancel, object 1, unchanged$'
check healthy save 1 '' '^no new web form saved$'

# Damaged files: the library's report, exit 1, no success line.
# A table a command does not read leaves it working: each row says where the
# damage is met.
for command in capture forms passwd edit; do
  check no-object_data "$command" 1 "${report}.*no such table: object_data"
done
check no-object_data fill 1 "${report}.*no such table: object_data"
for command in info logon useradd; do
  check no-object_data "$command" 0 ''
done
for command in info logon capture forms fill useradd passwd edit save webforms; do
  check no-param "$command" 1 "${report}.*no such table: param"
  check not-a-database "$command" 1 "${report}.*file is not a database"
done
for command in logon capture forms fill useradd passwd edit save webforms; do
  check no-user "$command" 1 "${report}.*no such table: user"
  check missing "$command" 1 "${report}.*unable to open database file"
done
check no-user info 0 ''
check missing info 1 'no such file'

# A read-only folder: reading works; the log-on's write test refuses the
# file there, since every later write would fail (passwd changes the
# password without a log-on, and fails at its write).
in_readonly=1
check healthy info 0 ''
for command in logon forms fill capture useradd; do
  check healthy "$command" 1 "${report}The folder of the database cannot be written"
done
check healthy passwd 1 "${report}.*attempt to write a readonly database in proc. KwChangePassword"
exit $fail
