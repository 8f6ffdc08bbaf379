#!/usr/bin/env bash
# Zantor M+/X+ Layra developer entry point.
#   ./dev.sh run    install what is missing, build and start the editor (needs a display)
#   ./dev.sh test   install what is missing, build with the sanitizers and run every test
#   ./dev.sh fuzz [TARGET|all] [SECONDS]
#                   build the libFuzzer targets (clang) and run each over its corpus for
#                   SECONDS (default 60); a crash, leak or hang fails
#   ./dev.sh package
#                   build the Debian package (build-package/zantor-layra_<version>_amd64.deb)
#   ./dev.sh package-test
#                   build it, validate it, install it, open a .layra with it under Xvfb and
#                   remove it again (as root: it installs the package)
#   ./dev.sh test-windows
#                   install what is missing, cross-build the Windows programs, the tests and
#                   the installer (build-windows/), run the tests under Wine, one end-to-end
#                   run of the editor .exe and the installer's install and uninstall
#   ./dev.sh soak [ROUNDS] [REGEX]
#                   build as test does and run every end-to-end script (or those whose name
#                   matches) ROUNDS times (default 20) with one busy process per core beside
#                   them; prints the failures per script
#   ./dev.sh deps   only install what is missing
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
    build-essential cmake pkg-config
    juce-modules-source
    libgtest-dev libbenchmark-dev
    libexpat1-dev
    libcurl4-openssl-dev openssl
    zlib1g-dev libbrotli-dev libzstd-dev
    openbox
    fonts-dejavu-core
    xvfb xauth xdotool x11-utils imagemagick
    xsettingsd
    python3
    chromium poppler-utils
)

FUZZ_PACKAGES=(clang libclang-rt-14-dev)

PACKAGE_PACKAGES=(scdoc dpkg-dev file lintian desktop-file-utils appstream shared-mime-info xdg-utils man-db
                  bash-completion
                  libfile-mimeinfo-perl procps)

WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 nsis dpkg-dev)

JOBS=$(nproc 2>/dev/null || echo 2)

# apt-get source needs Debian's source archive in the package sources.
ensure_deb_src() {
    if ! grep -rqsE "^(deb-src|Types:.*deb-src)" /etc/apt/sources.list /etc/apt/sources.list.d/; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
            $sudo tee /etc/apt/sources.list.d/layra-deb-src.sources >/dev/null
        $sudo apt-get update -qq
    fi
}

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

case "${1:-}" in
    deps)
        install_missing
        ;;
    run)
        install_missing
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAYRA_BUILD_TESTS=OFF
        cmake --build build -j"$JOBS" --target LayraApp
        exec ./build/src/LayraApp_artefacts/RelWithDebInfo/zantor-layra
        ;;
    test|soak)
        install_missing
        cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAYRA_SANITIZE=ON -DLAYRA_BUILD_TOOLS=OFF
        cmake --build build-test -j"$JOBS"
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
        export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
        [ "$1" = test ] || exec tools/soak.sh build-test "${2:-20}" "${3:-.}"
        ctest --test-dir build-test -j2 --output-on-failure
        ;;
    fuzz)
        install_missing "${FUZZ_PACKAGES[@]}"
        target=${2:-all}
        seconds=${3:-60}
        CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAYRA_FUZZ=ON \
            -DLAYRA_BUILD_TESTS=OFF -DLAYRA_BUILD_TOOLS=OFF
        targets=(mapping_file catalogue upgrade_input identify cli_args kept_state download)
        [ "$target" = all ] || targets=("$target")
        for t in "${targets[@]}"; do cmake --build build-fuzz -j"$JOBS" --target "fuzz_$t"; done
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
        export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
        for t in "${targets[@]}"; do
            # New inputs go to a scratch corpus; the repository's corpus is only read.
            work=$(mktemp -d)
            # The heaviest inputs within the limits are run once each (with the same time
            # per input), not mutated: the corpus holds inputs of the size fuzzing explores.
            regressions=(tests/fuzz/regressions/"$t"/*)
            if [ -e "${regressions[0]}" ]; then
                echo "== fuzz_$t: ${#regressions[@]} inputs of tests/fuzz/regressions/$t"
                if ! (cd "$work" && TMPDIR="$work" "$OLDPWD/build-fuzz/tests/fuzz/fuzz_$t" -timeout=1 -rss_limit_mb=2048 \
                        "${regressions[@]/#/$OLDPWD/}") >"$work.log" 2>&1; then
                    tail -n 60 "$work.log" >&2
                    echo "fuzz_$t FAILED on an input of tests/fuzz/regressions/$t" >&2
                    rm -rf "$work" "$work.log"
                    exit 1
                fi
            fi
            echo "== fuzz_$t for ${seconds}s"
            set +e
            (cd "$work" && TMPDIR="$work" "$OLDPWD/build-fuzz/tests/fuzz/fuzz_$t" "$work" "$OLDPWD/tests/fuzz/corpus/$t" \
                -dict="$OLDPWD/tests/fuzz/xml.dict" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
                -print_final_stats=1) >"$work.log" 2>&1
            status=$?
            set -e
            grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" "$work.log" || true
            if [ "$status" -ne 0 ]; then
                tail -n 60 "$work.log" >&2
                echo "fuzz_$t FAILED (exit $status)" >&2
                rm -rf "$work" "$work.log"
                exit 1
            fi
            rm -rf "$work" "$work.log"
        done
        ;;
    package)
        install_missing "${PACKAGE_PACKAGES[@]}"
        # Debian's hardening flags (fortified functions, stack protector, full RELRO).
        flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CPPFLAGS)
        cxxflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CXXFLAGS)
        cflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CFLAGS)
        ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get LDFLAGS)
        cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DLAYRA_BUILD_TESTS=OFF -DLAYRA_BUILD_TOOLS=OFF \
            -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$flags $cxxflags" -DCMAKE_C_FLAGS="$flags $cflags" \
            -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
        cmake --build build-package -j"$JOBS"
        (cd build-package && rm -f ./*.deb && cpack -G DEB)
        ;;
    package-test)
        "$0" package
        bash tests/package/check_package.sh build-package/zantor-layra_*_amd64.deb
        ;;
    test-windows)
        install_missing "${WINDOWS_PACKAGES[@]}"
        ensure_deb_src
        tools/windows/build-deps.sh build-windows
        cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
            -DLAYRA_WINDOWS_DEPS="$PWD/build-windows/deps/prefix" -DCMAKE_BUILD_TYPE=Release -DLAYRA_BUILD_TOOLS=OFF
        cmake --build build-windows -j"$JOBS"
        (cd build-windows && rm -f ./*.exe && cpack -G NSIS >/dev/null)
        tools/windows/run-tests.sh build-windows
        ;;
    *)
        echo "usage: $0 run|test|soak|test-windows|fuzz|package|package-test|deps" >&2
        exit 2
        ;;
esac
