#!/usr/bin/env bash
# The contact sheet: each sweet in each of its five scenes (mixing, moulding, fridge,
# decoration, plate) side by side, one row a sweet, first at 16:9 and then at 4:3, in one
# PNG, so a glance shows whether a sweet stays the same character all the way.
#   tools/contact-sheet.sh [-b BUILD_DIR] [-o OUT_PNG]
# Plays tools/contact-sheet/<sweet>.replay headless at both shapes; needs python3 (stdlib only).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build OUT=docs/screenshots/contact-sheet.png
while getopts "b:o:" opt; do
  case $opt in
    b) BUILD=$OPTARG ;;
    o) OUT=$OPTARG ;;
    *) echo "usage: tools/contact-sheet.sh [-b BUILD_DIR] [-o OUT_PNG]"; exit 2 ;;
  esac
done
APP=$(realpath "$BUILD/sweetlab")
[ -x "$APP" ] || { echo "contact-sheet: no $APP; build it first"; exit 2; }
OUT=$(realpath -m "$OUT")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/sweetlab-sheet-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
SWEETS=(jelly lollipop chocolate)
SHAPES=(640x360 480x360)

for shape in "${SHAPES[@]}"; do
  mkdir -p "$WORK/$shape"
  for sweet in "${SWEETS[@]}"; do
    # A replay writes its screenshots beside where it runs.
    if ! (cd "$WORK/$shape" && "$APP" --headless --ads off --size "$shape" --scene "$sweet" \
          --replay "$OLDPWD/tools/contact-sheet/$sweet.replay" >"$sweet.log" 2>&1); then
      echo "contact-sheet: the $sweet run at $shape failed:"; tail -5 "$WORK/$shape/$sweet.log"; exit 1
    fi
  done
done

python3 - "$WORK" "$OUT" "${SHAPES[*]}" "${SWEETS[*]}" <<'EOF'
import struct, sys, zlib

work, out, shapes, sweets = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
GAP, BACK = 12, bytes((0xfd, 0xf1, 0xdc))  # cream between the pictures

def read_png(path):
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and colour in (2, 6), path
        elif kind == b"IDAT":
            idat += chunk
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    if bpp == 4:
        rows = [bytes(r[i] for i in range(len(r)) if i % 4 != 3) for r in rows]
    return w, h, [bytes(r) for r in rows]

blocks = []
for shape in shapes:
    for sweet in sweets:
        blocks.append([read_png("%s/%s/%s-%d.png" % (work, shape, sweet, k)) for k in range(1, 6)])
width = max(sum(p[0] for p in row) + GAP * (len(row) + 1) for row in blocks)
lines = []
for i, row in enumerate(blocks):
    if i == len(sweets):  # a wider band between the two shapes
        lines += [BACK * width] * GAP * 2
    lines += [BACK * width] * GAP
    for y in range(row[0][1]):
        line = BACK * GAP + b"".join(p[2][y] + BACK * GAP for p in row)
        lines.append(line + BACK * (width - len(line) // 3))
lines += [BACK * width] * GAP

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(lines), 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + l for l in lines), 9)) + chunk(b"IEND", b"")
open(out, "wb").write(png)
print("contact-sheet: %s, %d x %d" % (out, width, len(lines)))
EOF
