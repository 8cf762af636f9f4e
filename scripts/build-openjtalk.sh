#!/usr/bin/env bash
# Builds Open JTalk's libraries for Linux from Debian 12's source package (Debian ships
# Open JTalk only as a program), as static libraries made to link into Vokaru. hts_engine
# API is Debian's own (libhtsengine-dev); the dictionary is Debian's
# (open-jtalk-mecab-naist-jdic). The result goes into a cache folder outside the clone,
# keyed by the source tarball, this script and the compiler; a finished build is reused.
# The last line printed is the prefix, which holds include/ and lib/.
# Environment: VOKARU_QT_CACHE (default /var/cache/vokaru), JOBS (default 2).
set -euo pipefail
# The upstream tarball of Debian 12's open-jtalk 1.11-3.
file=open-jtalk_1.11.orig.tar.gz
sum=20fdc6aeb6c757866034abc175820573db43e4284707c866fcd02c8ec18de71f
cache="${VOKARU_QT_CACHE:-/var/cache/vokaru}"
key="$( (echo "$sum"; cat "$0"; gcc --version | head -n1; g++ --version | head -n1) \
    | sha256sum | cut -c1-12)"
prefix="$cache/openjtalk-linux-$key"
# One build at a time: a second (another build's configure, say) waits for it and reuses it.
mkdir -p "$cache"
exec 9>"$cache/openjtalk-linux-$key.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi
[[ -f /usr/include/HTS_engine.h ]] || { echo "build-openjtalk.sh: run scripts/deps.sh (libhtsengine-dev)" >&2; exit 1; }

work="$cache/work-openjtalk-linux-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"/{include,lib}
cd "$work"
# Only the upstream tarball is needed; apt checks it against Debian's signed index, and it
# is checked here once more against the sum above.
apt-get source --download-only --only-source open-jtalk >apt.log 2>&1 || true
[[ -f "$file" ]] || { cat apt.log; echo "build-openjtalk.sh: $file not fetched" >&2; exit 1; }
echo "$sum  $file" | sha256sum --check --quiet
tar xzf "$file"
cd open_jtalk-1.11
# Position-independent: Debian's compiler makes position-independent programs.
./configure --with-charset=UTF-8 CFLAGS="-O2 -fPIC" CXXFLAGS="-O2 -fPIC" \
    --with-hts-engine-header-path=/usr/include \
    --with-hts-engine-library-path=/usr/lib/x86_64-linux-gnu >../configure.log 2>&1 \
    || { tail -n 20 ../configure.log >&2; exit 1; }
# Its libraries (MeCab among them); its tools and dictionary are not built here.
parts=(mecab/src text2mecab mecab2njd njd njd_set_pronunciation njd_set_digit
    njd_set_accent_phrase njd_set_accent_type njd_set_unvoiced_vowel njd_set_long_vowel
    njd2jpcommon jpcommon)
for part in "${parts[@]}"; do
    target=all
    [[ "$part" == mecab/src ]] && target=libmecab.a
    make -C "$part" -j"${JOBS:-2}" "$target" >>../make.log 2>&1 \
        || { tail -n 20 ../make.log >&2; exit 1; }
    cp "$part"/lib*.a "$prefix/lib/"
    name="${part%/src}"
    cp "$part/$name.h" "$prefix/include/"
done
touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "$prefix"
