"""File formats, most written by hand so that every run writes the same
bytes: PIL only encodes JPEG, PNG and GIF here, with its optimisers off
where they could vary."""

import io
import struct

from PIL import Image


def jpeg_bytes(image, quality, subsampling=2):
    """subsampling: 2 is 4:2:0, 0 keeps full colour resolution."""
    out = io.BytesIO()
    image.save(out, "JPEG", quality=quality, optimize=True, subsampling=subsampling)
    return out.getvalue()


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False)
    return out.getvalue()


def gif_bytes(image):
    out = io.BytesIO()
    image.save(out, "GIF", optimize=False)
    return out.getvalue()


def animated_gif_bytes(frames, durations):
    """One palette for all frames, taken from them stacked in a sheet."""
    sheet = Image.new("RGB", (frames[0].width, frames[0].height * len(frames)))
    for i, f in enumerate(frames):
        sheet.paste(f, (0, i * f.height))
    palette_image = sheet.quantize(256, Image.MEDIANCUT, dither=Image.NONE)
    indexed = [f.quantize(palette=palette_image, dither=Image.NONE) for f in frames]
    out = io.BytesIO()
    indexed[0].save(out, "GIF", save_all=True, append_images=indexed[1:], duration=durations, loop=0,
                    optimize=False, disposal=1)
    return out.getvalue()


# --- ICO and CUR -------------------------------------------------------------------

def dib_image(image, bits, palette=None):
    """BITMAPINFOHEADER, colour table, XOR rows and AND mask, bottom-up; or,
    with bits "png", the image as a PNG file."""
    if bits == "png":
        return png_bytes(image)
    w, h = image.size
    rgba = image.convert("RGBA")
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bits, 0, 0, 0, 0, 0, 0)
    table = b""
    rows = []
    if bits == 32:
        for y in range(h - 1, -1, -1):
            rows.append(b"".join(bytes((b, g, r, a)) for r, g, b, a in (rgba.getpixel((x, y)) for x in range(w))))
    else:
        colours = 1 << bits
        palette = list(palette) + [(0, 0, 0)] * (colours - len(palette))
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
        for y in range(h - 1, -1, -1):
            indices = [palette.index(rgba.getpixel((x, y))[:3]) for x in range(w)]
            row = bytearray()
            per_byte = 8 // bits
            for x0 in range(0, w, per_byte):
                v = 0
                for k in range(per_byte):
                    idx = indices[x0 + k] if x0 + k < w else 0
                    v |= idx << (8 - bits * (k + 1))
                row.append(v)
            rows.append(bytes(row))
    xor = b"".join(r + b"\0" * (-len(r) % 4) for r in rows)
    mask_rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray((w + 7) // 8)
        for x in range(w):
            if rgba.getpixel((x, y))[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(row) + b"\0" * (-len(row) % 4))
    header = header[:20] + struct.pack("<I", len(xor) + sum(map(len, mask_rows))) + header[24:]
    return header + table + xor + b"".join(mask_rows)


def icon_file(images, kind=1, hotspots=None):
    """images: (PIL image, bits, palette or None); kind 1 icon, 2 cursor."""
    blobs = [dib_image(img, bits, pal) for img, bits, pal in images]
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for i, ((img, bits, _), blob) in enumerate(zip(images, blobs)):
        w, h = img.size
        bits = 32 if bits == "png" else bits
        colours = (1 << bits) if bits < 8 else 0
        a, b = hotspots[i] if kind == 2 else (1, bits)
        out += struct.pack("<BBBBHHII", w % 256, h % 256, colours, 0, a, b, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


# --- PCX ---------------------------------------------------------------------------

def pcx_rle(line):
    out = bytearray()
    i = 0
    while i < len(line):
        run = 1
        while i + run < len(line) and line[i + run] == line[i] and run < 63:
            run += 1
        if run > 1 or line[i] >= 0xC0:
            out += bytes((0xC0 | run, line[i]))
        else:
            out.append(line[i])
        i += run
    return bytes(out)


def pcx_file(image, kind):
    """kind: 'p8' 8-bit palette, 'rgb' 24-bit planes, 'mono' 1-bit, 'p16' four 1-bit planes."""
    w, h = image.size
    bits, planes = {"p8": (8, 1), "rgb": (8, 3), "mono": (1, 1), "p16": (1, 4)}[kind]
    bpl = (w * bits + 7) // 8
    bpl += bpl % 2
    header_palette = bytes(48)
    if kind == "p16":
        header_palette = bytes(c for rgb in image.getpalette()[:48] for c in [rgb])
    header = struct.pack("<BBBBHHHHHH", 0x0A, 5, 1, bits, 0, 0, w - 1, h - 1, 72, 72)
    header += header_palette + b"\0" + struct.pack("<BHH", planes, bpl, 1)
    header += b"\0" * (128 - len(header))
    data = bytearray()
    for y in range(h):
        if kind == "rgb":
            px = [image.getpixel((x, y)) for x in range(w)]
            line = b"".join(bytes(p[c] for p in px) + b"\0" * (bpl - w) for c in range(3))
        elif kind == "p8":
            line = bytes(image.getpixel((x, y)) for x in range(w)) + b"\0" * (bpl - w)
        else:
            line = b""
            for p in range(planes):
                row = bytearray(bpl)
                for x in range(w):
                    if (image.getpixel((x, y)) >> p) & 1:
                        row[x // 8] |= 0x80 >> (x % 8)
                line += bytes(row)
        data += pcx_rle(line)
    tail = b""
    if kind == "p8":
        tail = b"\x0c" + bytes(image.getpalette()[:768]).ljust(768, b"\0")
    return header + bytes(data) + tail


# --- BMP ---------------------------------------------------------------------------

def bmp_file(image, bits, header=40, top_down=False, rle8=False):
    """BMP written by hand: 24-bit, 32-bit with bit fields (header 108), 8-bit
    palette (optionally run-length coded), or the 12-byte core header."""
    w, h = image.size
    palette = b""
    if bits == 8:
        entries = image.getpalette()[:768]
        entries += [0] * (768 - len(entries))
        triples = [entries[i:i + 3] for i in range(0, 768, 3)]
        palette = b"".join(bytes((b, g, r)) + (b"" if header == 12 else b"\0") for r, g, b in triples)
    rows = []
    order = range(h) if top_down else range(h - 1, -1, -1)
    for y in order:
        if bits == 8:
            row = bytes(image.getpixel((x, y)) for x in range(w))
        elif bits == 24:
            row = b"".join(bytes((b, g, r)) for r, g, b in (image.getpixel((x, y))[:3] for x in range(w)))
        else:
            row = b"".join(bytes((b, g, r, a)) for r, g, b, a in (image.convert("RGBA").getpixel((x, y)) for x in range(w)))
        rows.append(row)
    if rle8:
        data = bytearray()
        for row in rows:
            i = 0
            while i < len(row):
                run = 1
                while i + run < len(row) and row[i + run] == row[i] and run < 255:
                    run += 1
                data += bytes((run, row[i]))
                i += run
            data += b"\0\0"
        data += b"\0\1"
        pixels = bytes(data)
    else:
        pixels = b"".join(r + b"\0" * (-len(r) % 4) for r in rows)
    height = -h if top_down else h
    if header == 12:
        info = struct.pack("<IHHHH", 12, w, h, 1, bits)
    else:
        compression = 1 if rle8 else (3 if bits == 32 else 0)
        info = struct.pack("<IiiHHIIiiII", header, w, height, 1, bits, compression, len(pixels), 2835, 2835, 0, 0)
        if header == 108:
            info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
            info += b"BGRs" + b"\0" * 48
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels
