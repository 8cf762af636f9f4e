#!/usr/bin/env python3
"""Writes and reads the Windows zip by the zip format's rules on names.

make ZIP FOLDER      zips FOLDER (under its own name), marking every name that is not
                     plain ASCII as UTF-8 (general-purpose bit 11), as Windows' Extract All
                     and 7-Zip need to unpack 中学1年.dat under that name.
extract ZIP DEST     unpacks ZIP into DEST as a reader that follows the format does: a name
                     without the UTF-8 mark is taken in code page 437, so a zip that leaves
                     the mark out unpacks under garbled names here too, as it would on
                     Windows. Fails when a non-ASCII name lacks the mark.
"""
import os
import sys
import zipfile


def make(archive, folder):
    folder = os.path.normpath(folder)
    base = os.path.dirname(folder)
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(root, name)
                z.write(path, os.path.relpath(path, base))


def extract(archive, dest):
    with zipfile.ZipFile(archive) as z:
        unmarked = [i.filename for i in z.infolist()
                    if not i.flag_bits & 0x800 and not i.filename.isascii()]
        if unmarked:
            sys.exit("zipfolder.py: names not marked as UTF-8 in %s: %s"
                     % (archive, ", ".join(unmarked)))
        z.extractall(dest)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("make", "extract"):
        sys.exit(__doc__)
    (make if sys.argv[1] == "make" else extract)(sys.argv[2], sys.argv[3])
