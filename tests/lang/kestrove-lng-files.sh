#!/usr/bin/env bash
# kestrove-lng itself, the Linux build or the Windows one (under Wine, inside a prefix made by
# wine-run.sh --script): the three shipped language files must come out usable and complete,
# and each file of a table of broken ones must get its exit status and its finding, on its
# line, with its rule.
#   kestrove-lng-files.sh <kestrove-lng or kestrove-lng.exe> <lang folder>
set -uo pipefail
export LC_ALL=C
checker=$(realpath "$1") lang=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# lng DIR FILE...: runs the checker in DIR (relative names work the same on both builds);
# output without CRs in $work/out, exit status in $got.
lng() {
  local dir=$1
  shift
  if [[ $checker == *.exe ]]; then
    (cd "$dir" && wine "$checker" "$@") </dev/null >"$work/raw" 2>&1
  else
    (cd "$dir" && "$checker" "$@") </dev/null >"$work/raw" 2>&1
  fi
  got=$?
  tr -d '\r' <"$work/raw" >"$work/out"
}

# expect WHAT STATUS FRAGMENT...: the last run exited with STATUS and printed every FRAGMENT.
expect() {
  local what=$1 status=$2 bad=0
  shift 2
  [ "$got" = "$status" ] || { echo "FAIL: $what: exit $got, want $status"; bad=1; }
  for fragment in "$@"; do
    grep -qF -- "$fragment" "$work/out" || { echo "FAIL: $what: no '$fragment'"; bad=1; }
  done
  if [ $bad = 0 ]; then echo "ok:   $what"; else
    failures=$((failures + 1)); sed 's/^/      /' "$work/out"; fi
}

cp "$lang"/Kestrove_*.lng "$work/"
lng "$work" Kestrove_1033.lng Kestrove_2052.lng Kestrove_1028.lng
expect "the shipped files" 0 "Kestrove_1033.lng: usable and complete" \
  "Kestrove_2052.lng: usable and complete" "Kestrove_1028.lng: usable and complete"
[ "$(wc -l <"$work/out")" = 3 ] || { echo "FAIL: the shipped files: more than the verdicts"; failures=$((failures + 1)); }

gbk=$lang/Kestrove_2052.lng big5=$lang/Kestrove_1028.lng
end=$(($(wc -l <"$gbk") + 1))                  # the line after the last one
line_of() { grep -n "^$2=" "$1" | cut -d: -f1; }  # line_of FILE KEY
# with KEY VALUE [FILE]: the file with KEY's value replaced (VALUE may hold \xHH escapes).
with() { sed "s/^$1=.*\r\$/$1=$2\r/" "${3:-$gbk}"; }

# case NAME FILE-NAME STATUS FRAGMENT... < bytes: one broken file, alone in its folder.
n=0
case_() {
  local name=$1 file=$2 status=$3
  shift 3
  n=$((n + 1))
  mkdir -p "$work/$n"
  cat >"$work/$n/$file"
  lng "$work/$n" "$file"
  expect "$name" "$status" "$@"
}

# The program rejects these and speaks English: exit 2, the line and the rule.
case_ "a repeated identifier" Kestrove_2052.lng 2 \
    "Kestrove_2052.lng:$end: error: key 1001 repeated in its section" "rejected" < <({ cat "$gbk"; printf '1001=again\r\n'; })
case_ "a stray [" Kestrove_2052.lng 2 "Kestrove_2052.lng:$end: error: bad section header" < <({ cat "$gbk"; printf '[strings\r\n'; })
case_ "an entry before any section" Kestrove_2052.lng 2 \
    "Kestrove_2052.lng:1: error: entry before any [section]" < <({ printf 'Author=me\r\n'; cat "$gbk"; })
# Without the comments, so that the mark sits before "[settings]" and hides the header.
case_ "saved with a byte order mark" Kestrove_2052.lng 2 \
  "Kestrove_2052.lng:1: warning: starts with a UTF-8 byte order mark, which the program reads as the first bytes of line 1, so it does not see the header [settings] there" \
  "Kestrove_2052.lng:2: error: entry before any [section]" \
  < <(printf '\xEF\xBB\xBF'; grep -v -e '^;' -e $'^\r$' "$gbk")
# Saved as UTF-16, as some editors do: one error naming the encoding and the code page to save
# the file in, and no line of noise.
utf16() {
  local name=$1 file=$2 fragment=$3
  shift 3
  case_ "$name" "$file" 2 "$file: error: $fragment" "$file: rejected"
  [ "$(wc -l <"$work/out")" = 2 ] || {
    echo "FAIL: $name: more than the error and the verdict"; failures=$((failures + 1)); }
}
utf16 "saved as UTF-16 LE" Kestrove_2052.lng \
  "the file is UTF-16 LE (it starts with a UTF-16 LE byte order mark), which the program cannot read; save it in code page 936, which its [settings] name" \
  < <(printf '\xFF\xFE'; iconv -f GBK -t UTF-16LE "$gbk")
utf16 "saved as UTF-16 BE without a mark" Kestrove_1028.lng \
  "the file is UTF-16 BE (every other byte of its start is NUL), which the program cannot read; save it in code page 950, which its [settings] name" \
  < <(iconv -f BIG5 -t UTF-16BE "$big5")
case_ "no Language" Kestrove_2052.lng 2 "Kestrove_2052.lng: error: [settings] Language is missing" < <(grep -v '^Language=' "$gbk")
case_ "a header with blanks" Kestrove_2052.lng 2 "Kestrove_2052.lng: error: no [strings] section" < <(sed 's/^\[strings\]/[ strings ]/' "$gbk")
mkdir "$work/empty"
lng "$work/empty" Kestrove_2052.lng
expect "a file that is not there" 2 "Kestrove_2052.lng: error: cannot read the file"

# Usable, with what to fix: exit 1.
case_ "a missing identifier" Kestrove_2052.lng 1 \
    "Kestrove_2052.lng: warning: key 10000 not translated" "usable, 1 warning" < <(grep -v '^10000=' "$gbk")
case_ "an unknown identifier" Kestrove_2052.lng 1 "warning: key 424242 unknown" < <({ cat "$gbk"; printf '424242=x\r\n'; })
case_ "12002 without %s" Kestrove_2052.lng 1 \
    "Kestrove_2052.lng:$(line_of "$gbk" 12002): warning: key 12002 must have exactly one %s" < <(with 12002 'File is missing')
case_ "12014 with two %s" Kestrove_2052.lng 1 \
    "Kestrove_2052.lng:$(line_of "$gbk" 12014): warning: key 12014 must have exactly one %s" < <(with 12014 '%s %s')
case_ "a byte GBK lacks" Kestrove_2052.lng 1 \
    "Kestrove_2052.lng:$(line_of "$gbk" 1001): warning: column 7 (0xFF) is not text in code page 936" < <(with 1001 'E\xFF')
case_ "a GBK lead byte cut off by the line end" Kestrove_2052.lng 1 \
    "Kestrove_2052.lng:$(line_of "$gbk" 1001): warning: column 6 (0xC8) is not text in code page 936" < <(with 1001 '\xC8')
case_ "a Big5 lead byte before a blank" Kestrove_1028.lng 1 \
    "Kestrove_1028.lng:$(line_of "$big5" 1001): warning: column 6 (0xA4) is not text in code page 950" < <(with 1001 '\xA4 x' "$big5")
case_ "a code page nobody knows" Kestrove_2052.lng 1 "warning: code page 12345 is unknown here" < <(sed 's/^CodePage=.*\r$/CodePage=12345\r/' "$gbk")
case_ "saved as UTF-8 with a mark" Kestrove_2052.lng 1 \
  "Kestrove_2052.lng:1: warning: starts with a UTF-8 byte order mark, which the program reads as the first bytes of line 1, so line 1 is no comment to it; the mark says the file is UTF-8, but its [settings] name code page 936: save it in that code page, without the mark" \
  < <(printf '\xEF\xBB\xBF'; iconv -f GBK -t UTF-8 "$gbk")
case_ "a name the program never opens" chinese.lng 1 \
  "chinese.lng: warning: the program opens only files named Kestrove_<language id>.lng" <"$gbk"

lng "$work" --bogus
expect "a wrong argument" 64 "kestrove-lng: unknown option"

echo "kestrove-lng-files: $failures failed"
[ $failures = 0 ]
