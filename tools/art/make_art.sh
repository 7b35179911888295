#!/usr/bin/env bash
# Regenerates Kestrove's artwork: res/header.bmp (main window header), res/app.ico
# (16 + 32 px application icon) and res/warning.ico (16 + 32 + 48 px, the confirmation's
# warning before a token is wiped). Run from anywhere; the output is
# byte-identical from run to run, so a diff after running it means the art changed.
#
# Needs Debian packages: imagemagick (we call /usr/bin/convert by full path, because
# another "convert" may come first on PATH) and fonts-dejavu-core (DejaVuSans.ttf,
# DejaVuSans-Bold.ttf; we name the files, not families, so fontconfig can't substitute).
set -euo pipefail

IM=/usr/bin/convert
FONTS=/usr/share/fonts/truetype/dejavu
BOLD=$FONTS/DejaVuSans-Bold.ttf
REGULAR=$FONTS/DejaVuSans.ttf
for f in "$IM" "$BOLD" "$REGULAR"; do
  [ -e "$f" ] || { echo "make_art: missing $f (apt-get install imagemagick fonts-dejavu-core)" >&2; exit 1; }
done

RES=$(cd "$(dirname "$0")/../.." && pwd)/res
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$RES"

# One palette for both pictures, so the icon and the header read as one product.
CONNECTOR='#dfe6ee'   # the token's metal plug
SLOTS='#27476b'       # the two holes in the plug
KEYHOLE='#14508f'     # keyhole cut into the token body

# Everything is drawn on a 256 px canvas and box-scaled down (-scale averages whole
# blocks). Edges placed on multiples of 256/size stay pixel-sharp; curves get
# anti-aliased. That keeps the 16 px icon crisp instead of resampled mush.

# The token glyph, as used in the header and the 32 px icon: plug, body, keyhole.
TOKEN32=(
  -fill "$CONNECTOR" -draw 'roundrectangle 96,24 159,87 8,8'
  -fill "$SLOTS"     -draw 'rectangle 104,40 119,55' -draw 'rectangle 136,40 151,55'
  -fill white        -draw 'roundrectangle 72,80 183,231 24,24'
  -fill "$KEYHOLE"   -draw 'circle 128,140 128,160' -draw 'polygon 120,150 135,150 139,199 116,199'
)
# At 16 px there is no room for curves, so the same token is laid out on the
# 16 px grid (16 canvas px per icon px): a square plug, and a keyhole made of a
# 4-wide head with soft corners over a 2-wide stem.
TOKEN16=(
  -fill "$CONNECTOR" -draw 'rectangle 80,16 175,63'
  -fill "$SLOTS"     -draw 'rectangle 96,32 111,47' -draw 'rectangle 144,32 159,47'
  -fill white        -draw 'roundrectangle 64,64 191,239 20,20'
  -fill "$KEYHOLE"   -draw 'roundrectangle 96,96 159,143 22,22' -draw 'rectangle 112,136 143,191'
)

# icon SIZE RIM_WIDTH TOKEN_DRAW_ARGS...: a blue rounded square (lighter at the
# top) with a thin dark rim so it holds its edge on white, then the token on it.
icon() {
  local size=$1 bw=$2 inset=$(( $2 / 2 )) far=$(( 255 - $2 / 2 ))
  shift 2
  "$IM" -size 256x256 gradient:'#3585d6'-'#0c3a78' \
    \( -size 256x256 xc:black -fill white -draw 'roundrectangle 0,0 255,255 48,48' \) \
    -alpha off -compose copy_opacity -composite -compose over \
    -fill none -stroke '#08285acc' -strokewidth "$bw" \
    -draw "roundrectangle $inset,$inset $far,$far 48,48" -stroke none \
    "$@" -scale "${size}x${size}" "$TMP/icon$size.png"
}
icon 32 8 "${TOKEN32[@]}"     # rim 8 canvas px = 1 icon px
icon 16 16 "${TOKEN16[@]}"    # rim 16 canvas px = 1 icon px
# Both sizes are under 256 px, so ImageMagick stores them as 32-bit BMP entries
# with alpha plus an AND mask (not PNG): windres takes them, and pre-XP Windows
# still has the mask to fall back on.
"$IM" "$TMP/icon16.png" "$TMP/icon32.png" "$RES/app.ico"

# The warning: an amber triangle with a dark rim and an exclamation mark, the sign people
# know from road works. 32 and 48 px are drawn freely and box-scaled; 16 px is laid out on
# its grid (16 canvas px per icon px) so the mark stays two pixels wide and sharp.
AMBER='#f6b419'
AMBER_RIM='#8a5a00'
MARK='#2b1d00'
warning() {
  local size=$1
  shift
  "$IM" -size 256x256 xc:none \
    -fill "$AMBER" -stroke "$AMBER_RIM" -strokewidth "$(( 256 / size ))" \
    -draw 'polygon 128,14 246,236 10,236' -stroke none \
    "$@" -scale "${size}x${size}" "$TMP/warning$size.png"
}
# The triangle's rim is stroked round its joins by the draw above; the mark comes next.
WARNING_MARK=(
  -fill "$MARK" -draw 'roundrectangle 114,78 141,172 12,12' -draw 'circle 128,202 128,218'
)
WARNING_MARK16=(
  -fill "$MARK" -draw 'rectangle 112,80 143,159' -draw 'rectangle 112,176 143,207'
)
warning 48 "${WARNING_MARK[@]}"
warning 32 "${WARNING_MARK[@]}"
warning 16 "${WARNING_MARK16[@]}"
"$IM" "$TMP/warning16.png" "$TMP/warning32.png" "$TMP/warning48.png" "$RES/warning.ico"

# The header glyph is the 32 px token alone, in white on a frosted plate.
"$IM" -size 256x256 xc:none "${TOKEN32[@]}" -trim +repage "$TMP/token.png"

# Header, 323x102: the size the main dialog's header picture expects.
# Deep blue to teal, left to right: gradient: runs top to bottom, so draw it
# on its side and rotate. Two faint circles top right give depth without clutter.
# -annotate offsets are text baselines (no -gravity in effect).
"$IM" -size 102x323 gradient:'#0a2d5c'-'#127b86' -rotate -90 \
  -fill '#ffffff0d' -draw 'circle 330,-20 330,110' \
  -fill '#ffffff0a' -draw 'circle 330,-20 330,70' \
  -fill '#ffffff1f' -stroke '#ffffff40' -draw 'roundrectangle 15,18 80,83 12,12' -stroke none \
  \( "$TMP/token.png" -resize x52 \) -geometry +34+25 -composite \
  -fill white -font "$BOLD" -pointsize 31 -annotate +95+53 'Kestrove' \
  -fill '#bfe2ea' -font "$REGULAR" -pointsize 11 -annotate +97+73 'USBKey runtime check & token tools' \
  -fill '#ffffff30' -draw 'rectangle 0,101 322,101' \
  -alpha off -type TrueColor BMP3:"$RES/header.bmp"
# BMP3 + TrueColor: a plain BITMAPINFOHEADER, 24 bpp, uncompressed -- the safest
# thing to hand an SS_BITMAP static; we don't want alpha or a V4/V5 header there.

echo "make_art: wrote $RES/header.bmp, $RES/app.ico and $RES/warning.ico"
