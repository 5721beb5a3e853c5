#!/bin/sh
# Time and peak memory of loading and composing every frame, as pixels and frames
# grow: one frame of 1, 4, 16 and 64 megapixels, and 10 to 10,000 frames of 16 x 16.
#   bench/growth_bench.sh BUILD_DIR [ROUNDS]
# Prints a Markdown table; "peak" is the process's peak resident size minus its
# size before loading (the file's bytes already read).
set -eu
build=${1:?usage: growth_bench.sh BUILD_DIR [ROUNDS]}
rounds=${2:-3}
cmake --build "$build" --target growth_bench >/dev/null
bin="$build/bin/growth_bench"
dir="$build/growth-set"
mkdir -p "$dir"
echo "| case | file | time | time per unit | peak memory | memory per unit |"
echo "|---|---:|---:|---:|---:|---:|"
row() {  # kind count
  file="$dir/$1-$2.gif"
  [ -f "$file" ] || "$bin" make "$1" "$2" "$file"
  out=$("$bin" run "$file" "$rounds")
  echo "$out" | awk -v kind="$1" -v n="$2" '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    peak = (v["peak_kb"] - v["before_kb"]) / 1024
    label = kind == "pixels" ? sprintf("1 frame, %d MP", n) : sprintf("%d frames of 16 x 16", n)
    if (kind == "pixels")
      printf "| %s | %.1f kB | %.2f ms | %.2f ms/MP | %.1f MB | %.2f MB/MP |\n", label, v["file_bytes"] / 1024,
             v["seconds"] * 1000, v["seconds"] * 1000 / n, peak, peak / n
    else
      printf "| %s | %.1f kB | %.2f ms | %.2f us/frame | %.1f MB | %.2f kB/frame |\n", label, v["file_bytes"] / 1024,
             v["seconds"] * 1000, v["seconds"] * 1e6 / n, peak, peak * 1024 / n
  }'
}
for mp in 1 4 16 64; do row pixels "$mp"; done
for n in 10 100 1000 10000; do row frames "$n"; done
