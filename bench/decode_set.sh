#!/bin/sh
# Makes the decode benchmark's file set with ImageMagick, in classes, under the
# folder given (a build folder, never the source tree):
#   bench/decode_set.sh build-bench/decode-set
# Real files (../shared/gif-corpus and the calendar's assets/GIF) are read where
# they lie; bench/decode_bench.sh passes them along.
set -eu
out=${1:?usage: decode_set.sh OUTPUT_FOLDER}
mkdir -p "$out/dense-still" "$out/interlaced-still" "$out/small-animation" "$out/large-animation" \
         "$out/compressible"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Photographic-looking stills: fractal plasma and blurred noise, 256 colours.
convert -seed 1 -size 1024x768 plasma:fractal -colors 256 "$out/dense-still/plasma-1024.gif"
convert -seed 2 -size 640x480 plasma:red-blue -colors 256 "$out/dense-still/plasma-640.gif"
convert -seed 3 -size 800x600 xc: +noise Random -blur 0x2 -colors 256 "$out/dense-still/noise-800.gif"
convert -seed 4 -size 512x512 gradient:navy-orange -attenuate 0.3 +noise Gaussian -colors 128 \
        "$out/dense-still/gradient-noise-512.gif"
for f in plasma-1024 plasma-640 noise-800; do
  convert "$out/dense-still/$f.gif" -interlace GIF "$out/interlaced-still/$f-interlaced.gif"
done

# 100-frame animations: a picture moving under a fixed window, optimised to the
# changed rectangles as ImageMagick writes them.
animate() {  # base size frames step result
  frames=""
  i=0
  while [ "$i" -lt "$3" ]; do
    frames="$frames ( $1 -roll +$((i * $4))+$((i * $4 / 2)) )"
    i=$((i + 1))
  done
  # shellcheck disable=SC2086
  convert -delay 4 $frames -layers optimize "$5"
}
convert -seed 5 -size 96x96 plasma:fractal -colors 64 "$tmp/small.png"
convert -seed 6 -size 480x360 plasma:fractal -colors 256 "$tmp/large.png"
animate "$tmp/small.png" 96x96 100 1 "$out/small-animation/plasma-96-100.gif"
animate "$tmp/large.png" 480x360 100 3 "$out/large-animation/plasma-480-100.gif"

# Highly compressible: flat colour areas, a still and an animation.
convert -size 1200x900 xc:white -fill '#c00' -draw 'circle 600,450 600,150' -fill '#06c' \
        -draw 'rectangle 50,50 400,300' -fill '#0a0' -draw 'polygon 900,100 1150,800 700,800' \
        "$out/compressible/flat-1200.gif"
convert -size 400x300 xc:white -fill '#c00' -draw 'circle 200,150 200,60' -fill '#06c' \
        -draw 'rectangle 20,20 120,100' "$tmp/flat.png"
animate "$tmp/flat.png" 400x300 100 4 "$out/compressible/flat-400-100.gif"
convert -size 800x600 gradient:white-black -colors 16 "$out/compressible/bands-800.gif"
ls -l "$out"/*/
