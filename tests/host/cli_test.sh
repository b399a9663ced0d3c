#!/usr/bin/env bash
# The host program's command line, run in a home of its own.
set -uo pipefail
keyward=$1
fixtures=${2:-}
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

expect "main job makes the default database" 0 "created $home/Documents/Passwords.zorvik" --
expect "main job lists commands" 0 'keyward info FILE' --
# The main window needs a display; offscreen and minimal platforms draw none.
QT_QPA_PLATFORM=offscreen expect "offscreen main job keeps the summary" 0 'keyward info FILE' --
QT_QPA_PLATFORM=minimal expect "minimal main job keeps the summary" 0 'keyward info FILE' --
expect "help of open" 0 '^Usage: keyward open \[options\] FILE \[USERID\]$' -- open --help
expect "open needs a display" 1 'open needs a display' -- open "$home/Documents/Passwords.zorvik"
QT_QPA_PLATFORM=offscreen expect "open offscreen needs a display" 1 'open needs a display' -- open x.zorvik
expect "version" 0 '^keyward [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' -- version
expect "settings folder" 0 "^$home/config/\$" -- folder 28
expect "documents folder" 0 '/$' -- folder 5
expect "unknown folder" 1 '^$' -- folder 77
expect "bad folder id" 2 'usage: keyward' -- folder 2x
expect "missing folder id" 2 'usage: keyward' -- folder
expect "unknown command" 2 'unknown command frob' -- frob
# The command line: help, and what the parser refuses.
expect "help lists the commands" 0 '^  keyward fill FILE ID PAGE.html --url URL \[options\]$' -- --help
expect "help of a command" 0 '^  -o <OUT.html> +Where the filled page goes' -- fill --help
expect "help shows required options" 0 '^  --url <URL> +The address the page was loaded from. \(required\)$' -- fill --help
for command in version folder new info logon useradd edit capture forms fill save webforms fields totp files put-file get-file passwd open report; do
  expect "help of $command" 0 "^Usage: keyward $command \\[options\\]" -- "$command" --help
done
expect "short help option" 0 '^Usage: keyward logon \[options\] FILE$' -- logon -h
expect "version option" 0 '^keyward [0-9.]+$' -- --version
expect "unknown program option" 2 "Unknown option 'frob'" -- --frob
expect "unknown option" 2 "^keyward: logon: Unknown option 'frob'" -- logon x.zorvik --frob
expect "usage of the command" 2 '^usage: keyward logon FILE \[options\]$' -- logon x.zorvik --frob
expect "option without its value" 2 "Missing value after '--user'" -- logon x.zorvik --user
expect "missing argument" 2 'fill: PAGE.html is missing' -- fill x.zorvik 1
expect "missing required option" 2 'fill: --url is required' -- fill x.zorvik 1 page.html
expect "one argument too many" 2 'info: unexpected argument y' -- info x.zorvik y
expect "bad number" 2 'bad object id: one' -- fill x.zorvik one page.html --url https://x.example/
expect "no password on the command line" 2 "Unknown option 'password'" -- logon x.zorvik --user 1 --password secret

# The password generator: no display runs no dialog; --print needs none.
expect "help of generate" 0 '^Usage: keyward generate \[options\] \[N\]$' -- generate --help
expect "generate without a display" 1 'no password chosen' -- generate
[ -z "$("$keyward" generate 2>/dev/null)" ] || { echo "FAIL generate printed without a password"; fail=1; }
expect "generate --print, default settings" 0 '^[A-Za-z0-9]{10}$' -- generate --print
gen_lines=$("$keyward" generate --print 5)
[ "$(grep -cE '^[A-Za-z0-9]{10}$' <<<"$gen_lines")" = 5 ] || { echo "FAIL generate --print 5: $gen_lines"; fail=1; }
[ "$(sort -u <<<"$gen_lines" | wc -l)" = 5 ] || { echo "FAIL generate --print 5 repeated a password"; fail=1; }
expect "generate --print 0" 2 'N must be 1 to 1000' -- generate --print 0
expect "generate --print 1001" 2 'N must be 1 to 1000' -- generate --print 1001
expect "generate --print x" 2 'bad count: x' -- generate --print x
expect "generate N without --print" 2 'N goes with --print' -- generate 3
gen_ini="$home/genconfig/Zorvik Software/Password Manager/Keyward.ini"
mkdir -p "$(dirname "$gen_ini")"
printf '[PwdGen]\nm_strLength=4\nm_bLowerCase=0\nm_bUpperCase=0\nm_bNumber=1\nm_bSpecial=0\n' >"$gen_ini"
XDG_CONFIG_HOME=$home/genconfig expect "generate --print, stored settings" 0 '^[0-9]{4}$' -- generate --print
printf '[PwdGen]\nm_strLength=-5\nm_bLowerCase=x\n' >"$gen_ini"
XDG_CONFIG_HOME=$home/genconfig expect "generate --print, bad settings" 0 '^[A-Za-z0-9]{10}$' -- generate --print
printf '[PwdGen]\nm_strLength=8\nm_bLowerCase=0\nm_bUpperCase=0\nm_bNumber=0\n' >"$gen_ini"
XDG_CONFIG_HOME=$home/genconfig expect "generate --print, no class" 1 'make no password' -- generate --print
# The options sheet: a dialog, so only what happens before it shows.
expect "help of options" 0 '^Usage: keyward options \[options\]$' -- options --help
expect "options needs a display" 1 'options needs a display' -- options
expect "options --backup needs a display" 1 'options needs a display' -- options --backup
expect "options --backup takes no database" 2 'options: --backup takes no --file' -- options --backup --file x.zorvik
expect "options --user needs a database" 2 'options: --user and --password-stdin need --file' -- options --user 1

# Databases.
expect "new adds the extension" 0 "created $home/a.zorvik" -- new "$home/a"
expect "new refuses an existing file" 1 'already exists' -- new "$home/a.zorvik"
expect "new --force overwrites" 0 'created' -- new "$home/a.zorvik" --force
expect "new keeps a given extension" 0 "created $home/b.db" -- new "$home/b.db"
expect "new into a missing folder" 1 'cannot write' -- new "$home/no/such/dir/c"
expect "new without a name" 2 'usage' -- new
expect "info reads the version" 0 'schema version: 17' -- info "$home/a.zorvik"
expect "info counts folders" 0 'folders: 7' -- info "$home/a.zorvik"
expect "info hides nothing but secrets" 0 'ciphername' -- info "$home/a.zorvik"
expect "info of a missing file" 1 'no such file' -- info "$home/none.zorvik"
echo "not a database at all, just some text of a reasonable length" > "$home/text.zorvik"
expect "info of a text file" 1 'file is not a database' -- info "$home/text.zorvik"
expect "main job reuses it" 0 'schema version: 17' --
# Users and log-on (no display: a log-on that needs the dialog fails).
db="$home/users.zorvik"
"$keyward" new "$db" >/dev/null
expect "logon without a password" 0 'logged on as user 1' -- logon "$db"
expect "useradd from stdin" 0 'added user 2' -- useradd "$db" Bob --password-stdin <<<"bob pw"
expect "useradd refuses a taken name" 1 'already a user named Bob' -- useradd "$db" Bob --user 1 --password-stdin <<<$'\nx'
expect "logon as the new user" 0 'logged on as user 2' -- logon "$db" --user 2 --password-stdin <<<"bob pw"
expect "logon with a wrong password" 1 'log-on failed' -- logon "$db" --user 2 --password-stdin <<<"nope"
expect "logon never prints the key" 0 '^logged on as user 2$' -- logon "$db" --user 2 --password-stdin <<<"bob pw"
# A new database has a key of its own: each user's password change re-wraps
# only their copy of it.
expect "passwd of one user of several" 0 'password of user 1 changed' -- passwd "$db" --password-stdin <<<$'\nadmin pw'
expect "the other user still logs on" 0 'logged on as user 2' -- logon "$db" --user 2 --password-stdin <<<"bob pw"
expect "the new password logs on" 0 'logged on as user 1' -- logon "$db" --user 1 --password-stdin <<<"admin pw"
# The old encryption, byte for byte the empty database.
old="$home/old.zorvik"
expect "new with the old encryption" 0 'created' -- new "$old" --auth-version 1
expect "new with an unknown version" 2 'auth-version is 1 or 3' -- new "$home/v2" --auth-version 2
expect "useradd on the old encryption" 0 'added user 2' -- useradd "$old" Bob --password-stdin <<<"bob pw"
expect "passwd refuses mixed keys" 1 'different passwords' -- passwd "$old" --password-stdin <<<$'\nnew'
expect "upgrade needs every user's password" 1 'not right' -- upgrade-encryption "$old" --password-stdin <<<$'\nwrong'
expect "upgrade refuses users of different keys" 1 'different keys' -- upgrade-encryption "$old" --password-stdin <<<$'\nbob pw'
expect "info after a refused upgrade" 0 'autversion +1' -- info "$old"
old="$home/old2.zorvik"
"$keyward" new "$old" --auth-version 1 >/dev/null
"$keyward" useradd "$old" Carol --password-stdin <<<"" >/dev/null
expect "upgrade to version 3" 0 'now uses encryption version 3' -- upgrade-encryption "$old" --password-stdin <<<$'\n'
expect "info after the upgrade" 0 'autversion +3' -- info "$old"
expect "a user logs on after the upgrade" 0 'logged on as user 2' -- logon "$old" --user 2 --password-stdin <<<""
expect "upgrade twice" 0 'already uses the newest' -- upgrade-encryption "$old" --password-stdin </dev/null
expect "passwd without a terminal" 1 'no terminal' -- passwd "$db" </dev/null
single="$home/single.zorvik"
"$keyward" new "$single" >/dev/null
expect "passwd of the only user" 0 'password of user 1 changed' -- passwd "$single" --password-stdin <<<$'\nsecret'
expect "logon then needs the password" 1 'log-on failed' -- logon "$single"
expect "logon with it" 0 'logged on as user 1' -- logon "$single" --user 1 --password-stdin <<<"secret"
expect "passwd with a wrong current one" 1 'current password is not right' -- passwd "$single" --password-stdin <<<$'bad\nother'
expect "logon with an unknown option" 2 'usage' -- logon "$single" --frob
# Web forms: capture a login page, find it, fill a blank copy.
web="$home/web.zorvik"
"$keyward" new "$web" >/dev/null
expect "capture a page" 0 '^saved web form 1$' -- capture "$web" "$fixtures/login_filled.html" --url https://www.bank.example/login --name "Example Bank"
expect "forms of the site" 0 $'^1\tExample Bank$' -- forms "$web" https://bank.example/other
expect "forms of another site" 0 '^$' -- forms "$web" https://mybank.example/
expect "forms, all" 0 'Example Bank' -- forms "$web" ""
# An object's fields: a captured password shows masked unless revealed.
expect "fields of the web form" 0 $'^user\talice@example.com$' -- fields "$web" 1
expect "fields mask a password" 0 $'^pass\t\\*{8}$' -- fields "$web" 1
expect "totp without a secret" 1 'Object 1 has no one-time code secret' -- totp "$web" 1
# A one-time code secret comes from standard input and is checked first.
out=$(printf 'otpauth://totp/Bank:alice?secret=0189\n' | "$keyward" totp "$web" 1 --set-stdin 2>&1) &&
  { echo "FAIL totp stored a bad secret: $out"; fail=1; }
grep -q 'cannot be used' <<<"$out" || { echo "FAIL totp did not say why: $out"; fail=1; }
expect "nothing stored for a bad secret" 1 'no one-time code secret' -- totp "$web" 1
printf 'otpauth://totp/Bank:alice?secret=GEZDGNBVGY3TQOJQ\n' | "$keyward" totp "$web" 1 --set-stdin ||
  { echo "FAIL totp --set-stdin"; fail=1; }
expect "totp prints the code" 0 $'^[0-9]{6}\t[0-9]{1,2}$' -- totp "$web" 1
expect "fields mask the secret" 0 $'^One-time code\t\\*{8}$' -- fields "$web" 1
out=$("$keyward" fields "$web" 1 2>&1)
grep -q 'w0rd' <<<"$out" && { echo "FAIL fields printed a password without --reveal"; fail=1; }
expect "fields reveal a password" 0 $'^pass\tp&ss "w0rd" <42>$' -- fields "$web" 1 --reveal
expect "fields of a missing object" 1 'no object 99' -- fields "$web" 99
expect "fields need a number" 2 'bad object id: x' -- fields "$web" x
expect "fill and submit" 0 'forms submitted: 0' -- fill "$web" 1 "$fixtures/login.html" --url https://login.bank.example/ --submit -o "$home/out.html"
grep -q 'alice@example.com' "$home/out.html" || { echo "FAIL filled page lacks the captured value"; fail=1; }
[ "$(stat -c %a "$home/out.html")" = 600 ] || { echo "FAIL filled page readable by others"; fail=1; }
expect "fill needs the page's address" 2 'usage' -- fill "$web" 1 "$fixtures/login.html" -o "$home/other.html"
expect "fill refuses another site" 1 'evil.example, but the web form was saved for www.bank.example' -- fill "$web" 1 "$fixtures/login.html" --url https://evil.example/phish --submit -o "$home/other.html"
[ -e "$home/other.html" ] && { echo "FAIL a page of another site was written"; fail=1; }
expect "fill another site when told" 0 'forms submitted: none' -- fill "$web" 1 "$fixtures/login.html" --url https://evil.example/ --any-site -o "$home/other.html"
# A login without a form: captured, filled, submitted by its own button.
printf '%s' '<div><input name=user value=bob><input type=password name=pass value=pw1><button>Log in</button></div>' >"$home/formless_filled.html"
printf '%s' '<div><input name=user><input type=password name=pass><button>Log in</button></div>' >"$home/formless.html"
expect "capture fields outside any form" 0 '^saved web form 2$' -- capture "$web" "$home/formless_filled.html" --url https://app.example/ --name "Formless"
expect "fill them and press the page's button" 0 'forms submitted: button 2' -- fill "$web" 2 "$home/formless.html" --url https://app.example/ --submit -o "$home/formless_out.html"
grep -q 'value="pw1"' "$home/formless_out.html" || { echo "FAIL formless page lacks the captured password"; fail=1; }
expect "capture into it again" 0 'captured into web form 1' -- capture "$web" "$fixtures/login.html" --id 1 --url https://www.bank.example/signin
expect "capture needs a name or an id" 2 'usage' -- capture "$web" "$fixtures/login.html" --url https://x.example/
expect "capture of a missing page" 1 'Cannot read the page' -- capture "$web" "$home/none.html" --url https://x.example/ --name X
expect "save without a display" 1 'no new web form saved' -- save "$web" "$fixtures/login.html" --url https://www.bank.example/login
expect "webforms without a display" 0 'operation -1, object -1' -- webforms "$web"

# Files stored inside the database, for the web form object 1.
head -c 300000 /dev/urandom >"$home/blob.bin"
expect "put-file prints the file id" 0 '^1$' -- put-file "$web" 1 "$home/blob.bin"
expect "files lists it" 0 $'^1\tblob.bin\t293.0 Kb\t[0-9]' -- files "$web" 1
mkdir "$home/got"
expect "get-file writes it" 0 "^wrote $home/got/blob.bin$" -- get-file "$web" 1 "$home/got"
cmp -s "$home/blob.bin" "$home/got/blob.bin" || { echo "FAIL the file came back changed"; fail=1; }
echo "kept" >"$home/got/blob.bin"
expect "get-file refuses to replace" 1 'blob.bin exists \(--force replaces it\)' -- get-file "$web" 1 "$home/got"
[ "$(cat "$home/got/blob.bin")" = kept ] || { echo "FAIL get-file replaced without --force"; fail=1; }
expect "get-file --force replaces" 0 'wrote' -- get-file "$web" 1 "$home/got" --force
cmp -s "$home/blob.bin" "$home/got/blob.bin" || { echo "FAIL the replaced file differs"; fail=1; }
[ "$(ls -A "$home/got")" = blob.bin ] || { echo "FAIL get-file left other files: $(ls -A "$home/got")"; fail=1; }
expect "put-file of a missing file" 1 "The file \"$home/none.bin\" cannot be read: No such file or directory" -- put-file "$web" 1 "$home/none.bin"
expect "put-file without a path" 2 'put-file: PATH is missing' -- put-file "$web" 1
expect "put-file to a missing object" 1 'There is no object 99' -- put-file "$web" 99 "$home/blob.bin"
expect "get-file of a missing file id" 1 'no longer in the database' -- get-file "$web" 7 "$home/got"
expect "files lists only the stored one" 0 $'^1\tblob.bin' -- files "$web" 1
[ "$("$keyward" files "$web" 1 | wc -l)" = 1 ] || { echo "FAIL failed puts left rows"; fail=1; }
[ "$(stat -c %a "$home/Documents/Passwords.zorvik")" = 600 ] || { echo "FAIL default database not private"; fail=1; }
# Versions read back from the files' own version notes, equal to the build's.
program_version=$("$keyward" --version | sed -n 's/^keyward //p')
expect "version of the library file" 0 "^library libkeyward.so ${program_version//./\\.}\$" -- version
expect "version of the program file" 0 "^program keyward ${program_version//./\\.}\$" -- version
if command -v readelf >/dev/null; then
  readelf -n "$(dirname "$keyward")/libkeyward.so" | grep -q 'Keyward' \
    || { echo "FAIL readelf shows no version note in the library"; fail=1; }
fi
# The database properties dialog (no display: it answers Cancel).
expect "help of properties" 0 '^Usage: keyward properties \[options\] FILE$' -- properties --help
expect "properties needs a file" 2 'properties: FILE is missing' -- properties
expect "properties without a display" 0 '^Cancel$' -- properties "$single" --user 1 --password-stdin <<<"secret"
expect "properties read-only" 0 '^Cancel$' -- properties "$single" --read-only --user 1 --password-stdin <<<"secret"
expect "properties of a missing file" 1 'log-on failed' -- properties "$home/none.zorvik"
# Backups: a copy into the backup folder of the settings, and a restore.
backups="$home/Documents/Zorvik Password Manager BackUp"
expect "help of backup" 0 '^Usage: keyward backup \[options\] FILE$' -- backup --help
expect "help of restore" 0 '^Usage: keyward restore \[options\] BACKUP NEWFILE$' -- restore --help
expect "backup prints the copy" 0 "^$backups/single.zorvik [0-9a-f]{8}/single [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}( \([0-9]+\))?\.bzorvik\$" -- backup "$single"
copy=$("$keyward" backup "$single")
[ "$(stat -c %a "$copy")" = 600 ] || { echo "FAIL backup copy readable by others"; fail=1; }
expect "backup of a missing file" 1 'was not backed up: there is no such file' -- backup "$home/none.zorvik"
expect "backup without a file" 2 'backup: FILE is missing' -- backup
off_ini="$home/offconfig/Zorvik Software/Password Manager/Keyward.ini"
mkdir -p "$(dirname "$off_ini")"
printf '[BackUp]\nbackup=0\n' >"$off_ini"
XDG_CONFIG_HOME=$home/offconfig expect "backup when backups are off" 1 'no copy made: backups are off' -- backup "$single"
expect "restore to a new file" 0 "^restored $home/restored.zorvik\$" -- restore "$copy" "$home/restored.zorvik"
expect "the restored database logs on" 0 'logged on as user 1' -- logon "$home/restored.zorvik" --user 1 --password-stdin <<<"secret"
expect "restore never replaces a file" 1 'already exists; a backup is restored to a new file only' -- restore "$copy" "$single"
expect "restore of a file that is no database" 1 'was not restored: file is not a database' -- restore "$home/text.zorvik" "$home/from_text.zorvik"
[ -e "$home/from_text.zorvik" ] && { echo "FAIL a failed restore left a file"; fail=1; }
# Import of another program's export; the report on stdout, the warning on stderr.
imp="$home/import.zorvik"
"$keyward" new "$imp" >/dev/null
printf 'name,url,username,password,note\nMail,https://mail.example/,ann,"pa,ss",\nMail,https://mail.example/,ann,"pa,ss",\n,,,,\n' >"$home/logins.csv"
expect "import counts what it made" 0 '^imported 1$' -- import "$imp" "$home/logins.csv" --folder Imported
expect "import lists a bad line" 0 '^line 4: no user name, password or address$' -- import "$imp" "$home/logins.csv"
expect "import again finds duplicates" 0 '^duplicates 2$' -- import "$imp" "$home/logins.csv" --format chromium
expect "import never prints a password" 0 '^format chromium$' -- import "$imp" "$home/logins.csv"
"$keyward" import "$imp" "$home/logins.csv" 2>&1 | grep -q 'pa,ss' && { echo "FAIL import printed a password"; fail=1; }
expect "import asks to wipe the export" 0 'holds every password in the clear' -- import "$imp" "$home/logins.csv"
printf 'just some text\n' >"$home/notes.txt"
expect "import of an unknown file" 1 'no known export' -- import "$imp" "$home/notes.txt"
expect "import of a format of no name" 1 'no export format "other"' -- import "$imp" "$home/logins.csv" --format other
expect "export needs --format csv" 2 'the only --format is csv' -- export "$imp" "$home/out.csv" --format xml
expect "export warns and counts" 0 '^exported 1$' -- export "$imp" "$home/out.csv" --format csv
[ "$(stat -c %a "$home/out.csv")" = 600 ] || { echo "FAIL export readable by others"; fail=1; }
expect "export never replaces a file" 1 'never replaced' -- export "$imp" "$home/out.csv" --format csv
again="$home/again.zorvik"
"$keyward" new "$again" >/dev/null
expect "the export imports into a fresh database" 0 '^imported 1$' -- import "$again" "$home/out.csv"
expect "wipe deletes the plain export" 0 "^wiped $home/out.csv\$" -- wipe "$home/out.csv"
[ -e "$home/out.csv" ] && { echo "FAIL wipe left the export"; fail=1; }
expect "wipe of a missing file" 1 'out.csv' -- wipe "$home/out.csv"
# The password report: each class's count with its objects' names, never a password.
rep="$home/report.zorvik"
"$keyward" new "$rep" >/dev/null
printf 'name,url,username,password,note\nMail,https://mail.example/,ann,abc,\nShop,https://shop.example/,bob,abc,\nBank,https://bank.example/,eve,Xk4#pQ9zLm2@Rt,\n' >"$home/report.csv"
"$keyward" import "$rep" "$home/report.csv" >/dev/null 2>&1
out=$("$keyward" report "$rep" 2>&1); rc=$?
want=$'checked 3\nweak 2\n  Mail\n  Shop\nreused 2\n  Mail\n  Shop\nold 0\nexpired 0\nexpiring 0'
[ "$rc" = 0 ] && [ "$out" = "$want" ] && echo "ok   report lists each class and its objects" ||
  { echo "FAIL report: exit $rc, output: $out"; fail=1; }
grep -qE 'abc|Xk4' <<<"$out" && { echo "FAIL report printed a password"; fail=1; }
"$keyward" new "$home/empty.zorvik" >/dev/null
expect "report of a database without passwords" 0 '^checked 0$' -- report "$home/empty.zorvik"
expect "report with a wrong password" 1 'log-on failed' -- report "$db" --user 2 --password-stdin <<<"nope"
expect "report of a missing file" 1 'unable to open database file' -- report "$home/none.zorvik"
expect "report without a file" 2 'report: FILE is missing' -- report
exit $fail
