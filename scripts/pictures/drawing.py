"""Anti-aliased shapes, gradients and grain, all from fixed inputs."""

import math

from PIL import Image, ImageDraw, ImageFilter

SUPER = 8                       # supersampling for anti-aliased shapes


def ellipse_points(cx, cy, rx, ry, angle=0.0, n=72):
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def leaf_points(cx, cy, length, width, angle, n=24):
    """A pointed leaf: two arcs meeting at the tip and the stalk end."""
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    upper, lower = [], []
    for i in range(n + 1):
        t = i / n
        x = (t - 0.5) * length
        y = 0.5 * width * math.sin(math.pi * t) ** 0.8 * (1.0 - 0.25 * t)
        upper.append((x, -y))
        lower.append((x, y))
    outline = upper + lower[::-1]
    return [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in outline]


def scaled(points, s):
    return [(x * s, y * s) for x, y in points]


def coverage(size, shapes):
    """An anti-aliased mask: shapes(draw, s) draws in pixel units times s."""
    w, h = size
    big = Image.new("L", (w * SUPER, h * SUPER), 0)
    shapes(ImageDraw.Draw(big), SUPER)
    return big.resize((w, h), Image.BOX)


def rounded_square_mask(size, radius):
    w, h = size
    return coverage(size, lambda d, s: d.rounded_rectangle([0, 0, w * s - 1, h * s - 1], radius * s, fill=255))


def paint(image, colour, mask, opacity=1.0):
    """Lays colour over image where mask covers it (straight alpha)."""
    if opacity != 1.0:
        mask = mask.point(lambda v: int(round(v * opacity)))
    if image.mode == "RGBA":
        layer = Image.new("RGBA", image.size, colour + (0,))
        layer.putalpha(mask)
        image.alpha_composite(layer)
    else:
        image.paste(Image.new(image.mode, image.size, colour), (0, 0), mask)


def vertical_gradient(size, top, bottom):
    w, h = size
    g = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        g.putpixel((0, y), tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)))
    return g.resize((w, h), Image.NEAREST)


def shade(colour, delta):
    return tuple(max(0, min(255, c + delta)) for c in colour)


def grained(img, rng, amount):
    """A fine paper grain of +-amount levels."""
    w, h = img.size
    grain = Image.frombytes("L", (w, h), bytes(rng.randrange(256) for _ in range(w * h)))
    grain = grain.filter(ImageFilter.GaussianBlur(0.5))
    return Image.composite(img.point(lambda v: min(255, v + amount)), img.point(lambda v: max(0, v - amount)), grain)
