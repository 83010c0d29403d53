#!/usr/bin/env bash
# Renders the picture sources into the folders of the resource library:
#   svg/*.svg        -> PNG/<NAME>.png at the size written in the SVG
#   IMAGE_MERVOK     -> ICO/IMAGE_MERVOK.ico (16 and 32 px) and app/tolvan.png (256 px)
#   svg/frames/*.svg -> GIF/<NAME>.gif, looping
# The outputs are committed, so a build never needs these tools.
# Needs python3, rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

# Debian's ImageMagick 6 binary; "magick" on a system with ImageMagick 7.
if [ -x /usr/bin/convert ]; then
  convert=/usr/bin/convert
elif command -v magick >/dev/null; then
  convert="magick"
else
  convert=convert
fi

python3 icons.py svg

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p PNG ICO GIF app
rm -f PNG/*.png
for src in svg/*.svg; do
  name=$(basename "$src" .svg)
  rsvg-convert -o "PNG/$name.png" "$src"
done

rsvg-convert -w 16 -h 16 -o "$tmp/mervok16.png" svg/IMAGE_MERVOK.svg
rsvg-convert -w 32 -h 32 -o "$tmp/mervok32.png" svg/IMAGE_MERVOK.svg
"$convert" "$tmp/mervok16.png" "$tmp/mervok32.png" ICO/IMAGE_MERVOK.ico
rsvg-convert -w 256 -h 256 -o app/tolvan.png svg/IMAGE_MERVOK.svg

# GIF keeps only on/off transparency: edge pixels are blended onto the window body
# colour (RGB 242, 242, 242) that both animations sit on, so they show no fringe.
for name in IMAGE_HISTORY IMAGE_CHEER; do
  frames=()
  for src in $(ls svg/frames/"$name"_*.svg | sort -V); do
    k=$(basename "$src" .svg)
    rsvg-convert -o "$tmp/$k.png" "$src"
    "$convert" "$tmp/$k.png" -background '#f2f2f2' -alpha remove -alpha off "$tmp/$k-flat.png"
    "$convert" "$tmp/$k.png" -alpha extract -threshold 0 "$tmp/$k-mask.png"
    "$convert" "$tmp/$k-flat.png" "$tmp/$k-mask.png" -alpha off -compose CopyOpacity \
      -composite "$tmp/$k-gif.png"
    frames+=("$tmp/$k-gif.png")
  done
  delay=15
  [ "$name" = IMAGE_CHEER ] && delay=12
  "$convert" -delay "$delay" -dispose Background -loop 0 "${frames[@]}" "GIF/$name.gif"
done

echo "rendered $(ls PNG | wc -l) PNG, $(ls ICO | wc -l) ICO, $(ls GIF | wc -l) GIF"
