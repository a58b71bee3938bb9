#!/usr/bin/env bash
# Makes the TIFF fixtures of the picture tests once, with the tools of Debian's libtiff-tools
# (raw2tiff, tiffcp, tiffdither, tiffmedian). The results are committed; the tests never run this.
# The pattern is the one PictureFixtures.h computes: red 7x + 3y, green x·y, blue 255 - 5x (mod 256).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
W=37
H=23

python3 - "$work" "$W" "$H" <<'PY'
import sys
work, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rgb = bytearray()
grey = bytearray()
grey16 = bytearray()
bilevel = bytearray()
cmyk = bytearray()
for y in range(h):
    for x in range(w):
        r, g, b = (7 * x + 3 * y) % 256, (x * y) % 256, (255 - 5 * x) % 256
        rgb += bytes((r, g, b))
        grey.append(r)
        v = (r * 257 + x) % 65536
        grey16 += v.to_bytes(2, 'little')
        bilevel.append(255 if (x // 3 + y // 2) % 2 == 0 or x > 30 else 0)
        cmyk += bytes((r, g, b, (x * 11) % 256))
for name, data in (('rgb', rgb), ('grey', grey), ('grey16', grey16), ('bilevel', bilevel), ('cmyk', cmyk)):
    open(f'{work}/{name}.raw', 'wb').write(data)
PY

raw2tiff -w $W -l $H -b 3 -p rgb -c none "$work/rgb.raw" rgb-none.tif
tiffcp -c lzw:2 rgb-none.tif rgb-lzw-predictor.tif
tiffcp -c lzw -r 5 rgb-none.tif rgb-lzw-strips.tif
tiffcp -c packbits rgb-none.tif rgb-packbits.tif
tiffcp -c lzw:2 -t -w 16 -l 16 rgb-none.tif rgb-tiled.tif
tiffcp -B -c none rgb-none.tif rgb-bigendian.tif
tiffcp -B -c lzw:2 -t -w 16 -l 16 rgb-none.tif rgb-bigendian-tiled.tif
tiffcp -p separate -c none rgb-none.tif rgb-planar.tif
tiffcp -c zip rgb-none.tif rgb-deflate.tif

raw2tiff -w $W -l $H -b 1 -p minisblack -c none "$work/grey.raw" grey8.tif
raw2tiff -w $W -l $H -b 1 -p miniswhite -c lzw "$work/grey.raw" grey8-white-is-zero.tif
raw2tiff -w $W -l $H -b 1 -d short -p minisblack -c none "$work/grey16.raw" grey16.tif
# The same samples from the producer whose 16-bit grey holds 12 significant bits.
cp grey16.tif grey16-molli.tif
tiffset -s 305 "Look@Molli v1.1 scan" grey16-molli.tif
raw2tiff -w $W -l $H -b 4 -p cmyk -c none "$work/cmyk.raw" cmyk.tif
raw2tiff -w $W -l $H -b 3 -p cielab -c none "$work/rgb.raw" lab.tif
tiffmedian -c packbits rgb-none.tif palette.tif
# libtiff's own reading of the palette picture, as RGBA, to compare with.
tiff2rgba -c none palette.tif palette-rgba.tif

raw2tiff -w $W -l $H -b 1 -p minisblack -c none "$work/bilevel.raw" "$work/bilevel8.tif"
# tiffdither leaves out the last row, so the bilevel pictures are one row shorter.
tiffdither "$work/bilevel8.tif" "$work/dithered.tif"
tiffcp -c none "$work/dithered.tif" bilevel-none.tif
tiffcp -c g3 bilevel-none.tif bilevel-g3.tif
tiffcp -c g3:2d bilevel-none.tif bilevel-g3-2d.tif
tiffcp -c g4 bilevel-none.tif bilevel-g4.tif
tiffcp -c none -f lsb2msb bilevel-none.tif "$work/b.tif"
tiffcp -c g4 -f lsb2msb "$work/b.tif" bilevel-g4-lsb.tif

# Two pages: the grey picture, then the colour one; the reader shows the last.
tiffcp grey8.tif rgb-lzw-predictor.tif two-pages.tif
