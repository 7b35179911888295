#!/usr/bin/env bash
# kestrove-check.exe on a real Wine prefix, seeded the way the demo and the runtime scenarios
# seed it: for a healthy runtime and for each fault, its exit status, its report (the log
# pane's text, byte for byte) and its JSON, read by python3's JSON parser; then the repair,
# the arguments it refuses, and the report in Simplified Chinese from the shipped language
# file; and --token on the token simulator (tools/p11sim) installed where the tool looks for
# the vendor's module: its JSON for a token holding two certificates (one expired), for no
# token, for a module missing, unloadable or refusing C_Initialize, the report's token section
# with a certificate's UTF-8 names in the ANSI code page, and the exit status, which stays the
# runtime's. Under Wine the process is elevated, so the refusal without administrator rights
# is tested natively (tests/native/CheckCommandTest.cpp).
# Every registry value is written in the 32-bit view (reg's /reg:32), the one the runtime and
# the tool use; on a 64-bit prefix that is HKLM\SOFTWARE\WOW6432Node, the system folder is
# SysWOW64 and the runtime lives under "Program Files (x86)", and the 64-bit view is read at
# the end: the repairs must have written nothing there.
#   check-command-scenario.sh <kestrove-check.exe> <certd_tarn.exe> <lang folder> \
#                             <the simulator's tarnp11v211.dll>
# Runs inside a fresh prefix, 32-bit or 64-bit: start it through wine-run.sh --script.
set -uo pipefail
check_exe=$1 daemon=$2 lang=$3 simulator=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scenario-checks.sh"

# The tool as an installation lays it out: lang\ beside it.
install_dir="$WINEPREFIX/drive_c/Kestrove"
mkdir -p "$install_dir/lang"
cp "$check_exe" "$install_dir/kestrove-check.exe"
cp "$lang"/*.lng "$install_dir/lang/"
tool='C:\Kestrove\kestrove-check.exe'

quiet_wine() { wine "$@" </dev/null >/dev/null 2>&1; }
reg32() { quiet_wine reg "$@" /reg:32; }
provider='HKLM\SOFTWARE\Microsoft\Cryptography\Defaults\Provider\Vaultmark NimboNG CSP for Bank of quelmont'
run_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
# Where the tool must look: a 32-bit program names its system folder system32 on either
# Windows (SysWOW64 on disk on a 64-bit one), and its view's "ProgramFilesDir" differs.
system_folder='C:\windows\system32'
if [ "$WINEARCH" = win64 ]; then
  runtime_folder='C:\Program Files (x86)\tarn_corvane'
  system_files="$WINEPREFIX/dosdevices/c:/windows/syswow64"
else
  runtime_folder='C:\Program Files\tarn_corvane'
  system_files="$WINEPREFIX/dosdevices/c:/windows/system32"
fi
daemon_path="$runtime_folder\certd_tarn.exe"

seed() { bash "$root/scripts/demo-runtime.sh" "$@" "$daemon" >/dev/null || fail "seeding $*"; }

# check ARGS...: runs the tool; its output in $work/out and $work/err, its exit status in $got.
check() {
  wine "$tool" "$@" </dev/null >"$work/out" 2>"$work/err"
  got=$?
}

# The report the log pane shows, from the three sections' results.
report() {
  word() { if [ "$1" = 1 ]; then printf 'failed!'; else printf 'successfully!'; fi; }
  printf 'Check files: %s\r\n\r\nCheck CSP: %s\r\n\r\nCheck Certificates Daemon: %s\r\n\r\n' \
    "$(word "$1")" "$(word "$2")" "$(word "$3")"
  if [ "$1$2$3" = 000 ]; then printf 'Check status successfully! Need NOT repair!\r\n'
  else printf 'Check status successfully! Need repair!\r\n'; fi
}

# expect_output WHAT FILE: the tool's standard output must be exactly FILE's bytes.
expect_output() {
  if cmp -s "$work/out" "$2"; then ok "$1"; else
    fail "$1: output differs"; od -c "$work/out" | head -20; fi
}

# expect_json WHAT PYTHON-CONDITION: the output parses as JSON and the condition holds for it
# (the object is j; system_folder, runtime_folder and daemon_path are the expected folders).
expect_json() {
  if ! python3 -m json.tool "$work/out" >/dev/null 2>"$work/json-error"; then
    fail "$1: not JSON: $(cat "$work/json-error")"; cat "$work/out"; return
  fi
  if python3 -c 'import json, sys
j = json.load(open(sys.argv[1], encoding="utf-8"))
system_folder, runtime_folder, daemon_path = sys.argv[3:6]
sys.exit(0 if eval(sys.argv[2]) else 1)' "$work/out" "$2" "$system_folder" "$runtime_folder" \
    "$daemon_path"; then ok "$1"; else
    fail "$1: $2 does not hold for:"; cat "$work/out"; fi
}

expect_status() { if [ "$got" = "$2" ]; then ok "$1"; else fail "$1: exit $got, want $2"; fi; }

# Every fault the check looks for, one at a time on a healthy runtime.
nothing() { :; }
remove_file() { rm -f "$system_files/tarnp11v211.sig"; }
remove_csp_key() { reg32 delete "$provider" /f; }
other_module() { reg32 add "$provider" /v 'Image Path' /d 'C:\x\other.dll' /f; }
empty_image_path() { reg32 add "$provider" /v 'Image Path' /d '' /f; }
wrong_signature() { reg32 add "$provider" /v Signature /t REG_BINARY /d 00 /f; }
quoted_run_value() { reg32 add "$run_key" /v tarn_certd /d "\"$daemon_path\"" /f; }
no_run_value() { reg32 delete "$run_key" /v tarn_certd /f; }
stop_daemon() { quiet_wine taskkill /f /im certd_tarn.exe; }
#   name | what breaks it | files csp daemon (1 = failed) | what the JSON says about it
faults=(
  "healthy|nothing|0 0 0|j['verdict'] == 'healthy' and j['csp'] == {'ok': True, 'reasons': []} and j['daemon']['reasons'] == [] and j['daemon']['running'] is True and (j['systemFolder'], j['runtimeFolder'], j['daemon']['path']) == (system_folder, runtime_folder, daemon_path) and j['files'][12]['path'] == daemon_path"
  "file missing|remove_file|1 0 0|j['verdict'] == 'needs-repair' and [f['name'] for f in j['files'] if not f['found']] == ['tarnp11v211.sig'] and j['files'][3]['folder'] == 'system' and j['files'][3]['path'] == system_folder + '\\\\tarnp11v211.sig'"
  "CSP key absent|remove_csp_key|0 1 0|j['csp'] == {'ok': False, 'reasons': ['key-absent']}"
  "Image Path names another module|other_module|0 1 0|j['csp']['reasons'] == ['image-path-other-module']"
  "Image Path empty|empty_image_path|0 1 0|j['csp']['reasons'] == ['image-path-empty']"
  "wrong Signature|wrong_signature|0 1 0|j['csp']['reasons'] == ['signature-differs']"
  "Run value quoted|quoted_run_value|0 0 1|j['daemon']['reasons'] == ['run-value-differs'] and j['daemon']['running'] is True"
  "Run value absent|no_run_value|0 0 1|j['daemon']['reasons'] == ['run-value-unreadable']"
  "daemon not running|stop_daemon|0 0 1|j['daemon']['reasons'] == ['not-running'] and j['daemon']['running'] is False"
)
for fault in "${faults[@]}"; do
  IFS='|' read -r name breaks sections condition <<<"$fault"
  seed --healthy
  "$breaks"
  read -r files csp daemon_failed <<<"$sections"
  want=$([ "$sections" = "0 0 0" ] && echo 0 || echo 1)
  check
  expect_status "$name: exit status" "$want"
  report "$files" "$csp" "$daemon_failed" >"$work/want"
  expect_output "$name: the log pane's report" "$work/want"
  check --json
  expect_status "$name: exit status with --json" "$want"
  expect_json "$name: JSON" "j['format'] == 1 and len(j['files']) == 13 and j['repair'] is None and ($condition)"
done

# The demo's runtime: a wrong signature and the daemon not running. The repair fixes both,
# starts the daemon, and a check afterwards finds nothing wrong.
seed
check --repair
expect_status "repair: exit status" 0
{ report 0 1 1; printf '\r\nRepair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n'; } \
  >"$work/want"
expect_output "repair: the check's report, then the repair's" "$work/want"
for _ in $(seq 50); do
  wine tasklist </dev/null >"$work/tasks" 2>/dev/null
  grep -q certd_tarn.exe "$work/tasks" && break
  sleep 0.1
done
check
expect_status "after the repair: healthy" 0
seed
check --json --repair
expect_status "repair with --json: exit status" 0
expect_json "repair with --json: the check's findings and the repair's outcome" \
  "j['verdict'] == 'needs-repair' and j['csp']['reasons'] == ['signature-differs'] and j['repair'] == {'csp': 'repaired', 'daemon': 'repaired', 'daemonStart': 'started'}"
seed --healthy
check --repair
expect_status "repair of a healthy runtime does nothing" 0
report 0 0 0 >"$work/want"
expect_output "repair of a healthy runtime: only the check's report" "$work/want"

# Without a readable ProgramFilesDir the check is left only \tarn_corvane on whatever drive is
# current: no folder a script could use, so the JSON names none there (the system folder
# stays).
current_version='HKLM\Software\Microsoft\Windows\CurrentVersion'
program_files=$(wine reg query "$current_version" /v ProgramFilesDir /reg:32 </dev/null 2>/dev/null |
  tr -d '\r' | sed -n 's/^ *ProgramFilesDir *REG_SZ *//p')
seed --healthy
reg32 delete "$current_version" /v ProgramFilesDir /f
check --json
expect_json "ProgramFilesDir absent: no runtime folder or path in the JSON" \
  "j['runtimeFolder'] is None and j['daemon']['path'] is None and all(f['path'] is None for f in j['files'] if f['folder'] == 'runtime') and j['systemFolder'].lower() == 'c:\\\\windows\\\\system32'"
reg32 add "$current_version" /v ProgramFilesDir /d "${program_files:-C:\Program Files}" /f

# Help, version and a wrong argument.
check --help
expect_status "--help" 0
head -n 1 "$work/out" | grep -q '^usage: kestrove-check' || fail "--help prints no usage"
check --version
expect_status "--version" 0
printf 'kestrove-check 1.0\r\n' >"$work/want"
expect_output "--version prints the version" "$work/want"
check --jsno
expect_status "a wrong argument" 64
[ -s "$work/out" ] && fail "a wrong argument still printed a report"
[ "$(tr -d '\r' <"$work/err" | wc -l)" = 1 ] && grep -q -- '--jsno' "$work/err" ||
  fail "a wrong argument: want one line naming it, got: $(cat "$work/err")"

# --token. The simulator is installed over the runtime's placeholder module; the certificates
# are the fixtures (tests/fixtures/certs/make.sh says what each holds), read from C:\certs.
mkdir -p "$WINEPREFIX/drive_c/certs"
cp "$root"/tests/fixtures/certs/{plain,expired,utf8-names}.der "$WINEPREFIX/drive_c/certs/"
simulate() {
  bash "$root/scripts/install-p11sim.sh" --dll "$simulator" "$@" >/dev/null ||
    fail "installing the simulator: $*"
}
initialised=(--state 'label=Nimbo Token' --state so_pin=k3vorne --state user_pin=135790)
# check_token ARGS...: check, noting the time on either side of it, which the days left are
# counted from.
check_token() {
  before=$(date +%s)
  check "$@"
  after=$(date +%s)
}

# expect_token WHAT PYTHON: the output parses as JSON and the Python statements hold (assert)
# for it: the object is j, its "token" member t; days(ISO) are the whole days left until that
# moment as the tool may have counted them while it ran.
expect_token() {
  if python3 - "$work/out" "$2" "$before" "$after" >"$work/token-error" 2>&1 <<'PY'; then
import datetime, json, sys
j = json.load(open(sys.argv[1], encoding="utf-8"))
t = j["token"]
before, after = int(sys.argv[3]), int(sys.argv[4])
def days(iso):
    end = datetime.datetime.fromisoformat(iso.replace("Z", "+00:00")).timestamp()
    return {int((end - after) // 86400), int((end - before) // 86400)}
exec(sys.argv[2])
PY
    ok "$1"
  else
    fail "$1: $(tail -n 3 "$work/token-error")"; cat "$work/out"
  fi
}

# (a) A token holding two certificates, one of them expired, and its PIN one try from locking.
seed --healthy
simulate "${initialised[@]}" --state user_pin_tries_left=1 "$WINEPREFIX" token_serial=0A1B2C3D \
  'certificate=Signing "Alice" \ ü|C:\certs\plain.der' 'certificate=Old|C:\certs\expired.der'
check_token --json --token
expect_status "token: exit status" 0
expect_token "token: the JSON holds what the token holds" '
assert j["verdict"] == "healthy" and list(j)[-1] == "token", list(j)
assert t["module"] == "ok" and t["slots"] == "listed", t
assert len(t["tokens"]) == 1, t["tokens"]
token = dict(t["tokens"][0])
certificates = token.pop("certificates")
assert token == {"slot": 1, "label": "Nimbo Token", "manufacturer": "Kestrove developers",
                 "model": "p11sim", "serial": "0A1B2C3D", "pin": "final-try",
                 "certificatesRead": True}, token
assert len(certificates) == 2, certificates
ca = "Kestrove Test CA"
for got, want, end in zip(certificates, [
        {"label": "Signing \"Alice\" \\ \u00fc", "decoded": True, "subject": "Alice Example",
         "issuer": ca, "serial": "1001", "notBefore": "2024-03-01", "notAfter": "2034-03-01",
         "expired": False},
        {"label": "Old", "decoded": True, "subject": "Expired", "issuer": ca, "serial": "7F",
         "notBefore": "2019-01-01", "notAfter": "2021-06-30", "expired": True}],
        ["2034-03-01T07:59:59Z", "2021-06-30T12:34:56Z"]):
    got = dict(got)
    assert got.pop("daysLeft") in days(end), (got, days(end))
    assert got == want, (got, want)
assert certificates[1]["daysLeft"] < 0
'

# (b) No token in the one slot: the module binds and lists none.
simulate "${initialised[@]}" "$WINEPREFIX" slots=1 tokens=
check_token --json --token
expect_status "no token: exit status" 0
expect_token "no token: the module is ok, no tokens" \
  'assert t == {"module": "ok", "slots": "no-token", "tokens": []}, t'

# (c) A module that cannot be bound: none, one that is not a library (the runtime check still
# finds the file, so the runtime stays healthy), one whose C_Initialize refuses.
module_file="$system_files/tarnp11v211.dll"
simulate "${initialised[@]}" "$WINEPREFIX" initialize_result=0x6
check_token --json --token
expect_status "C_Initialize refused: exit status" 0
expect_token "C_Initialize refused: the JSON says so" \
  'assert t == {"module": "initialize-failed", "slots": None, "tokens": []}, t'
printf '; not a library\r\n' >"$module_file"
check_token --json --token
expect_status "module not a library: exit status, the runtime's" 0
expect_token "module not a library: missing" \
  'assert t == {"module": "missing", "slots": None, "tokens": []}, t'
rm -f "$module_file"
check_token --json --token
expect_status "no module: exit status, the runtime's (a file is missing)" 1
expect_token "no module: missing, and the check misses the file" '
assert t == {"module": "missing", "slots": None, "tokens": []}, t
assert [f["name"] for f in j["files"] if not f["found"]] == ["tarnp11v211.dll"], j["files"]'
check_token --token
report 1 0 0 >"$work/want"
printf '\r\nFailed to load PKCS#11 library, please check your installation!\r\n' >>"$work/want"
expect_output "no module: the report, then 10001" "$work/want"

# The report's token section, once: the catalogue's English and, redirected, the UTF-8 names
# of a certificate in the ANSI code page, '?' for what it cannot hold.
simulate "${initialised[@]}" "$WINEPREFIX" 'certificate=Alice|C:\certs\plain.der' \
  'certificate=Old|C:\certs\expired.der' 'certificate=Zoe|C:\certs\utf8-names.der'
acp=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP </dev/null \
  2>/dev/null | tr -d '\r' | sed -n 's/^ *ACP *REG_SZ *//p')
check_token --token
expect_status "token report: exit status" 0
report 0 0 0 >"$work/want"
if python3 - "$work/out" "$work/want" "$acp" "$before" "$after" <<'PY'; then
import datetime, sys
out = open(sys.argv[1], "rb").read()
runtime, acp, before, after = open(sys.argv[2], "rb").read(), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
end = datetime.datetime(2034, 3, 1, 7, 59, 59, tzinfo=datetime.timezone.utc).timestamp()
def section(days):
    ca = b"; Issued by: Kestrove Test CA; Valid to: "
    left = b"2034-03-01; Days left: %d\r\n" % days
    return (b"Label: Nimbo Token\r\nManufacturer: Kestrove developers\r\nModel: p11sim\r\n"
            b"Serial number: SIM1\r\nPIN: OK\r\nCertificates: 3\r\n"
            b"  Issued to: Alice Example" + ca + left +
            b"  Issued to: Expired" + ca + b"2021-06-30; Expired\r\n"
            b"  Issued to: " + "Zoë Ångström 王小明".encode("cp" + acp, "replace") + ca + left)
wants = [runtime + b"\r\n" + section(int((end - t) // 86400)) for t in (before, after)]
if out not in wants:
    print(wants[0])
    sys.exit(1)
PY
  ok "token report: the runtime's report, then the token's section (ANSI code page $acp)"
else
  fail "token report: output differs"; od -c "$work/out" | tail -20
fi

# The machine-wide language setting picks the Simplified Chinese file: the report comes in
# its GBK bytes, exactly as the log pane would hold them; the JSON stays English.
reg32 add 'HKLM\Software\Vaultmark\TARN' /v LanguageId /d 2052 /f
seed
check
expect_status "in Chinese: exit status" 1
printf '检查文件：成功！\r\n\r\n检查 CSP：失败！\r\n\r\n检查证书守护进程：失败！\r\n\r\n状态检查完成，需要修复！\r\n' |
  iconv -f UTF-8 -t GBK >"$work/want"
expect_output "in Chinese: the report in the language file's GBK bytes" "$work/want"
check --json
expect_json "in Chinese: the JSON stays English" "j['verdict'] == 'needs-repair'"

# The repairs above wrote the 32-bit view only.
if [ "$WINEARCH" = win64 ]; then
  quiet_wine reg query "$provider" /reg:64
  [ $? = 1 ] && ok "64-bit view: no CSP key" || fail "64-bit view: the CSP key is there"
  wine reg query "$run_key" /v tarn_certd /reg:64 </dev/null >"$work/out" 2>/dev/null
  [ $? = 1 ] && ok "64-bit view: no tarn_certd" || fail "64-bit view: $(tr -d '\r' <"$work/out")"
fi

echo "check-command-scenario: $failures failed"
[ $failures = 0 ]
