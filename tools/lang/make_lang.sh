#!/usr/bin/env bash
# Builds the language files we ship from the files translators edit:
#   tools/lang/Kestrove_2052.utf8.lng -> Kestrove_2052.lng  GBK  (code page 936)
#   tools/lang/Kestrove_1028.utf8.lng -> Kestrove_1028.lng  Big5 (code page 950)
#   lang/Kestrove_1033.lng            -> Kestrove_1033.lng  plain ASCII (edited in place)
#
#   make_lang.sh [OUTPUT_FOLDER]
#
# They go to lang/, or to OUTPUT_FOLDER, in which case lang/ is not touched (the test command
# builds them elsewhere and compares). The program reads a language file byte for byte and
# converts nothing, so each shipped file has to be in the ANSI code page its CodePage= line
# names. Line ends become CR LF because these are Windows files. Run from anywhere; the output
# is the same from run to run, so a diff after running it means a text changed.
#
# Needs iconv (libc-bin) and the native tree's check_language_file, which it builds. Here the
# build stops on a character the target code page lacks and on a file that does not decode
# back to its source (with iconv's table and Windows' own). check_language_file then reads
# each file with the program's own reader (tools/lang/LanguageFileChecks.h) and stops it on: a
# line end other than CR LF, a file the program rejects (a repeated key, an entry outside a
# section, a broken header), a line it would silently skip, a wrong [settings], a stray blank
# around a value, a control byte, a misused % in a value, a double-byte character whose
# second byte (0x5C) the reader would take as the start of an escape, and a translation whose
# keys differ from the English file's.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
src=$root/tools/lang
english=$root/lang/Kestrove_1033.lng
out=${1:-$root/lang}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Everything is built and checked in $tmp/lang first; the output folder is only touched when
# all passed.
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

[ -f "$english" ] || fail "missing $english"
iconv -f ASCII -t ASCII "$english" >/dev/null || fail "$english must be plain ASCII"
crlf "$english" >"$tmp/lang/Kestrove_1033.lng"

encode 2052 GBK CP936
encode 1028 BIG5 CP950

# Every file through the program's own reader, from inside the folder so that the messages
# name the files as they ship.
bash "$root/scripts/install-deps.sh" >&2 || fail "could not install what the checks need"
build_log=$tmp/build.log
bash "$root/scripts/build.sh" native check_language_file >"$build_log" 2>&1 ||
  { cat "$build_log" >&2; fail "could not build check_language_file"; }
check=$root/build/native/check_language_file
# check ID CODE_PAGE LANGUAGE [--translates Kestrove_1033.lng]; LANGUAGE is UTF-8 here and is
# compared in the file's own code page.
checked=0
check() {
  local id=$1 code_page=$2 language charset
  case $code_page in 1252) charset=ASCII ;; 936) charset=GBK ;; 950) charset=CP950 ;; esac
  language=$(printf '%s' "$3" | iconv -f UTF-8 -t "$charset")
  shift 3
  # The messages quote the language name in the file's code page; they are shown in UTF-8.
  if ! (cd "$tmp/lang" && "$check" --code-page "$code_page" --language "$language" "$@" \
    "Kestrove_$id.lng") | iconv -f "$charset" -t UTF-8 | sed 's/^/make_lang: /' >&2; then
    checked=1
  fi
}
check 1033 1252 English
check 2052 936 简体中文 --translates Kestrove_1033.lng
check 1028 950 繁體中文 --translates Kestrove_1033.lng
[ $checked = 0 ] || exit 1

# Only files that changed are rewritten, so their times stay put otherwise.
for id in 1033 2052 1028; do
  cmp -s "$tmp/lang/Kestrove_$id.lng" "$out/Kestrove_$id.lng" ||
    cp "$tmp/lang/Kestrove_$id.lng" "$out/Kestrove_$id.lng"
done
echo "make_lang: Kestrove_1033.lng, Kestrove_2052.lng, Kestrove_1028.lng in $out are up to date"
