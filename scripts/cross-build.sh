# Sourced by build-windows.sh and build-arm64.sh: the libraries the target needs, built from
# Debian's own sources into the build folder (kept there, so a second run only checks), and
# then the project itself without the desktop binding.
#   cross_build BUILD_DIR TOOLCHAIN_FILE [extra cmake arguments for the project...]
set -euo pipefail

# One library from a Debian source package: fetched by name, built static, installed to
# $prefix. A stamp records that it is done.
cross_dep() {
  local package=$1
  shift
  local stamp=$prefix/.done-$package
  [ -f "$stamp" ] && return 0
  echo "cross: building $package for $(basename "$build")"
  mkdir -p "$deps/src"
  local src
  src=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -1)
  if [ -z "$src" ]; then
    (cd "$deps/src" && apt-get source -qq "$package" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
    src=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -1)
    [ -n "$src" ] || { echo "cross: apt-get source $package gave nothing (is there a deb-src entry? run scripts/setup.sh)" >&2; return 1; }
  fi
  # Debian's zlib tarball leaves out win32/, whose resource file zlib's CMake lists for
  # the DLL (not used here: everything links statically); a bare version record stands in.
  if [ "$package" = zlib ] && [ ! -f "$src/win32/zlib1.rc" ]; then
    mkdir -p "$src/win32" && printf '1 VERSIONINFO\nBEGIN\nEND\n' >"$src/win32/zlib1.rc"
  fi
  cmake_dep "$src" "$deps/build-$package" "$@"
  touch "$stamp"
}

cmake_dep() {
  local src=$1 out=$2
  shift 2
  cmake -S "$src" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >"$out.log" 2>&1 ||
    { cat "$out.log" >&2; return 1; }
  cmake --build "$out" -j "$jobs" --target install >>"$out.log" 2>&1 || { tail -50 "$out.log" >&2; return 1; }
}

# The first static library of those names in $prefix/lib.
static_lib() {
  local name
  for name in "$@"; do
    if [ -f "$prefix/lib/$name" ]; then
      echo "$prefix/lib/$name"
      return 0
    fi
  done
  echo "cross: none of $* in $prefix/lib" >&2
  return 1
}

cross_build() {
  build=$(realpath -m "$1")
  toolchain=$(realpath "$2")
  shift 2
  deps=$build/deps
  prefix=$deps/prefix
  jobs=${JOBS:-$(nproc)}
  mkdir -p "$prefix"

  cross_dep libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
  cross_dep zlib
  local zlib
  zlib=$(static_lib libzlibstatic.a libz.a)
  cross_dep libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$zlib"
  if [ ! -f "$prefix/.done-googletest" ]; then
    echo "cross: building googletest for $(basename "$build")"
    cmake_dep /usr/src/googletest "$deps/build-googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    touch "$prefix/.done-googletest"
  fi

  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWINTRELOR_GUI=OFF -DWINTRELOR_TESTS=ON -DWINTRELOR_SANITIZE= \
    -DJPEG_INCLUDE_DIR="$prefix/include" -DJPEG_LIBRARY="$(static_lib libjpeg.a)" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$zlib" \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$(static_lib libpng16.a libpng.a)" \
    -DGTest_DIR="$prefix/lib/cmake/GTest" "$@" >/dev/null
  cmake --build "$build" -j "$jobs"
}
