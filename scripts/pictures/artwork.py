"""The program's own pictures: banner, logo, minimise button, program icon,
the desktop icons, and the consultation picture of the demo site."""

import io
import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

from .drawing import (coverage, ellipse_points, grained, leaf_points, paint, rounded_square_mask, scaled, shade,
                      vertical_gradient)
from .encoders import animated_gif_bytes, gif_bytes, icon_file, jpeg_bytes, png_bytes

# Where they go, from the top of the tree.
RESOURCES = os.path.join("src", "resources", "data")
DEMO_SITE = os.path.join("tools", "demo-server", "site", "kelpwing")
HICOLOR = os.path.join("packaging", "icons", "hicolor")
APP_ID = "io.github.lanque.Portal"
DESKTOP_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
CJK_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
CJK_FONT_SC = 2  # face index of the simplified-Chinese cut in the collection

# The main window's controls that pictures are drawn to fit: (left, top, width,
# height) as mainWindowLayout() places them (src/windows/main_window.cpp).
# tests/windows/picture_layout_test.cpp reads these rows and fails when the
# layout moves or resizes either control.
WINDOW_CONTROLS = {
    "超级按钮9": (941, -38, 56, 79),    # the minimise button, showing minimise.gif
    "图片框2": (510, 10, 83, 30),       # the consultation picture box
}

# Colours and sizes a reader may want to change.
BROWN = (132, 101, 71)          # the main window's brown
TILE = (247, 240, 226)          # the logo's pale tile
BANNER_SIZE = (998, 48)
BANNER_QUALITY = 97             # with the grain below: about 13 KB
BANNER_GRAIN = 4
LOGO_SIZE = (52, 47)
LOGO_QUALITY = 99               # with the grain below: about 3.3 KB
LOGO_GRAIN = 3
MINIMISE_SIZE = (61, 80)
MINIMISE_BLACK_ROWS = 31        # rows 0..30: the mask colour
MINIMISE_DISC = (28.0, 63.0, 14.0)  # centre x, y and radius, picture pixels
COUNSEL_FRAME_MS = [400, 400, 400, 900]


def _centred_origin(control, size):
    """Where a picture's pixel (0, 0) lands in the window when it is centred
    in the control."""
    left, top, width, height = control
    return (left + (width - size[0]) // 2, top + (height - size[1]) // 2)


MINIMISE_ORIGIN = _centred_origin(WINDOW_CONTROLS["超级按钮9"], MINIMISE_SIZE)
COUNSEL_ORIGIN = WINDOW_CONTROLS["图片框2"][:2]
COUNSEL_SIZE = WINDOW_CONTROLS["图片框2"][2:]


# --- the mascot ----------------------------------------------------------------

INK = (24, 26, 34)              # the bird's black
SHEEN = (46, 70, 118)           # blue sheen of wing and tail
WHITE = (250, 250, 246)


def mascot(size):
    """The magpie, facing right, on a transparent square of the given size."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))

    def part(points_fn):
        return coverage((size, size), lambda d, s: d.polygon(scaled(points_fn(), s * size), fill=255))

    tail = part(lambda: [(0.40, 0.56), (0.31, 0.62), (0.06, 0.93), (0.12, 0.97), (0.20, 0.94), (0.46, 0.66)])
    tail_sheen = part(lambda: [(0.37, 0.61), (0.33, 0.64), (0.11, 0.92), (0.15, 0.93)])
    body = part(lambda: ellipse_points(0.54, 0.56, 0.25, 0.20, -18))
    belly = part(lambda: ellipse_points(0.63, 0.66, 0.17, 0.12, -28))
    wing = part(lambda: ellipse_points(0.45, 0.55, 0.20, 0.095, 24))
    patch = part(lambda: ellipse_points(0.49, 0.50, 0.11, 0.04, 20))
    head = part(lambda: ellipse_points(0.73, 0.34, 0.145, 0.14))
    beak = part(lambda: [(0.84, 0.28), (0.985, 0.35), (0.84, 0.40)])
    eye = part(lambda: ellipse_points(0.77, 0.31, 0.045, 0.045))
    pupil = part(lambda: ellipse_points(0.785, 0.31, 0.024, 0.026))
    glint = part(lambda: ellipse_points(0.775, 0.296, 0.011, 0.011))

    def leg(x0, y0, x1, y1):
        return coverage((size, size), lambda d, s: d.line([(x0 * s * size, y0 * s * size), (x1 * s * size, y1 * s * size)],
                                                            fill=255, width=max(1, int(0.035 * s * size))))

    legs = ImageChops.lighter(leg(0.57, 0.72, 0.55, 0.86), leg(0.64, 0.72, 0.64, 0.86))
    feet = ImageChops.lighter(leg(0.50, 0.87, 0.59, 0.87), leg(0.60, 0.87, 0.69, 0.87))

    paint(img, (92, 78, 66), ImageChops.lighter(legs, feet))
    paint(img, INK, tail)
    paint(img, SHEEN, ImageChops.multiply(tail_sheen, tail))
    paint(img, INK, body)
    paint(img, WHITE, ImageChops.multiply(belly, body))
    paint(img, (30, 38, 60), wing)
    paint(img, WHITE, ImageChops.multiply(patch, wing))
    paint(img, INK, head)
    paint(img, (70, 70, 76), beak)
    paint(img, WHITE, eye)
    paint(img, INK, pupil)
    paint(img, (255, 255, 255), glint)
    return img


def icon_picture(size):
    """The mascot on an opaque brown rounded square, as RGBA."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    square = rounded_square_mask((size, size), size * 0.17)
    fill = vertical_gradient((size, size), shade(BROWN, 22), shade(BROWN, -14)).convert("RGBA")
    img = Image.composite(fill, img, square)
    # A pale disc behind the bird so the black reads on brown.
    disc = coverage((size, size), lambda d, s: d.ellipse([0.16 * size * s, 0.14 * size * s,
                                                          0.86 * size * s, 0.84 * size * s], fill=255))
    paint(img, shade(BROWN, 84), ImageChops.multiply(disc, square), 0.75)
    bird = mascot(size)
    img.alpha_composite(bird)
    img.putalpha(ImageChops.multiply(img.getchannel("A"), square))
    return img


# --- built-in pictures -----------------------------------------------------------

def banner():
    """Plain brown with faint leaves, seamless left to right (the label tiles it)."""
    w, h = BANNER_SIZE
    rng = random.Random(52)
    img = Image.new("RGB", (w, h), BROWN)
    # Three depths of leaves: large and faintest behind, small and clearer in front.
    for count, sizes, strength in ((28, (30, 46), 4), (60, (16, 30), 6), (70, (8, 16), 7)):
        layers = {+1: [], -1: []}
        for _ in range(count):
            length = rng.uniform(*sizes)
            leaf = (rng.uniform(0, w), rng.uniform(-4, h + 4), length, length * rng.uniform(0.34, 0.46),
                    rng.uniform(0, 360))
            layers[rng.choice((+1, -1))].append(leaf)
        for sign, leaves in sorted(layers.items()):
            paint(img, shade(BROWN, strength * sign), coverage((w, h), lambda d, s, leaves=leaves: draw_leaves(d, s, leaves, w)))
            paint(img, shade(BROWN, -strength * sign // 2), coverage((w, h), lambda d, s, leaves=leaves: draw_veins(d, s, leaves, w)))
    return grained(img, rng, BANNER_GRAIN)  # so the brown is not flat


def draw_leaves(d, s, leaves, wrap):
    for cx, cy, length, width, angle in leaves:
        for dx in (-wrap, 0, wrap):
            d.polygon(scaled(leaf_points(cx + dx, cy, length, width, angle), s), fill=255)


def draw_veins(d, s, leaves, wrap):
    """The midrib and a few side veins of each leaf."""
    for cx, cy, length, width, angle in leaves:
        a = math.radians(angle)
        ux, uy = math.cos(a), math.sin(a)
        vx, vy = -uy, ux
        for dx in (-wrap, 0, wrap):
            x0, y0 = cx + dx, cy
            d.line([((x0 - 0.45 * length * ux) * s, (y0 - 0.45 * length * uy) * s),
                    ((x0 + 0.42 * length * ux) * s, (y0 + 0.42 * length * uy) * s)], fill=255, width=max(1, int(0.5 * s)))
            if length < 16:
                continue
            for t in (-0.2, 0.0, 0.2):
                bx, by = x0 + t * length * ux, y0 + t * length * uy
                for side in (-1, 1):
                    ex = bx + 0.18 * length * ux + side * 0.28 * width * vx
                    ey = by + 0.18 * length * uy + side * 0.28 * width * vy
                    d.line([(bx * s, by * s), (ex * s, ey * s)], fill=255, width=max(1, int(0.35 * s)))


def logo(banner_image):
    w, h = LOGO_SIZE
    img = banner_image.crop((0, 0, w, h)).convert("RGBA")
    tile = vertical_gradient((w, h), (252, 248, 238), (236, 226, 206))
    tile = grained(tile, random.Random(47), LOGO_GRAIN).convert("RGBA")
    img = Image.composite(tile, img, rounded_square_mask((w, h), 8))
    # The picture box shows only the top-left 48 x 44: centre the bird there.
    bird = mascot(42)
    img.alpha_composite(bird, (3, 1))
    return img.convert("RGB")


def minimise_picture(banner_decoded):
    """The round button on the banner it covers, so the window shows no seam."""
    w, h = MINIMISE_SIZE
    ox, oy = MINIMISE_ORIGIN
    bw, bh = banner_decoded.size
    img = Image.new("RGB", (w, h), (0, 0, 0))
    for y in range(MINIMISE_BLACK_ROWS, h):
        for x in range(w):
            img.putpixel((x, y), banner_decoded.getpixel(((ox + x) % bw, (oy + y) % bh)))
    cx, cy, r = MINIMISE_DISC
    rgba = img.convert("RGBA")

    def circle(cx, cy, r):
        return coverage((w, h), lambda d, s: d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], fill=255))

    shadow = circle(cx + 0.6, cy + 1.2, r + 0.4).filter(ImageFilter.GaussianBlur(1.0))
    paint(rgba, (40, 28, 18), shadow, 0.55)
    paint(rgba, (118, 120, 128), circle(cx, cy, r))
    face = vertical_gradient((w, h), (0, 0, 0), (0, 0, 0))
    top, bottom = int(cy - r), int(cy + r)
    for y in range(h):
        t = min(1.0, max(0.0, (y - top) / (bottom - top)))
        c = tuple(int(round(a + (b - a) * t)) for a, b in zip((232, 235, 240), (132, 139, 152)))
        face.paste(c, (0, y, w, y + 1))
    inner = circle(cx, cy, r - 1.1)
    rgba = Image.composite(face.convert("RGBA"), rgba, inner)
    gloss = coverage((w, h), lambda d, s: d.ellipse([(cx - r * 0.72) * s, (cy - r * 0.9) * s,
                                                     (cx + r * 0.72) * s, (cy - r * 0.22) * s], fill=255))
    paint(rgba, (255, 255, 255), ImageChops.multiply(gloss, inner), 0.7)
    bar = lambda dy: coverage((w, h), lambda d, s: d.rounded_rectangle(
        [(cx - 6.5) * s, (cy - 1.5 + dy) * s, (cx + 6.5) * s, (cy + 1.5 + dy) * s], 1.2 * s, fill=255))
    paint(rgba, (62, 68, 82), bar(1.0), 0.9)
    paint(rgba, (255, 255, 255), bar(0.0))
    picture = rgba.convert("RGB")
    return indexed_with_black(picture)


def indexed_with_black(picture):
    """Index 0 is pure black and nothing else is: the top-left pixel is the
    button's mask colour."""
    w, h = picture.size
    lower = picture.crop((0, MINIMISE_BLACK_ROWS, w, h)).quantize(255, Image.MEDIANCUT, dither=Image.NONE)
    palette = lower.getpalette()[: 255 * 3]
    for i in range(0, len(palette), 3):
        if palette[i:i + 3] == [0, 0, 0]:
            palette[i:i + 3] = [1, 1, 1]
    out = Image.new("P", (w, h), 0)
    out.putpalette([0, 0, 0] + palette)
    out.paste(lower.point(lambda i: i + 1), (0, MINIMISE_BLACK_ROWS))
    return out


def program_ico():
    ico = icon_file([(icon_picture(32), 32, None)])
    assert len(ico) == 4286, len(ico)
    return ico


# --- the consultation button of the demo site ------------------------------------

def counsel_frames(banner_decoded):
    w, h = COUNSEL_SIZE
    ox, oy = COUNSEL_ORIGIN
    under = banner_decoded.crop((ox, oy, ox + w, oy + h)).convert("RGBA")
    pill = coverage((w, h), lambda d, s: d.rounded_rectangle([0.5 * s, 2 * s, (w - 0.5) * s, (h - 2) * s], 12 * s, fill=255))
    inner = coverage((w, h), lambda d, s: d.rounded_rectangle([1.5 * s, 3 * s, (w - 1.5) * s, (h - 3) * s], 11 * s, fill=255))
    base = under.copy()
    paint(base, (176, 74, 16), pill)
    base = Image.composite(vertical_gradient((w, h), (255, 170, 66), (232, 98, 22)).convert("RGBA"), base, inner)
    gloss = coverage((w, h), lambda d, s: d.rounded_rectangle([3 * s, 4 * s, (w - 3) * s, 13 * s], 8 * s, fill=255))
    paint(base, (255, 255, 255), gloss, 0.22)
    bubble = coverage((w, h), lambda d, s: (
        d.ellipse([5 * s, 7.5 * s, 25 * s, 22 * s], fill=255),
        d.polygon([(8 * s, 18 * s), (6 * s, 25 * s), (14 * s, 20.5 * s)], fill=255)))
    paint(base, (255, 255, 255), bubble)
    font = ImageFont.truetype(CJK_FONT, 12, index=CJK_FONT_SC)
    text = Image.new("L", (w, h), 0)
    ImageDraw.Draw(text).text((29, 14.5), "在线咨询", font=font, fill=255, anchor="lm")
    shadow = ImageChops.offset(text, 0, 1)
    paint(base, (150, 60, 10), shadow, 0.6)
    paint(base, (255, 255, 255), text)

    frames = []
    for k in range(4):  # typing dots appear one by one, then the bubble is still
        f = base.copy()
        for i in range(3):
            lit = i < k
            colour = (232, 98, 22) if lit else (246, 200, 160)
            x = 10 + 5 * i
            dot = coverage((w, h), lambda d, s, x=x: d.ellipse([(x - 1.6) * s, (14.8 - 1.6) * s,
                                                                (x + 1.6) * s, (14.8 + 1.6) * s], fill=255))
            paint(f, colour, dot)
        online = (64, 210, 80) if k % 2 == 0 else (170, 240, 170)
        ring = coverage((w, h), lambda d, s: d.ellipse([20.5 * s, 5 * s, 27.5 * s, 12 * s], fill=255))
        dot = coverage((w, h), lambda d, s: d.ellipse([21.7 * s, 6.2 * s, 26.3 * s, 10.8 * s], fill=255))
        paint(f, (255, 255, 255), ring)
        paint(f, online, dot)
        frames.append(f.convert("RGB"))
    return frames


# --- what the script writes ------------------------------------------------------------

def pictures():
    """The built-in pictures and the demo site's, by path from the top of the
    tree. The logo, the minimise button and the consultation picture continue
    the banner as the program shows it: decoded from its JPEG."""
    banner_jpg = jpeg_bytes(banner(), BANNER_QUALITY)
    banner_decoded = Image.open(io.BytesIO(banner_jpg)).convert("RGB")
    return {
        os.path.join(RESOURCES, "banner.jpg"): banner_jpg,
        os.path.join(RESOURCES, "logo.jpg"): jpeg_bytes(logo(banner_decoded), LOGO_QUALITY, subsampling=0),
        os.path.join(RESOURCES, "minimise.gif"): gif_bytes(minimise_picture(banner_decoded)),
        os.path.join(RESOURCES, "program.ico"): program_ico(),
        os.path.join(DEMO_SITE, "counseling_style_52.gif"):
            animated_gif_bytes(counsel_frames(banner_decoded), COUNSEL_FRAME_MS),
    }


def hicolor_icons():
    """The icon the desktop entry names, at every size the menus ask for, by
    path inside a hicolor theme folder."""
    return {os.path.join(f"{size}x{size}", "apps", f"{APP_ID}.png"): png_bytes(icon_picture(size))
            for size in DESKTOP_ICON_SIZES}


def icon_pngs(sizes):
    """The program icon as PNGs of the given sizes, by file name."""
    return {f"lanque-portal-{size}.png": png_bytes(icon_picture(size)) for size in sizes}
