#!/usr/bin/env bash
# Renders one picture of the resource library at twice its size from its SVG source, for
# screens that scale windows by 2. The build runs it (CMakeLists.txt); its outputs are
# build products, never committed. The steps follow render.sh at twice the size.
#   render-2x.sh RSVG CONVERT png SOURCE.svg OUT.png
#   render-2x.sh RSVG CONVERT ico SOURCE.svg OUT.ico      32 and 64 px
#   render-2x.sh RSVG CONVERT gif FRAMES_DIR NAME ONE_X.gif OUT.gif
# The GIF takes its frame delay from the committed 1x GIF, so both animate alike.
set -euo pipefail

rsvg=$1
convert=$2
kind=$3
shift 3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Written beside the target and renamed, so a failed render leaves no half file behind.
case "$kind" in
  png)
    src=$1 out=$2
    "$rsvg" -z 2 -o "$tmp/out.png" "$src"
    ;;
  ico)
    src=$1 out=$2
    "$rsvg" -w 32 -h 32 -o "$tmp/a.png" "$src"
    "$rsvg" -w 64 -h 64 -o "$tmp/b.png" "$src"
    "$convert" "$tmp/a.png" "$tmp/b.png" "$tmp/out.ico"
    ;;
  gif)
    dir=$1 name=$2 onex=$3 out=$4
    delay=$("$convert" "$onex[0]" -format '%T' info:)
    frames=()
    mapfile -t sources < <(printf '%s\n' "$dir/${name}"_*.svg | sort -V)
    for src in "${sources[@]}"; do
      [ -e "$src" ] || continue
      k=$(basename "$src" .svg)
      "$rsvg" -z 2 -o "$tmp/$k.png" "$src"
      "$convert" "$tmp/$k.png" -background '#f2f2f2' -alpha remove -alpha off "$tmp/$k-flat.png"
      "$convert" "$tmp/$k.png" -alpha extract -threshold 0 "$tmp/$k-mask.png"
      "$convert" "$tmp/$k-flat.png" "$tmp/$k-mask.png" -alpha off -compose CopyOpacity \
        -composite "$tmp/$k-gif.png"
      frames+=("$tmp/$k-gif.png")
    done
    [ ${#frames[@]} -gt 0 ] || { echo "render-2x: no frames for $name in $dir" >&2; exit 1; }
    "$convert" -delay "$delay" -dispose Background -loop 0 "${frames[@]}" "$tmp/out.gif"
    ;;
  *)
    echo "render-2x: unknown kind $kind" >&2
    exit 2
    ;;
esac

mkdir -p "$(dirname "$out")"
cp "$tmp/out.$kind" "$out.tmp"
mv -f "$out.tmp" "$out"
