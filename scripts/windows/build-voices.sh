#!/usr/bin/env bash
# Builds the voices' engines for 64-bit Windows (MinGW-w64) from Debian's sources: flite
# with the cmu_us_rms voice, hts_engine API and Open JTalk, as static libraries. They go
# into a cache folder outside the clone, keyed by the source tarballs, this script and the
# compiler; a finished build is reused. The last line printed is the prefix, which holds
# include/, lib/, dic/ (Open JTalk's dictionary, Debian's, the same files as on Linux) and
# notices/ (the licences that travel with the program).
# Environment: VOKARU_QT_CACHE (default /var/cache/vokaru), JOBS (default 2).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# The upstream tarballs of Debian 12's flite 2.2-5, htsengine 1.10-6 and open-jtalk 1.11-3.
# Debian's own changes to them touch only the build of shared libraries and messages.
declare -A tarballs=(
    [flite]="flite_2.2.orig.tar.gz ab1555fe5adc3f99f1d4a1a0eb1596d329fd6d74f1464a0097c81f53c0cf9e5c"
    [htsengine]="htsengine_1.10.orig.tar.gz e2132be5860d8fb4a460be766454cfd7c3e21cf67b509c48e1804feab14968f7"
    [open-jtalk]="open-jtalk_1.11.orig.tar.gz 20fdc6aeb6c757866034abc175820573db43e4284707c866fcd02c8ec18de71f"
)
dictionary=/var/lib/mecab/dic/open-jtalk/naist-jdic
cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
host=x86_64-w64-mingw32
cache="${VOKARU_QT_CACHE:-/var/cache/vokaru}"
key="$( (printf '%s\n' "${tarballs[@]}"; cat "$0"; "$cxx" --version | head -n1) \
    | sha256sum | cut -c1-12)"
prefix="$cache/voices-mingw-$key"
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

bash "$here/deps.sh"

work="$cache/work-voices-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"/{include/flite,include/openjtalk,lib,dic,notices}
cd "$work"
for package in "${!tarballs[@]}"; do
    read -r file sum <<<"${tarballs[$package]}"
    # Only the upstream tarball is needed; apt checks it against Debian's signed index, and
    # it is checked here once more against the sum above.
    apt-get source --download-only --only-source "$package" >"apt-$package.log" 2>&1 || true
    [[ -f "$file" ]] || { cat "apt-$package.log"; echo "build-voices.sh: $file not fetched" >&2; exit 1; }
    echo "$sum  $file" | sha256sum --check --quiet
    tar xzf "$file"
done

# flite: the library, US English and the rms voice only; no audio (Vokaru plays the sound).
(
    cd flite-2.2
    # MinGW has a C99 snprintf; flite's stand-in for MSVC is inline-only and never defined.
    sed -i '0,/^#ifdef _WIN32$/! s/^#ifdef _WIN32$/#if defined(_WIN32) \&\& !defined(__MINGW32__)/' \
        include/cst_file.h
    grep -q '^#if defined(_WIN32) && !defined(__MINGW32__)$' include/cst_file.h
    printf 'LEXES += cmulex\nLANGS += usenglish\nVOXES += cmu_us_rms\n' >config/vokaru.lv
    ./configure --host="$host" --with-audio=none --with-langvox=vokaru >../flite-configure.log
    make_vars=(CC="$cc" AR="$host-ar" RANLIB="$host-ranlib")
    make -C src "${make_vars[@]}" -j"${JOBS:-2}" >../flite-src.log
    make -C lang "${make_vars[@]}" -j"${JOBS:-2}" >../flite-lang.log
    cp build/*/lib/libflite{,_usenglish,_cmulex,_cmu_us_rms}.a "$prefix/lib/"
    cp include/*.h "$prefix/include/flite/"
    cp COPYING "$prefix/notices/flite.COPYING"
)

(
    cd hts_engine_API-1.10
    ./configure --host="$host" CC="$cc" --prefix="$prefix" >../hts-configure.log
    make -j"${JOBS:-2}" >../hts-make.log
    make install >>../hts-make.log
    rm -rf "$prefix/bin"
    cp COPYING "$prefix/notices/hts_engine_API.COPYING"
)

# Open JTalk: its libraries (MeCab among them); its tools and dictionary are not built here.
(
    cd open_jtalk-1.11
    ./configure --host="$host" CC="$cc" CXX="$cxx" --with-charset=UTF-8 \
        --with-hts-engine-header-path="$prefix/include" \
        --with-hts-engine-library-path="$prefix/lib" >../ojt-configure.log
    parts=(mecab/src text2mecab mecab2njd njd njd_set_pronunciation njd_set_digit
        njd_set_accent_phrase njd_set_accent_type njd_set_unvoiced_vowel njd_set_long_vowel
        njd2jpcommon jpcommon)
    for part in "${parts[@]}"; do
        target=all
        [[ "$part" == mecab/src ]] && target=libmecab.a
        make -C "$part" -j"${JOBS:-2}" "$target" >>../ojt-make.log
        cp "$part"/lib*.a "$prefix/lib/"
        name="${part%/src}"
        cp "$part/$name.h" "$prefix/include/openjtalk/"
    done
    cp COPYING "$prefix/notices/open_jtalk.COPYING"
    cp mecab/COPYING "$prefix/notices/mecab.COPYING"
    cp mecab-naist-jdic/COPYING "$prefix/notices/naist-jdic.COPYING"
)
# The dictionary the Linux build uses (Debian's open-jtalk-mecab-naist-jdic): the same
# bytes give the same readings on both.
cp "$dictionary"/{char.bin,matrix.bin,sys.dic,unk.dic} "$prefix/dic/"

touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "$prefix"
