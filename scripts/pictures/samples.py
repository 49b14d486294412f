"""Small pictures of every kind the decoders read, for the tests and as seeds
of the picture fuzzer. Their colours are what tests/picture expects."""

import io
import os

from PIL import Image, ImageDraw

from .encoders import animated_gif_bytes, bmp_file, icon_file, jpeg_bytes, pcx_file

SAMPLES = os.path.join("tests", "data", "pictures")
CORPUS = os.path.join("tests", "fuzz-picture", "corpus")
# The samples the fuzzer starts from, as they are; its corpus folder also
# holds regression inputs that are not ours.
FUZZ_SEEDS = ("sample.bmp", "sample-rle8.bmp", "sample32.bmp", "sample.jpg", "sample-progressive.jpg",
              "sample.ico", "sample.cur", "sample.gif", "sample8.pcx", "sample24.pcx", "sample4.pcx", "multi.ico")

# Quadrant colours of the still samples: top-left, top-right, bottom-left, bottom-right.
QUADRANTS = [(200, 30, 40), (30, 160, 60), (40, 60, 200), (240, 220, 40)]


def quadrants(w, h):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    hw, hh = w // 2, h // 2
    for i, (x0, y0, x1, y1) in enumerate([(0, 0, hw, hh), (hw, 0, w, hh), (0, hh, hw, h), (hw, hh, w, h)]):
        d.rectangle([x0, y0, x1 - 1, y1 - 1], fill=QUADRANTS[i])
    return img


def filled(size, colour, alpha_corner=False):
    img = Image.new("RGBA", size, colour + (255,))
    if alpha_corner:
        img.putpixel((0, 0), (0, 0, 0, 0))
    return img


def samples():
    """Every sample, by file name."""
    files = {}
    bmp = io.BytesIO()
    quadrants(16, 12).save(bmp, "BMP")
    files["sample.bmp"] = bmp.getvalue()
    files["sample.jpg"] = jpeg_bytes(quadrants(32, 24), 90)
    files["sample-grey.jpg"] = jpeg_bytes(quadrants(32, 24).convert("L"), 90)
    files["sample-cmyk.jpg"] = jpeg_bytes(quadrants(32, 24).convert("CMYK"), 90)
    out = io.BytesIO()
    quadrants(32, 24).save(out, "JPEG", quality=90, progressive=True)
    files["sample-progressive.jpg"] = out.getvalue()

    # Other kinds of BMP, for the check that their rows are all there.
    indexed = quadrants(18, 10).quantize(4, dither=Image.NONE)
    files["sample8.bmp"] = bmp_file(indexed, 8)
    files["sample-rle8.bmp"] = bmp_file(indexed, 8, rle8=True)
    files["sample-core.bmp"] = bmp_file(quadrants(18, 10), 24, header=12)
    translucent = quadrants(18, 10).convert("RGBA")
    translucent.putpixel((0, 0), (0, 0, 0, 0))
    files["sample32.bmp"] = bmp_file(translucent, 32, header=108, top_down=True)

    ico = quadrants(16, 16).convert("RGBA")
    ico.putpixel((0, 0), (0, 0, 0, 0))
    files["sample.ico"] = icon_file([(ico, 32, None)])
    files["sample-png.ico"] = icon_file([(ico, "png", None)])
    files["sample.cur"] = icon_file([(quadrants(32, 32).convert("RGBA"), 32, None)], kind=2, hotspots=[(3, 4)])

    # Three frames; the later ones are stored as the changed rectangle only, so
    # a decoder must composite to get them whole.
    red = Image.new("RGB", (20, 16), (220, 40, 40))
    second = red.copy()
    ImageDraw.Draw(second).rectangle([2, 2, 7, 7], fill=(40, 200, 60))
    third = second.copy()
    ImageDraw.Draw(third).rectangle([12, 8, 17, 13], fill=(40, 80, 220))
    files["sample.gif"] = animated_gif_bytes([red, second, third], [100, 200, 300])

    # 8-bit: a ramp through the palette so indices of 0xC0 and above occur,
    # and long runs (over 63) on the last rows.
    p8 = Image.new("P", (70, 10))
    p8.putpalette([v for i in range(256) for v in (i, 255 - i, (i * 7) % 256)])
    for y in range(10):
        for x in range(70):
            p8.putpixel((x, y), (x * 4 + y) % 256 if y < 6 else 200)
    files["sample8.pcx"] = pcx_file(p8, "p8")
    files["sample24.pcx"] = pcx_file(quadrants(19, 10), "rgb")
    mono = Image.new("P", (13, 5))
    for y in range(5):
        for x in range(13):
            mono.putpixel((x, y), (x + y) % 2)
    files["sample1.pcx"] = pcx_file(mono, "mono")
    p16 = Image.new("P", (16, 4))
    p16.putpalette([v for i in range(16) for v in (i * 16, 255 - i * 16, 128)] + [0] * 720)
    for y in range(4):
        for x in range(16):
            p16.putpixel((x, y), x)
    files["sample4.pcx"] = pcx_file(p16, "p16")

    # The tray rule: the first 16-pixel image with at least 16 colours.
    # 32 px 8-bit (red), 16 px 1-bit (black), 16 px 4-bit (green), 16 px 32-bit (blue).
    files["multi.ico"] = icon_file([
        (filled((32, 32), (220, 30, 30)), 8, [(220, 30, 30)]),
        (filled((16, 16), (0, 0, 0)), 1, [(0, 0, 0), (255, 255, 255)]),
        (filled((16, 16), (0, 170, 0)), 4, [(0, 0, 0), (0, 170, 0)]),
        (filled((16, 16), (30, 30, 220)), 32, None),
    ])
    # None qualifies: the last image (24 px, grey) is taken.
    files["multi-fallback.ico"] = icon_file([
        (filled((16, 16), (255, 255, 255)), 1, [(0, 0, 0), (255, 255, 255)]),
        (filled((32, 32), (200, 120, 0)), 4, [(200, 120, 0)]),
        (filled((24, 24), (128, 128, 128)), 32, None),
    ])
    return files


def pictures():
    """The samples and the fuzzer's seeds, by path from the top of the tree."""
    files = samples()
    out = {os.path.join(SAMPLES, name): data for name, data in sorted(files.items())}
    out.update({os.path.join(CORPUS, name): files[name] for name in FUZZ_SEEDS})
    return out
