#!/usr/bin/env bash
# Speaks each row of the voice check table with Debian's open_jtalk and flite programs,
# into OUTDIR/<name>.wav: what the Windows voices are compared with.
# Usage: voicereferences.sh TABLE OUTDIR DICTIONARY VOICE
set -euo pipefail
table="$1" out="$2" dictionary="$3" voice="$4"
mkdir -p "$out"
while IFS=$'\t' read -r name language text; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    if [[ "$language" == ja ]]; then
        printf '%s\n' "$text" | open_jtalk -x "$dictionary" -m "$voice" -ow "$out/$name.wav"
    else
        flite -voice rms -t "$text" -o "$out/$name.wav"
    fi
done <"$table"
