#!/usr/bin/env bash
# Makes Debian 12's source packages reachable for apt-get source: adds a deb-src line for
# bookworm main beside the existing apt sources when none is there (run as root).
set -euo pipefail
src_list=/etc/apt/sources.list.d/vokaru-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
    cat >"$src_list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    apt-get update
fi
