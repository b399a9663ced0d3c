#!/usr/bin/env bash
# The desktop program started as the browser part starts it, on a virtual
# display of its own: "keyward open FILE USERID" logs on without a dialog,
# with the key from standard input or from the browser's session blocks,
# never with the key among its arguments; it publishes its session and
# withdraws it when Esc ends it ("escclick" 1).
set -uo pipefail
keyward=$1
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

home=$(mktemp -d)
xvfb_pid=""
app_pid=""
holder_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -f "/dev/shm/ZorvikFormtabFilePathMappingFile.$UID" "/dev/shm/ZorvikFormtabUserIDhMappingFile.$UID" \
    "/dev/shm/ZorvikFormtabUserStringMappingFile.$UID"
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
fail=0

# A display of our own; Xvfb names the free number it took.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 number <&"$displayfd" || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$number"

settings="$XDG_CONFIG_HOME/Zorvik Software/Password Manager/Keyward.ini"
mkdir -p "$(dirname "$settings")"
printf '[Options]\nescclick=1\nsystray=0\nloadfile=1\n[BackUp]\nbackup=0\n' >"$settings"

db=$home/Accounts.zorvik
"$keyward" new "$db" >/dev/null || exit 1
printf '\nsecret pw\n' | "$keyward" passwd "$db" --password-stdin >/dev/null || exit 1

block() { python3 -c 'import sys; print(open(sys.argv[1], "rb").read().split(b"\0")[0].decode())' \
  "/dev/shm/$1.$UID" 2>/dev/null; }
# hold_browser_blocks PATH ID KEY: the browser part's three blocks as it
# makes them, each under the write lock it holds while it lives; held by a
# process of their own until the script ends.
hold_browser_blocks() {
  python3 -c '
import fcntl, os, signal, struct, sys
names = ("ZorvikFormtabFilePathMappingFile", "ZorvikFormtabUserIDhMappingFile",
         "ZorvikFormtabUserStringMappingFile")
for name, text in zip(names, sys.argv[1:4]):
    fd = os.open("/dev/shm/%s.%d" % (name, os.geteuid()), os.O_RDWR | os.O_CREAT | os.O_TRUNC, 0o600)
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))
    os.write(fd, text.encode().ljust(256, b"\0"))
print("held", flush=True)
signal.pause()
' "$@" </dev/null >"$home/held" &
  holder_pid=$!
  local i
  for i in $(seq 1 200); do
    [ -s "$home/held" ] && return 0
    sleep 0.05
  done
  echo "FAIL: the browser blocks were not made"; fail=1
}

# Waits up to 10 s for the program's session blocks to show the log-on.
wait_logged_on() {
  local i
  for i in $(seq 1 200); do
    [ "$(block ZorvikUserIDhMappingFile)" = "1" ] && return 0
    sleep 0.05
  done
  return 1
}

# Waits for the program's session blocks to show the log-on, then ends the
# program (with Esc) and checks that the blocks went with it.
check_run() {  # check_run NAME [term]: ended by Esc, or by SIGTERM as a session's end does
  local name=$1 how=${2:-esc} logged_on="" i
  for i in $(seq 1 200); do
    if [ "$(block ZorvikUserIDhMappingFile)" = "1" ]; then logged_on=yes; break; fi
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$logged_on" ]; then
    echo "FAIL $name: not logged on (a log-on dialog, or the program ended)"; fail=1; return
  fi
  if [ "$(block ZorvikFilePathMappingFile)" != "$db" ] || [[ "$(block ZorvikUserStringMappingFile)" != kw3:* ]]; then
    echo "FAIL $name: the published session is not the database and key"; fail=1
  fi
  if tr '\0' '\n' <"/proc/$app_pid/cmdline" | grep -q 'secret'; then
    echo "FAIL $name: the key is among the program's arguments"; fail=1
  fi
  if [ "$how" = term ]; then
    kill -TERM "$app_pid"
  else
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -1)
    xdotool windowfocus --sync "$window" key Escape
  fi
  local rc=0
  for i in $(seq 1 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    echo "FAIL $name: $how did not end the program"; fail=1; return
  fi
  wait "$app_pid"; rc=$?
  app_pid=""
  if [ "$rc" != 0 ]; then echo "FAIL $name: exit $rc"; fail=1; fi
  if [ -e "/dev/shm/ZorvikUserIDhMappingFile.$UID" ]; then
    echo "FAIL $name: the session blocks outlived the program"; fail=1
  fi
  [ "$fail" = 0 ] && echo "ok   $name"
}

# The key as a line on standard input.
printf 'secret pw\n' | "$keyward" open "$db" 1 --key-stdin &
app_pid=$!
check_run "key from standard input"

# The key from the browser part's own session on the same file and user.
hold_browser_blocks "$db" 1 "secret pw"
"$keyward" open "$db" 1 </dev/null &
app_pid=$!
check_run "key from the browser's session"

# A second start brings the running window forward instead of making a
# second one: it hands over at once and ends; one window stays.
"$keyward" open "$db" 1 </dev/null &
app_pid=$!
wait_logged_on
timeout 20 "$keyward" open "$db" </dev/null >"$home/second.out" 2>&1
rc=$?
windows=$(xdotool search --onlyvisible --name 'Password Manager' 2>/dev/null | wc -l)
if [ "$rc" != 0 ] || [ "$windows" != 1 ]; then
  echo "FAIL second start: exit $rc, $windows windows: $(cat "$home/second.out")"; fail=1
fi
check_run "a second start hands over to the running window"

# A window killed outright leaves its socket behind; the next start is the
# first again.
"$keyward" open "$db" 1 </dev/null &
app_pid=$!
wait_logged_on
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
rm -f "/dev/shm/ZorvikFilePathMappingFile.$UID" "/dev/shm/ZorvikUserIDhMappingFile.$UID" \
  "/dev/shm/ZorvikUserStringMappingFile.$UID"
"$keyward" open "$db" 1 </dev/null &
app_pid=$!
check_run "a start after a window was killed"

# The end of the desktop session (SIGTERM) closes the window as Esc did.
"$keyward" open "$db" 1 </dev/null &
app_pid=$!
check_run "SIGTERM ends the program cleanly" term

exit $fail
