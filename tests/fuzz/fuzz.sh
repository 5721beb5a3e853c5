#!/usr/bin/env bash
# fuzz.sh FUZZER WORKDIR [libFuzzer options...]
# Runs the GIF fuzzer on WORKDIR/corpus, seeded with every GIF of the repository, the
# regression inputs and the shared GIF corpus beside the checkout when there is one.
# Crashes, leaks, timeouts and out-of-memory inputs land in WORKDIR/artifacts; nothing
# is written into the source tree.
set -euo pipefail
fuzzer=$1
work=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
mkdir -p "$work/corpus" "$work/artifacts"
{
  find "$repo" -name '*.gif' -not -path "$repo/build*" -not -path "$repo/.git/*"
  find "$here/regressions" "$here/seeds" -type f
  if [ -d "$repo/../shared/gif-corpus" ]; then find "$repo/../shared/gif-corpus" -name '*.gif'; fi
} | while read -r f; do
  cp -n "$f" "$work/corpus/seed-$(basename "$(dirname "$f")")-$(basename "$f")" 2>/dev/null || true
done
# libFuzzer's own memory limit (2 GB) and a 10 s timeout: nothing is hidden from it.
exec "$fuzzer" -timeout=10 -dict="$here/gif.dict" -artifact_prefix="$work/artifacts/" "$@" "$work/corpus"
