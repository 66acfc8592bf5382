#!/usr/bin/env bash
# Builds SDL2, SDL2_image and SDL2_ttf (with FreeType) for WebAssembly from Debian's source
# packages, as static libraries with only the parts the game uses, into a cache folder outside
# the clone. The folder's name is a hash of the source versions, the compiler's version and this
# script, so a machine builds them once and every later run (and every clone) reuses them.
# Prints the folder on stdout.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

sources=(libsdl2 libsdl2-image libsdl2-ttf freetype)

candidate_source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'
}

key_input="$(emcc --version | head -n 1)"$'\n'
for s in "${sources[@]}"; do
  v="$(candidate_source_version "$s")"
  if [ -z "$v" ]; then
    echo "build-deps: no source package $s (is there a deb-src entry? scripts/install-deps.sh web adds one)" >&2
    exit 1
  fi
  key_input+="$s $v"$'\n'
done
key_input+="$(sha256sum "$here/build-deps.sh" "$here/sdl2-checks.cmake" | cut -d' ' -f1)"
key="$(printf '%s' "$key_input" | sha256sum | cut -c1-16)"

cache_root="${TINYBAND_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tinyband}"
prefix="$cache_root/web-deps-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
# Two builds at once (two clones, two terminals) wait for each other instead of mixing files.
exec 9>"$cache_root/web-deps.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs="${TINYBAND_JOBS:-$(nproc)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tinyband-web-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Installed in place (package configs may hold absolute paths); only .complete makes it usable.
staging="$prefix"
rm -rf "$staging"
mkdir -p "$staging"

echo "build-deps: building the SDL2 family for the web into $prefix (once per machine)" >&2
cd "$work"
apt-get source -q --download-only "${sources[@]}" >"$work/download.log" 2>&1 || {
  cat "$work/download.log" >&2
  exit 1
}
for dsc in ./*.dsc; do
  dpkg-source -q --no-check -x "$dsc" >/dev/null
done
src_of() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

# Static, optimised, no samples or tests; the web has no dynamic loading of codecs.
common=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$staging"
  -DCMAKE_PREFIX_PATH="$staging"
  -DCMAKE_FIND_ROOT_PATH="$staging"
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  -DCMAKE_C_FLAGS=-O2
)

build() {
  local name="$1" dir="$2"
  shift 2
  echo "build-deps: $name" >&2
  if ! { emcmake cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" &&
         cmake --build "$work/build-$name" -j "$jobs" &&
         cmake --install "$work/build-$name"; } >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log" >&2
    echo "build-deps: $name failed" >&2
    exit 1
  fi
}

# The game draws with the GLES2 renderer, plays through one audio device and reads touches and
# the mouse: no joysticks, haptics, sensors, power or locale queries, no dummy or disk drivers.
# SDL2's configure asks the compiler some 160 questions, each a compile and a link for the web
# (seconds apiece, minutes in all): the answers for this compiler are given in advance.
sdl2_checks=()
if [ "$(head -n 1 "$here/sdl2-checks.cmake")" = "# $(emcc --version | head -n 1)" ]; then
  sdl2_checks=(-C "$here/sdl2-checks.cmake")
fi
build sdl2 "$(src_of libsdl2)" "${sdl2_checks[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
  -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOADSO=OFF \
  -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DSDL_OPENGL=OFF

build freetype "$(src_of freetype)" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# PNG through the bundled stb_image, SVG through the bundled nanosvg, PNG writing through the
# bundled miniz encoder: no other library is needed.
build sdl2_image "$(src_of libsdl2-image)" \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

build sdl2_ttf "$(src_of libsdl2-ttf)" \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DFREETYPE_LIBRARY="$staging/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIR_ft2build="$staging/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_freetype2="$staging/include/freetype2"

printf '%s\n' "$key_input" >"$staging/.key"
touch "$staging/.complete"
echo "$prefix"
