#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (MinGW-w64) from Debian's own qt6-base source, into a cache
# folder outside the clone keyed by the Qt version and the configure flags. A finished build
# is reused; the last line printed is the Qt prefix either way.
# Environment: VOKARU_QT_CACHE (default /var/cache/vokaru), JOBS (default 2).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
qt_version=6.4.2
flags=(-release -shared -xplatform win32-g++ -nomake examples -nomake tests
    -no-icu -no-dbus -no-opengl -no-feature-vulkan -no-feature-sql -no-feature-network
    -no-feature-printsupport -no-feature-concurrent -no-feature-xml
    -no-feature-tabletevent -no-feature-direct2d
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-doubleconversion)
# Without Direct2D, Qt 6.4's Gui leaves out the DirectWrite font database that the windows
# platform plugin still refers to under DirectWrite 3: the plugin would not link.
fix_plugin='s/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/'
cache="${VOKARU_QT_CACHE:-/var/cache/vokaru}"
key="$( (printf '%s\n' "${flags[@]}" "$fix_plugin"; cat "$here/mingw-toolchain.cmake") \
    | sha256sum | cut -c1-12)"
prefix="$cache/qt-mingw-$qt_version-$key"
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

bash "$here/deps.sh"

work="$cache/work-$qt_version-$key"
# A build cut off (a session or CI run stopped) goes on where it stopped: its configure
# step finished with these flags, and Ninja redoes what was cut in half.
if [[ -f "$work/.configured" ]]; then
    cd "$work/build"
else
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    cd "$work"
    apt-get source --only-source qt6-base >apt-source.log 2>&1 \
        || { cat apt-source.log; exit 1; }
    src="$(find . -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)"
    [[ -n "$src" ]] || { echo "build-qt.sh: no qt6-base $qt_version source unpacked in $work" >&2; exit 1; }
    plugin="$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
    sed -i "$fix_plugin" "$plugin"
    grep -q 'QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' "$plugin" \
        || { echo "build-qt.sh: could not apply the plugin fix to $plugin" >&2; exit 1; }
    mkdir build
    cd build
    "../$src/configure" -prefix "$prefix" "${flags[@]}" \
        -qt-host-path /usr -- \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake"
    touch "$work/.configured"
fi
cmake --build . --parallel "${JOBS:-2}"
cmake --install .
touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "$prefix"
