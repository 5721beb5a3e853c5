#!/bin/sh
# Decoding to indices, ours next to Wuffs and giflib, per class of files:
#   bench/decode_bench.sh BUILD_DIR [ROUNDS] [extra decode_files_bench arguments]
# e.g. bench/decode_bench.sh build-bench 9 --pair ours,base
# BUILD_DIR is a Release build configured with -DWINTRELOR_BENCH=ON; the generated
# file set goes to BUILD_DIR/decode-set (made once by bench/decode_set.sh).
set -eu
build=${1:?usage: decode_bench.sh BUILD_DIR [ROUNDS] [args]}
rounds=${2:-9}
[ $# -ge 2 ] && shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
cmake --build "$build" --target decode_files_bench
[ -d "$build/decode-set" ] || "$here/decode_set.sh" "$build/decode-set"
# The conformance set: beside the checkout, or where WINTRELOR_GIF_CORPUS says (as for
# the tests), for a checkout that lies elsewhere.
corpus=${WINTRELOR_GIF_CORPUS:-$source_dir/../shared/gif-corpus}
exec "$build/bin/decode_files_bench" --rounds "$rounds" --pair ours,wuffs --pair ours,giflib --pair model,wuffs "$@" \
  "$build"/decode-set/* real="$corpus" real="$source_dir/assets/GIF"
