#!/usr/bin/env bash
# coverage.sh SOURCE_DIR BUILD_DIR CORPUS_DIR [FILE...]
# Which lines of the engine the fuzz harness reaches over a corpus: builds SOURCE_DIR's
# gif_fuzzer with clang's source coverage into BUILD_DIR, runs every input of CORPUS_DIR
# once through it, and prints llvm-cov's report for FILE... (paths inside SOURCE_DIR;
# the whole engine when none is named). Give two source trees the same corpus to compare
# them.
set -euo pipefail
src=$(cd "$1" && pwd)
build=$2
corpus=$(cd "$3" && pwd)
shift 3
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DWINTRELOR_GUI=OFF \
  -DWINTRELOR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target gif_fuzzer >/dev/null
rm -f "$build"/coverage-*.profraw
# -runs=0: every input once, nothing mutated, nothing written into the corpus.
LLVM_PROFILE_FILE="$build/coverage-%p.profraw" "$build/bin/gif_fuzzer" -runs=0 -timeout=30 -artifact_prefix="$build/" "$corpus" 2>"$build/coverage.log" ||
  { tail -20 "$build/coverage.log"; exit 1; }
llvm-profdata merge -sparse "$build"/coverage-*.profraw -o "$build/coverage.profdata"
files=()
for f in "$@"; do files+=("$src/$f"); done
if [ ${#files[@]} -eq 0 ]; then files=("$src/codec" "$src/gif" "$src/render"); fi
llvm-cov report "$build/bin/gif_fuzzer" -instr-profile="$build/coverage.profdata" "${files[@]}"
