#!/usr/bin/env bash
# Builds the language files we ship in lang/ from the files translators edit:
#   tools/lang/Kestrove_2052.utf8.lng -> lang/Kestrove_2052.lng  GBK  (code page 936)
#   tools/lang/Kestrove_1028.utf8.lng -> lang/Kestrove_1028.lng  Big5 (code page 950)
#   lang/Kestrove_1033.lng            -> itself, plain ASCII (edited in place)
# The program reads a language file byte for byte and converts nothing, so each shipped file
# has to be in the ANSI code page its CodePage= line names. Line ends become CR LF because
# these are Windows files. Run from anywhere; the output is the same from run to run, so a
# diff after running it means a text changed.
#
# Needs iconv (libc-bin) and python3. The checks stop the build on: a character the target
# code page lacks, a file that does not decode back to its source, a repeated key, an entry
# outside a section, a wrong [settings], a key missing from a translation, a stray blank
# around a value, a misused % in a value, and a double-byte character whose second byte
# (0x5C) the reader would take as the start of an escape.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
src=$root/tools/lang
out=$root/lang
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Everything is built and checked in $tmp/lang first; lang/ is only touched when all passed.
mkdir -p "$out" "$tmp/lang"

fail() { echo "make_lang: $*" >&2; exit 1; }

# Any line end (LF, CR LF, missing at the end of the file) becomes CR LF.
crlf() { awk '{ sub(/\r$/, ""); printf "%s\r\n", $0 }' "$1"; }

# encode ID ICONV_NAME WINDOWS_NAME: UTF-8 source -> $tmp/lang/Kestrove_ID.lng.
encode() {
  local id=$1 charset=$2 windows=$3
  local source=$src/Kestrove_$id.utf8.lng target=$tmp/lang/Kestrove_$id.lng
  [ -f "$source" ] || fail "missing $source"
  [ "$(head -c 3 "$source" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
    fail "$source starts with a byte order mark; save it as UTF-8 without BOM"
  crlf "$source" >"$tmp/$id.utf8"
  # No //TRANSLIT: a character the code page lacks must stop us, not turn into "?".
  iconv -f UTF-8 -t "$charset" "$tmp/$id.utf8" >"$target" ||
    fail "$source has text that $charset cannot hold (see the iconv message above)"
  # Decode with both the iconv table and Windows' own table: the two differ on a few
  # characters, and the user's Windows reads with the latter.
  for back in "$charset" "$windows"; do
    iconv -f "$back" -t UTF-8 "$target" | cmp -s - "$tmp/$id.utf8" ||
      fail "Kestrove_$id.lng does not decode back to $source with $back"
  done
}

english=$out/Kestrove_1033.lng
[ -f "$english" ] || fail "missing $english"
iconv -f ASCII -t ASCII "$english" >/dev/null || fail "$english must be plain ASCII"
crlf "$english" >"$tmp/lang/Kestrove_1033.lng"

encode 2052 GBK CP936
encode 1028 BIG5 CP950

python3 - "$tmp/lang" <<'EOF'
import re, sys

folder = sys.argv[1]
# id: (encoding, CodePage=, Language=)
files = {
    "1033": ("ascii", "1252", "English"),
    "2052": ("gbk", "936", "简体中文"),
    "1028": ("cp950", "950", "繁體中文"),
}
pattern_keys = {"12002", "12014"}  # filled in by SubstituteText: exactly one %s each
blank_end_keys = {"11997", "11998", "11999", "12014"}  # may end in one blank
english_only_missing = {"102"}  # the English caption is the built-in default
problems = []


def lead_byte(encoding, byte):
    return encoding != "ascii" and byte >= 0x81


def escape_hazards(encoding, value):
    """Offsets where a second byte 0x5C meets n, r, t, 0x01 or a backslash."""
    found, i = [], 0
    while i < len(value):
        if lead_byte(encoding, value[i]) and i + 1 < len(value):
            if value[i + 1] == 0x5C and i + 2 < len(value) and value[i + 2] in b"nrt\\\x01":
                found.append(i)
            i += 2
        else:
            i += 1
    return found


def read(name, encoding):
    """Parses the way the program does; returns {section: {key: raw value}}."""
    data = open(f"{folder}/{name}", "rb").read()
    if re.search(rb"(?<!\r)\n", data) or re.search(rb"\r(?!\n)", data) or not data.endswith(b"\r\n"):
        problems.append(f"{name}: every line must end in CR LF")
    sections, current = {}, None
    for number, line in enumerate(data.split(b"\r\n")[:-1], 1):
        where = f"{name}:{number}"
        stripped = line.lstrip(b" \t")
        if not stripped or stripped[:1] in (b";", b"#"):
            continue
        if stripped.startswith(b"["):
            close = stripped.rfind(b"]")
            if close <= 1:
                problems.append(f"{where}: bad section header")
                continue
            current = sections.setdefault(stripped[1:close].decode(encoding), {})
            continue
        if b"=" not in stripped:
            problems.append(f"{where}: neither comment, header nor key=value (the program ignores it)")
            continue
        if current is None:
            problems.append(f"{where}: entry before any [section]")
            continue
        raw_key, value = stripped.split(b"=", 1)
        key = raw_key.strip(b" \t").decode(encoding)
        if key in current:
            problems.append(f"{where}: key {key} repeated in its section")
        current[key] = value
        if re.search(rb"[\x00-\x08\x0b-\x1f\x7f]", value):
            problems.append(f"{where}: control byte in value")
        if value[:1] in (b" ", b"\t"):
            problems.append(f"{where}: blank right after '='")
        if value.endswith(b"\t") or value.endswith(b"  ") or (value.endswith(b" ") and key not in blank_end_keys):
            problems.append(f"{where}: stray blank at the end of the value")
        for offset in escape_hazards(encoding, value):
            problems.append(f"{where}: character at byte {offset} of the value ends in 0x5C and "
                            "the next byte makes an escape of it; put a blank after it or reword")
        if key in pattern_keys:
            percents = value.replace(b"%%", b"")
            if percents.count(b"%") != 1 or percents.count(b"%s") != 1:
                problems.append(f"{where}: key {key} must have exactly one %s and no other % "
                                "(write a literal percent as %%)")
        elif b"%s" in value or b"%%" in value:
            problems.append(f"{where}: key {key} is shown as written, so %s or %% would appear "
                            "literally")
    return sections


keys = {}
for name_id, (encoding, code_page, language) in files.items():
    name = f"Kestrove_{name_id}.lng"
    sections = read(name, encoding)
    settings, strings = sections.get("settings", {}), sections.get("strings")
    if settings.get("CodePage", b"").decode(encoding) != code_page:
        problems.append(f"{name}: [settings] CodePage must be {code_page}")
    if settings.get("Language", b"").decode(encoding) != language:
        problems.append(f"{name}: [settings] Language must be {language}")
    if strings is None:
        problems.append(f"{name}: no [strings] section")
    keys[name_id] = set(strings or {})

wanted = keys["1033"] | english_only_missing
if keys["1033"] & english_only_missing:
    problems.append("Kestrove_1033.lng: leave out " + ", ".join(sorted(english_only_missing)))
for name_id in ("2052", "1028"):
    for key in sorted(wanted - keys[name_id], key=int):
        problems.append(f"Kestrove_{name_id}.lng: key {key} not translated")
    for key in sorted(keys[name_id] - wanted, key=int):
        problems.append(f"Kestrove_{name_id}.lng: key {key} unknown to the English file")

for problem in problems:
    print("make_lang:", problem, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF
# Only files that changed are rewritten, so their times stay put otherwise.
for id in 1033 2052 1028; do
  cmp -s "$tmp/lang/Kestrove_$id.lng" "$out/Kestrove_$id.lng" ||
    cp "$tmp/lang/Kestrove_$id.lng" "$out/Kestrove_$id.lng"
done
echo "make_lang: lang/Kestrove_1033.lng, lang/Kestrove_2052.lng, lang/Kestrove_1028.lng are up to date"
