#!/usr/bin/env bash
# `cmake --install` into a scratch root (as the Debian package lays it out,
# under /usr): every file in its standard place, and the installed program
# runs and finds the installed library.
set -uo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; fail=1; fi
}

DESTDIR=$root cmake --install "$build" --prefix /usr >"$root/install.log" 2>&1 \
  || { cat "$root/install.log"; echo "FAIL cmake --install"; exit 1; }

program=$root/usr/bin/keyward
check "bin/keyward is a relative link" test -L "$program" -a "$(readlink "$program" | cut -c1)" != /
library=$(find "$root/usr/lib" -name libkeyward.so)
folder=$(dirname "$library")
check "the library is installed" test -f "$library"
check "the program lies beside it" test -x "$folder/keyward"
check "the help pages lie beside it" test -f "$folder/help/index.html"
check "formtab lies beside it" test -x "$folder/formtab"
check "its test build is not installed" test ! -e "$folder/formtab_testseam"
check "the desktop entry" grep -q '^MimeType=application/x-zorvik-database;application/x-zorvik-backup;$' \
  "$root/usr/share/applications/keyward.desktop"
check "the file types" grep -q '<glob pattern="\*.bzorvik"/>' "$root/usr/share/mime/packages/keyward.xml"
for size in 16 32 48 256; do
  check "the ${size}px icon" test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/keyward.png"
done
if command -v desktop-file-validate >/dev/null; then
  check "the desktop entry is valid" desktop-file-validate "$root/usr/share/applications/keyward.desktop"
fi
if command -v update-mime-database >/dev/null; then
  update-mime-database "$root/usr/share/mime" 2>/dev/null
  check "the types are known by their extensions" \
    grep -q 'application/x-zorvik-database:\*\.zorvik' "$root/usr/share/mime/globs"
fi

# Run it as a user would, in a home of its own, with no display.
home=$root/home
out=$(HOME=$home XDG_CONFIG_HOME=$home/config env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$program" version 2>&1)
rc=$?
check "the installed keyward version runs (exit $rc)" test "$rc" = 0
check "it reads the installed library's version" grep -qE '^library libkeyward.so [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' <<<"$out"
[ "$fail" = 0 ] || echo "$out"

# formtab registers itself for a profile with its installed path.
HOME=$home XDG_CONFIG_HOME=$home/config "$folder/formtab" --register --user-data-dir "$home/profile"
manifest=$home/profile/NativeMessagingHosts/org.keyward.formtab.json
check "formtab --register writes the host manifest" grep -q "\"path\": \"$folder/formtab\"" "$manifest"
HOME=$home XDG_CONFIG_HOME=$home/config "$folder/formtab" --unregister --user-data-dir "$home/profile"
check "formtab --unregister removes it" test ! -e "$manifest"
exit $fail
