#!/usr/bin/env bash
# Builds, as static 64-bit Windows libraries, the C libraries that the Windows build needs
# and Debian ships for Linux only: libpng, libjpeg-turbo, expat and curl (with the Windows TLS
# backend, Schannel: the system's certificate store, no OpenSSL) from Debian's own source
# packages (with Debian's patches), GoogleTest from the sources Debian installs. zlib comes
# from libz-mingw-w64-dev. Everything lands in BUILD/deps/prefix; a second run does nothing.
# Needs a deb-src entry for Debian's archive (dev.sh adds one).
# Usage: tools/windows/build-deps.sh BUILD
set -euo pipefail
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(realpath -m "$1")
DEPS="$BUILD/deps"
PREFIX="$DEPS/prefix"
STAMP="$PREFIX/.built-2"
[ -f "$STAMP" ] && exit 0

JOBS=$(nproc 2>/dev/null || echo 2)
TOOLCHAIN="$SOURCE/cmake/toolchains/mingw-w64-x86_64.cmake"
ZLIB_A=/usr/x86_64-w64-mingw32/lib/libz.a
mkdir -p "$DEPS/src" "$PREFIX"
cd "$DEPS/src"

# Debian's newest source of a package, or the release's own when the newest is not on
# the mirror (security updates appear there later).
fetch() {
    local package="$1" dir="$2"
    [ -d "$dir" ] && return 0
    rm -f "${package}"_*.dsc
    apt-get source --download-only -qq "$package" >/dev/null 2>&1 ||
        apt-get source --download-only -qq "$package/bookworm" >/dev/null 2>&1
    dpkg-source -x "$(ls "${package}"_*.dsc | sort -V | tail -n1)" "$dir" >/dev/null
}

configure() {
    local name="$1" source="$2"; shift 2
    cmake -S "$source" -B "$DEPS/build-$name" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$DEPS/configure-$name.log" 2>&1 ||
        { tail -n 40 "$DEPS/configure-$name.log" >&2; return 1; }
}

compile() {
    local name="$1"
    cmake --build "$DEPS/build-$name" -j"$JOBS" >/dev/null
    cmake --install "$DEPS/build-$name" >/dev/null
}

build() {
    local name="$1"
    echo "Building $name for Windows"
    configure "$@"
    compile "$name"
}

fetch libpng1.6 libpng
fetch libjpeg-turbo libjpeg-turbo
fetch expat expat
fetch curl curl

# HTTP and HTTPS only, TLS by Windows itself, bodies decoded with zlib. Its configuration
# (a few hundred checks, one compiler at a time, about two minutes) runs beside the other
# libraries' builds.
configure curl curl -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_NGHTTP2=OFF \
    -DUSE_LIBIDN2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_ZLIB=ON -DENABLE_UNICODE=ON \
    -DZLIB_LIBRARY="$ZLIB_A" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include &
curl_configured=$!

build libpng libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$ZLIB_A" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
build libjpeg-turbo libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# Debian's patches to expat test XML_DTD for the value 1 that its autotools build gives;
# the value comes from the command line here, the same.
build expat expat/expat -DEXPAT_DTD=OFF -DCMAKE_C_FLAGS="-DXML_DTD=1" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
wait "$curl_configured"
echo "Building curl for Windows"
compile curl

# The toolkit reads libjpeg's internal declarations as well (Debian's package ships them).
cp libjpeg-turbo/jpegint.h "$PREFIX/include/"

# libjpeg's Windows configuration leaves out its 'boolean' type when the Windows headers
# came first; the toolkit reads jpeglib.h inside its own namespace after them and needs it
# there, so this copy declares it always.
sed -i 's/^#ifndef __RPCNDR_H__\b.*/#if 1 \/* boolean always declared for this build *\//' "$PREFIX/include/jconfig.h"
grep -q "typedef unsigned char boolean" "$PREFIX/include/jconfig.h"

touch "$STAMP"
