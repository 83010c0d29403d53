#!/usr/bin/env python3
"""Writes the SVG sources of the program's pictures into svg/ (and svg/frames/ for the
animated ones). render.sh turns them into the files of the resource library.

Every picture is built from the few shapes below, one palette and one stroke style:
flat fills, 1 px outlines in a darker shade of the fill, 1.5-2 px round line work.
Small pictures are drawn on a 16 unit grid with edges on whole or half pixels so they
stay sharp at their real size."""

import math
import os
import sys

# Palette. BRAND is the main window's title band colour.
INK = "#2d3a4a"
GREY = "#8c98a4"
LIGHT = "#d5dbe1"
PAPER = "#ffffff"
BG = "#f2f2f2"
RED, RED_D = "#e5484d", "#b3272c"
ORANGE, ORANGE_D = "#f28c28", "#c0631a"
YELLOW, YELLOW_D = "#ffc940", "#c9951a"
GREEN, GREEN_D, GREEN_L = "#3dbe77", "#23864f", "#c6ecd6"
TEAL, TEAL_D = "#1fa9a6", "#137a78"
BLUE, BLUE_D, BLUE_L = "#2f80ed", "#1d5bb0", "#dcebff"
PURPLE, PURPLE_D = "#7a3ad0", "#5320a0"
PINK, PINK_D = "#e25fc8", "#a83a92"
BRAND, BRAND_D = "#5800b0", "#3e007c"
APP, APP_D = "#f26522", "#c8461a"  # the program's own mark
BAND_GREEN = "#4ed888"  # title band of the popups and the simple view
SLIDER_FRAME = "#4b6d32"

OUTLINE = 1.0  # every outline
LINE = 1.5  # inner line work
BOLD = 2.0  # glyph strokes that must read at 13-16 px


def _attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append('%s="%s"' % (k.rstrip("_").replace("_", "-"), v))
    return " ".join(out)


def rect(x, y, w, h, fill="none", stroke=None, sw=OUTLINE, r=0, opacity=None, crisp=False):
    return "<rect %s/>" % _attrs(
        x=x, y=y, width=w, height=h, rx=r or None, fill=fill, stroke=stroke,
        stroke_width=sw if stroke else None, opacity=opacity,
        shape_rendering="crispEdges" if crisp else None)


def circle(cx, cy, r, fill="none", stroke=None, sw=OUTLINE, opacity=None):
    return "<circle %s/>" % _attrs(cx=cx, cy=cy, r=r, fill=fill, stroke=stroke,
                                   stroke_width=sw if stroke else None, opacity=opacity)


def path(d, fill="none", stroke=None, sw=LINE, join="round", cap="round", opacity=None,
         rule=None):
    return "<path %s/>" % _attrs(
        d=d, fill=fill, stroke=stroke, stroke_width=sw if stroke else None,
        stroke_linejoin=join if stroke else None, stroke_linecap=cap if stroke else None,
        opacity=opacity, fill_rule=rule)


def line(x1, y1, x2, y2, stroke=INK, sw=LINE, cap="round", opacity=None):
    return path("M%s %sL%s %s" % (x1, y1, x2, y2), stroke=stroke, sw=sw, cap=cap,
                opacity=opacity)


def poly(points, fill="none", stroke=None, sw=OUTLINE, join="round", opacity=None):
    d = "M" + "L".join("%s %s" % p for p in points) + "Z"
    return path(d, fill=fill, stroke=stroke, sw=sw, join=join, opacity=opacity)


def group(items, transform=None, opacity=None):
    return "<g %s>%s</g>" % (_attrs(transform=transform, opacity=opacity), "".join(items))


# Pixel font for the market badges and the 24-hour dial: sharp at any small size.
FONT = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "S": [".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."],
    "P": ["XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."],
    "I": ["XXX", ".X.", ".X.", ".X.", ".X.", ".X.", "XXX"],
    "D": ["XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "Q": [".XXX.", "X...X", "X...X", "X...X", "X.X.X", "X..X.", ".XX.X"],
    "2": ["XXX", "..X", "XXX", "X..", "XXX"],
    "4": ["X.X", "X.X", "XXX", "..X", "..X"],
}


def text_width(s):
    return sum(len(FONT[c][0]) for c in s) + len(s) - 1


def pixel_text(s, x, y, fill):
    cells = []
    for c in s:
        rows = FONT[c]
        for j, row in enumerate(rows):
            i = 0
            while i < len(row):
                if row[i] == "X":
                    k = i
                    while k < len(row) and row[k] == "X":
                        k += 1
                    cells.append(rect(x + i, y + j, k - i, 1, fill=fill, crisp=True))
                    i = k
                else:
                    i += 1
        x += len(rows[0]) + 1
    return "".join(cells)


def svg(w, h, items, vb=None):
    vb = vb or (w, h)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %s %s">%s</svg>\n' % (w, h, vb[0], vb[1], "".join(items)))


# ---------------------------------------------------------------- shared parts

def clock_face(cx, cy, r, rim, hour_deg=300, minute_deg=0, face=PAPER):
    def hand(deg, length):
        a = math.radians(deg - 90)
        return "L%.2f %.2f" % (cx + length * math.cos(a), cy + length * math.sin(a))
    return [
        circle(cx, cy, r, fill=face, stroke=rim, sw=LINE),
        path("M%s %s%s" % (cx, cy, hand(minute_deg, r - 2.2)), stroke=INK, sw=LINE),
        path("M%s %s%s" % (cx, cy, hand(hour_deg, r - 3.3)), stroke=INK, sw=LINE),
        circle(cx, cy, 0.9, fill=INK),
    ]


def letter_badge(fill, stroke, glyph):
    return [circle(8, 8, 7, fill=fill, stroke=stroke)] + glyph


def window_button(glyph, hover=None):
    items = []
    if hover == "close":
        items.append(rect(0, 0, 13, 13, fill=RED, r=2))
    elif hover:
        items.append(rect(0, 0, 13, 13, fill=PAPER, r=2, opacity=0.35))
    return items + glyph


# ---------------------------------------------------------------- 16 px pictures

def icon_add():
    return [circle(8, 8, 6.5, fill=GREEN, stroke=GREEN_D),
            line(8, 4.5, 8, 11.5, PAPER, BOLD), line(4.5, 8, 11.5, 8, PAPER, BOLD)]


def icon_ok():
    return [circle(8, 8, 6.5, fill=GREEN, stroke=GREEN_D),
            path("M4.8 8.2L7 10.4L11.3 5.8", stroke=PAPER, sw=BOLD)]


def icon_delete():
    return [rect(6.5, 1.5, 3, 2, stroke=RED_D),
            line(2.5, 3.5, 13.5, 3.5, RED_D, LINE),
            path("M4 5.5H12L11.3 14.5H4.7Z", fill=RED, stroke=RED_D, sw=OUTLINE),
            line(6.5, 7.5, 6.5, 12.5, PAPER, 1), line(9.5, 7.5, 9.5, 12.5, PAPER, 1)]


def icon_edit():
    pencil = [rect(6, 1.5, 4, 9.5, fill=YELLOW, stroke=YELLOW_D),
              rect(6, 1.5, 4, 2.2, fill=PINK, stroke=PINK_D),
              poly([(6, 11), (10, 11), (8, 14.5)], fill=PAPER, stroke=INK),
              poly([(7.3, 13.3), (8.7, 13.3), (8, 14.5)], fill=INK)]
    return [group(pencil, transform="rotate(45 8 8)"),
            line(2.5, 14.5, 6, 14.5, GREY, 1)]


def icon_search():
    return [circle(6.5, 6.5, 4.2, fill=BLUE_L, stroke=BLUE_D, sw=LINE),
            line(9.7, 9.7, 13.6, 13.6, INK, 2.4)]


def icon_save():
    return [path("M2.5 10V13.5H13.5V10", stroke=INK, sw=LINE),
            line(8, 2, 8, 9.5, BLUE, BOLD),
            path("M4.6 6.6L8 10L11.4 6.6", stroke=BLUE, sw=BOLD)]


def icon_play():
    return [circle(8, 8, 6.5, fill=BLUE, stroke=BLUE_D),
            poly([(6.3, 4.8), (11.2, 8), (6.3, 11.2)], fill=PAPER, stroke=PAPER, sw=0.6)]


def icon_reply():
    return [path("M6.5 3.5L2.5 7.5L6.5 11.5", stroke=BLUE, sw=BOLD),
            path("M3 7.5H9.5A4 4 0 0 1 13.5 11.5V13.5", stroke=BLUE, sw=BOLD)]


def icon_calculator():
    keys = []
    for row, y in enumerate((8, 11)):
        for col, x in enumerate((4, 7, 10)):
            keys.append(rect(x, y, 2, 2, fill=ORANGE if (row, col) == (1, 2) else PAPER,
                             crisp=True))
    return [rect(2.5, 1.5, 11, 13, fill="#5b6b7c", stroke=INK, r=1.5),
            rect(4, 3, 8, 3, fill=GREEN_L, crisp=True)] + keys


def icon_chart():
    return [rect(4, 9, 2, 4, fill=BLUE, crisp=True),
            rect(7, 6, 2, 7, fill=TEAL, crisp=True),
            rect(10, 3, 2, 10, fill=PURPLE, crisp=True),
            path("M2.5 2V13.5H14", stroke=INK, sw=OUTLINE, cap="square", join="miter")]


def icon_stock():
    return [rect(1.5, 1.5, 13, 13, fill=PAPER, stroke=GREY, r=1.5),
            path("M3.5 11.5L6.5 8L9 10L12 6", stroke=RED, sw=LINE),
            poly([(9.8, 4.6), (13.4, 3.6), (12.4, 7.2)], fill=RED, stroke=RED, sw=0.6)]


def icon_buy_stock():
    return [line(5.5, 2, 5.5, 14, RED_D, 1, cap="butt"),
            rect(4, 4, 3, 7, fill=RED, crisp=True),
            line(10.5, 4, 10.5, 15, BLUE_D, 1, cap="butt"),
            rect(9, 7, 3, 6, fill=BLUE, crisp=True)]


def icon_money():
    return [rect(1.5, 4.5, 13, 7, fill=GREEN_L, stroke=GREEN_D, r=1),
            circle(8, 8, 2.2, fill=GREEN),
            rect(3, 6, 1, 1, fill=GREEN_D, crisp=True),
            rect(12, 9, 1, 1, fill=GREEN_D, crisp=True)]


def icon_bank():
    cols = [rect(x, 7, 2, 4, fill=BLUE, crisp=True) for x in (3, 6, 9, 12)]
    return [poly([(1.5, 5.8), (8, 1.5), (14.5, 5.8)], fill=BLUE, stroke=BLUE_D),
            circle(8, 4.2, 0.9, fill=PAPER)] + cols + [
            rect(1.5, 11.5, 13, 2.5, fill=BLUE, stroke=BLUE_D)]


def icon_office():
    wins = [rect(x, y, 2, 2, fill="#ffe9a8", crisp=True) for y in (3, 6, 9) for x in (5, 9)]
    return [rect(3.5, 1.5, 9, 13, fill="#6f8196", stroke=INK)] + wins + [
            rect(7, 12, 2, 2.5, fill=INK, crisp=True)]


def icon_address():
    return [rect(2.5, 1.5, 11, 13, fill=ORANGE, stroke=ORANGE_D, r=1.5),
            rect(1.5, 4, 2, 1, fill=INK, crisp=True),
            rect(1.5, 7.5, 2, 1, fill=INK, crisp=True),
            rect(1.5, 11, 2, 1, fill=INK, crisp=True),
            circle(8.5, 6, 2, fill=PAPER),
            path("M5 12A3.5 3.2 0 0 1 12 12Z", fill=PAPER)]


def icon_diary():
    return [rect(12, 2.5, 1.5, 11, fill=LIGHT, crisp=True),
            rect(2.5, 1.5, 10, 13, fill=GREEN, stroke=GREEN_D, r=1),
            rect(5, 4, 5, 3, fill=PAPER, crisp=True),
            poly([(9, 1), (11, 1), (11, 6), (10, 5), (9, 6)], fill=RED),
            line(4, 1.5, 4, 14.5, GREEN_D, 1, cap="butt")]


def icon_schedule():
    cells = []
    for y in (8, 11):
        for x in (4, 7, 10):
            cells.append(rect(x, y, 2, 2, fill=BLUE if (x, y) == (7, 11) else LIGHT, crisp=True))
    return [rect(1.5, 2.5, 13, 12, fill=PAPER, stroke=INK, r=1.5),
            rect(2, 3, 12, 3, fill=RED, crisp=True),
            line(4.5, 1.5, 4.5, 4, INK, LINE), line(11.5, 1.5, 11.5, 4, INK, LINE)] + cells


def icon_work():
    return [rect(2.5, 2.5, 11, 12, fill=PAPER, stroke=INK, r=1.5),
            rect(5.5, 1.5, 5, 2.5, fill=GREY, stroke=INK, r=0.8),
            path("M4.3 7L5.3 8L7 6", stroke=GREEN, sw=1.3),
            line(8.5, 7, 11.5, 7, GREY, 1),
            path("M4.3 11L5.3 12L7 10", stroke=GREEN, sw=1.3),
            line(8.5, 11, 11.5, 11, GREY, 1)]


def icon_meeting():
    return [circle(10.8, 5, 2.2, fill=ORANGE),
            path("M6.8 13.5A4 4 0 0 1 14.8 13.5Z", fill=ORANGE),
            circle(5.5, 5.5, 2.4, fill=BLUE, stroke=PAPER, sw=0.8),
            path("M1.2 14.5A4.3 4.3 0 0 1 9.8 14.5Z", fill=BLUE, stroke=PAPER, sw=0.8)]


def icon_memorial():
    return [rect(2.5, 7.5, 11, 7, fill=PINK, stroke=PINK_D),
            rect(1.5, 5.5, 13, 2.5, fill=PINK, stroke=PINK_D),
            rect(7, 5.5, 2, 9, fill=YELLOW, crisp=True),
            path("M8 5.2C6.5 2 3.8 2.8 4.6 4.6C5.2 5.6 7 5.4 8 5.2Z", fill=YELLOW,
                 stroke=YELLOW_D, sw=0.8),
            path("M8 5.2C9.5 2 12.2 2.8 11.4 4.6C10.8 5.6 9 5.4 8 5.2Z", fill=YELLOW,
                 stroke=YELLOW_D, sw=0.8)]


def icon_korea():
    return [line(3, 1.5, 3, 14.5, INK, LINE),
            rect(4, 2.5, 10.5, 7.5, fill=PAPER, stroke=GREY),
            path("M6.6 6.2A2.6 2.6 0 0 1 11.8 6.2Z", fill=RED),
            path("M6.6 6.2A2.6 2.6 0 0 0 11.8 6.2Z", fill=BLUE)]


def icon_clock():
    return clock_face(8, 8, 6.5, BLUE_D, hour_deg=300, minute_deg=0)


def icon_24clock():
    w = text_width("24")
    return [path("M13.2 5.2A6 6 0 1 0 14 8", stroke=TEAL_D, sw=LINE),
            poly([(14.8, 2.6), (14.9, 6.6), (11.4, 5)], fill=TEAL_D, stroke=TEAL_D, sw=0.5),
            pixel_text("24", 8 - w // 2 - 1, 6, INK)]


def icon_alarm():
    return [circle(3.6, 3.6, 2.2, fill=ORANGE, stroke=ORANGE_D),
            circle(12.4, 3.6, 2.2, fill=ORANGE, stroke=ORANGE_D),
            line(4.5, 13, 3, 14.5, INK, LINE), line(11.5, 13, 13, 14.5, INK, LINE)] + \
        clock_face(8, 8.8, 5.6, ORANGE_D, hour_deg=60, minute_deg=0)


def icon_bell():
    return [path("M8 1.8C5.1 1.8 4 4.2 4 6.8V9.8L2.5 11.8V12.5H13.5V11.8L12 9.8V6.8"
                 "C12 4.2 10.9 1.8 8 1.8Z", fill=YELLOW, stroke=YELLOW_D, sw=OUTLINE),
            path("M6.4 13.3A1.7 1.7 0 0 0 9.6 13.3Z", fill=YELLOW_D),
            path("M6 4.8C6.3 4 6.9 3.6 7.5 3.5", stroke=PAPER, sw=1)]


def icon_key():
    ring = ("M5 3.6A4.4 4.4 0 1 0 9 10.1H10.2V12.4H12.1V10.1H12.9V12.4H14.8V5.9H9"
            "A4.4 4.4 0 0 0 5 3.6Z"
            "M5 6.4A1.6 1.6 0 1 1 5 9.6A1.6 1.6 0 1 1 5 6.4Z")
    return [path(ring, fill=YELLOW, stroke=YELLOW_D, sw=OUTLINE, rule="evenodd")]


def icon_site():
    return [circle(8, 8, 6.5, fill=BLUE_L, stroke=BLUE_D),
            path("M8 1.5C5.6 4 5.6 12 8 14.5M8 1.5C10.4 4 10.4 12 8 14.5", stroke=BLUE, sw=1),
            line(1.8, 8, 14.2, 8, BLUE, 1, cap="butt"),
            path("M2.8 4.8H13.2M2.8 11.2H13.2", stroke=BLUE, sw=1, cap="butt")]


def icon_short():
    return [rect(1.5, 2.5, 13, 11, fill=PAPER, stroke=INK, r=1),
            rect(2, 3, 12, 2, fill=BAND_GREEN, crisp=True),
            rect(4, 7, 5, 1, fill=GREY, crisp=True), rect(10, 7, 2, 1, fill=RED, crisp=True),
            rect(4, 9, 5, 1, fill=GREY, crisp=True), rect(10, 9, 2, 1, fill=BLUE, crisp=True),
            rect(4, 11, 5, 1, fill=GREY, crisp=True), rect(10, 11, 2, 1, fill=RED, crisp=True)]


def icon_demo():
    return [rect(1.5, 2.5, 13, 9, fill=INK, stroke=INK, r=1),
            poly([(6.5, 4.6), (10.4, 7), (6.5, 9.4)], fill=PAPER, stroke=PAPER, sw=0.5),
            rect(7, 12, 2, 1, fill=INK, crisp=True),
            line(4.5, 13.5, 11.5, 13.5, INK, LINE)]


def icon_youtube():
    stripes = [poly([(x, 2.9), (x + 2, 2.9), (x + 0.6, 5.7), (x - 1.4, 5.7)], fill=PAPER)
               for x in (4.2, 8.2, 12.2)]
    return [rect(1.5, 6.5, 13, 8, fill=INK, stroke=INK, r=1),
            group([rect(1.5, 2.5, 13, 3.5, fill=INK, stroke=INK, r=0.5)] + stripes,
                  transform="rotate(-12 1.5 6)"),
            poly([(6.5, 8.3), (10.2, 10.5), (6.5, 12.7)], fill=RED)]


def icon_excel():
    return [rect(1.5, 2.5, 13, 11, fill=PAPER, stroke=GREEN_D),
            rect(2, 3, 12, 2, fill=GREEN, crisp=True),
            line(6.5, 5, 6.5, 13, "#a7ddbe", 1, cap="butt"),
            line(10.5, 5, 10.5, 13, "#a7ddbe", 1, cap="butt"),
            line(2, 7.5, 14, 7.5, "#a7ddbe", 1, cap="butt"),
            line(2, 10.5, 14, 10.5, "#a7ddbe", 1, cap="butt")]


def icon_dart():
    return [path("M3.5 1.5H10L12.5 4V14.5H3.5Z", fill=PAPER, stroke=INK, sw=OUTLINE),
            path("M9.5 1.5V4.5H12.5", stroke=INK, sw=OUTLINE),
            line(5.5, 6.5, 10.5, 6.5, GREY, 1, cap="butt"),
            line(5.5, 8.5, 10.5, 8.5, GREY, 1, cap="butt"),
            line(5.5, 10.5, 8, 10.5, GREY, 1, cap="butt"),
            circle(10.8, 11.8, 2.6, fill=RED, stroke=RED_D),
            line(10.8, 10.4, 10.8, 12, PAPER, 1.2), circle(10.8, 13.2, 0.55, fill=PAPER)]


def icon_paxnet():
    return letter_badge(ORANGE, ORANGE_D, [
        path("M6.2 12.2V3.8H9A2.4 2.4 0 0 1 9 8.6H6.2", stroke=PAPER, sw=BOLD, join="miter",
             cap="butt")])


def icon_naver():
    return letter_badge(TEAL, TEAL_D, [
        path("M5.2 12.2V4.2L10.8 11.8V3.8", stroke=PAPER, sw=BOLD, join="miter", cap="butt")])


def icon_daum():
    return letter_badge(PURPLE, PURPLE_D, [
        path("M5.6 3.8V12.2H8A4.2 4.2 0 0 0 8 3.8Z", stroke=PAPER, sw=BOLD, join="miter",
             cap="butt")])


# ---------------------------------------------------------------- other sizes

def check_box(ticked):
    if not ticked:
        return [rect(0.5, 0.5, 10, 10, fill=PAPER, stroke=GREY, r=1.5)]
    return [rect(0.5, 0.5, 10, 10, fill=BLUE, stroke=BLUE_D, r=1.5),
            path("M2.6 5.6L4.6 7.6L8.4 3.4", stroke=PAPER, sw=1.6)]


def round_check(ticked):
    if not ticked:
        return [circle(5.5, 5.5, 5, fill=PAPER, stroke=GREY)]
    return [circle(5.5, 5.5, 5, fill=PAPER, stroke=BLUE_D), circle(5.5, 5.5, 2.6, fill=BLUE)]


def market_badge(label, fill, stroke):
    w = text_width(label)
    return [rect(0.5, 0.5, 40, 12, fill=fill, stroke=stroke, r=2),
            pixel_text(label, (41 - w) // 2, 3, PAPER)]


def slider_thumb(fill, stroke, grip):
    return [rect(0.5, 0.5, 10, 16, fill=fill, stroke=stroke, r=2),
            line(3.5, 5.5, 7.5, 5.5, grip, 1, cap="butt"),
            line(3.5, 8.5, 7.5, 8.5, grip, 1, cap="butt"),
            line(3.5, 11.5, 7.5, 11.5, grip, 1, cap="butt")]


def slider_back():
    return [rect(0, 0, 143, 23, fill=PAPER, opacity=0.18),
            rect(6.5, 9.5, 130, 4, fill=PAPER, stroke=SLIDER_FRAME, r=2)]


def progress_back():
    return [rect(0, 0, 227, 87, fill=BAND_GREEN, crisp=True),
            rect(2, 2, 223, 83, fill="#fbfcfc", crisp=True),
            rect(2, 2, 223, 4, fill=GREEN_L, crisp=True),
            rect(2, 81, 223, 4, fill=GREEN_L, crisp=True)]


def app_mark():
    # 32 unit grid: used for the 16 and 32 px icon, the 32 px PNG and the 256 px
    # desktop picture.
    # Orange tile: it must stand out on the purple, green and blue title bands.
    return [rect(1, 1, 30, 30, fill=APP, stroke=APP_D, sw=2, r=7),
            path("M6 23L12.5 16L17 20L25 10.5", stroke=PAPER, sw=3.2),
            poly([(20.6, 9), (27.2, 7.6), (26, 14.2)], fill=PAPER, stroke=PAPER, sw=1, join="round"),
            rect(6, 25.5, 20, 1.8, fill=YELLOW, r=0.9)]


# ---------------------------------------------------------------- animations

def busy_frame(k):
    # A ring of eight dots; the head moves one step clockwise per phase with a fading
    # tail. The program's orange reads on light and dark tray panels alike.
    items = []
    for i in range(8):
        age = (k - i) % 8
        a = math.radians(i * 45 - 90)
        x, y = round(8 + 5.3 * math.cos(a), 2), round(8 + 5.3 * math.sin(a), 2)
        if age < 3:
            items.append(circle(x, y, [1.9, 1.7, 1.6][age], fill=APP, stroke=APP_D, sw=0.6,
                                opacity=[1.0, 0.8, 0.6][age]))
        else:
            items.append(circle(x, y, 1.5, fill=GREY, opacity=0.55))
    return items


def history_frame(k):
    # The calculation list with a little clock whose hand goes round.
    return [rect(1.5, 1.5, 10, 13, fill=PAPER, stroke=INK, r=1),
            line(3.5, 4.5, 9.5, 4.5, GREY, 1, cap="butt"),
            line(3.5, 6.5, 9.5, 6.5, GREY, 1, cap="butt"),
            line(3.5, 8.5, 7, 8.5, GREY, 1, cap="butt"),
            line(3.5, 10.5, 6, 10.5, GREY, 1, cap="butt")] + \
        clock_face(11, 11, 4.2, BLUE_D, hour_deg=k * 45, minute_deg=k * 45, face=BLUE_L)[:1] + [
            path("M11 11L%.2f %.2f" % (11 + 2.6 * math.cos(math.radians(k * 45 - 90)),
                                        11 + 2.6 * math.sin(math.radians(k * 45 - 90))),
                 stroke=INK, sw=1.3),
            circle(11, 11, 0.8, fill=INK)]


def sparkle(cx, cy, r, fill):
    s = r * 0.35
    return poly([(cx, cy - r), (cx + s, cy - s), (cx + r, cy), (cx + s, cy + s), (cx, cy + r),
                 (cx - s, cy + s), (cx - r, cy), (cx - s, cy - s)], fill=fill)


def cheer_frame(k):
    # A smiling face hopping with its arms going up and down, sparkles around it.
    hop = [0, -1, -2, -1, 0, 0][k]
    up = k in (1, 2, 3)
    cy = 13 + hop
    arm_y = cy - 7 if up else cy + 2
    items = [
        path("M13.5 %sL9 %s" % (cy + 1, arm_y), stroke=YELLOW_D, sw=BOLD),
        path("M26.5 %sL31 %s" % (cy + 1, arm_y), stroke=YELLOW_D, sw=BOLD),
        circle(9, arm_y, 1.6, fill=YELLOW, stroke=YELLOW_D),
        circle(31, arm_y, 1.6, fill=YELLOW, stroke=YELLOW_D),
        circle(20, cy, 8, fill=YELLOW, stroke=YELLOW_D),
        path("M16.6 %sQ17.6 %s 18.6 %s" % (cy - 1.5, cy - 3.3, cy - 1.5), stroke=INK, sw=1.3),
        path("M21.4 %sQ22.4 %s 23.4 %s" % (cy - 1.5, cy - 3.3, cy - 1.5), stroke=INK, sw=1.3),
        path("M16.9 %sQ20 %s 23.1 %sZ" % (cy + 1.6, cy + 5.4, cy + 1.6), fill=RED_D,
             stroke=RED_D, sw=0.8),
        circle(15.2, cy + 1.8, 1.2, fill=PINK, opacity=0.55),
        circle(24.8, cy + 1.8, 1.2, fill=PINK, opacity=0.55),
    ]
    spots = [(4, 5, RED), (36, 6, BLUE), (5, 19, GREEN), (35, 19, PURPLE)]
    for i, (x, y, c) in enumerate(spots):
        big = (i + k) % 3 == 0
        items.append(sparkle(x, y, 3.2 if big else 1.8, c))
    return items


# ---------------------------------------------------------------- the list

def pictures():
    """name -> (width, height, items, viewBox or None)"""
    p = {}
    small = {
        "IMAGE_24CLOCK": icon_24clock, "IMAGE_ADD": icon_add, "IMAGE_ADDRESS": icon_address,
        "IMAGE_ALARM": icon_alarm, "IMAGE_BANK": icon_bank, "IMAGE_BELL": icon_bell,
        "IMAGE_BUY_STOCK": icon_buy_stock, "IMAGE_CALCULATOR": icon_calculator,
        "IMAGE_CHART": icon_chart, "IMAGE_CLOCK": icon_clock, "IMAGE_DELETE": icon_delete,
        "IMAGE_DEMO": icon_demo, "IMAGE_DIARY": icon_diary, "IMAGE_EDIT": icon_edit,
        "IMAGE_EXCEL": icon_excel, "IMAGE_KEY": icon_key, "IMAGE_KOREA": icon_korea,
        "IMAGE_MEETING": icon_meeting, "IMAGE_MEMORIAL": icon_memorial,
        "IMAGE_MONEY": icon_money, "IMAGE_OFFICE": icon_office, "IMAGE_OK": icon_ok,
        "IMAGE_PLAY": icon_play, "IMAGE_REPLY": icon_reply, "IMAGE_SAVE": icon_save,
        "IMAGE_SCHEDULE": icon_schedule, "IMAGE_SEARCH": icon_search,
        "IMAGE_SHORT": icon_short, "IMAGE_SITE": icon_site, "IMAGE_STOCK": icon_stock,
        "IMAGE_WORK": icon_work, "IMAGE_YOUTUBE": icon_youtube, "IMAGE_DART": icon_dart,
        "IMAGE_PAXNET": icon_paxnet, "IMAGE_NAVER": icon_naver, "IMAGE_DAUM": icon_daum,
    }
    for name, fn in small.items():
        p[name] = (16, 16, fn(), None)

    minimize = [rect(3, 8, 7, 2, fill=PAPER, crisp=True)]
    maximize = [rect(3.5, 3.5, 6, 6, stroke=PAPER), rect(3, 3, 7, 2, fill=PAPER, crisp=True)]
    restore = [path("M5.5 3.5H9.5V7.5", stroke=PAPER, sw=1, join="miter", cap="square"),
               rect(3.5, 5.5, 4, 4, stroke=PAPER), rect(3, 5, 5, 2, fill=PAPER, crisp=True)]
    close = [line(3.5, 3.5, 9.5, 9.5, PAPER, 1.7), line(9.5, 3.5, 3.5, 9.5, PAPER, 1.7)]
    for name, glyph, hover in (("MINIMIZE", minimize, True), ("MAXMIZE", maximize, True),
                               ("NORMAL", restore, True), ("CLOSE", close, "close")):
        p["IMAGE_" + name] = (13, 13, window_button(glyph), None)
        p["IMAGE_%s_ON" % name] = (13, 13, window_button(glyph, hover), None)

    p["IMAGE_CHECK"] = (11, 11, check_box(False), None)
    p["IMAGE_CHECKCLICK"] = (11, 11, check_box(True), None)
    p["IMAGE_RCHECK"] = (11, 11, round_check(False), None)
    p["IMAGE_RCHECKCLICK"] = (11, 11, round_check(True), None)
    p["IMAGE_KOSPI"] = (41, 13, market_badge("KOSPI", BLUE, BLUE_D), None)
    p["IMAGE_KOSDAQ"] = (41, 13, market_badge("KOSDAQ", ORANGE, ORANGE_D), None)
    p["IMAGE_SLIDERBACK"] = (143, 23, slider_back(), None)
    p["IMAGE_SLIDER"] = (11, 17, slider_thumb(PAPER, SLIDER_FRAME, GREY), None)
    p["IMAGE_SLIDEROVER"] = (11, 17, slider_thumb("#fff6d6", YELLOW_D, YELLOW_D), None)
    p["IMAGE_SLIDERGRAB"] = (11, 17, slider_thumb(GREEN_L, SLIDER_FRAME, SLIDER_FRAME), None)
    p["IMAGE_PROGRESS"] = (227, 87, progress_back(), None)
    p["IMAGE_MERVOK"] = (32, 32, app_mark(), None)
    for k in range(8):
        p["IMAGE_BUSY%d" % k] = (16, 16, busy_frame(k), None)
    # First frames of the animations stand as their PNG.
    p["IMAGE_HISTORY"] = (16, 16, history_frame(0), None)
    p["IMAGE_CHEER"] = (40, 24, cheer_frame(0), None)
    return p


def animations():
    return {"IMAGE_HISTORY": (16, 16, [history_frame(k) for k in range(8)]),
            "IMAGE_CHEER": (40, 24, [cheer_frame(k) for k in range(6)])}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "svg")
    os.makedirs(os.path.join(out, "frames"), exist_ok=True)
    for name, (w, h, items, vb) in sorted(pictures().items()):
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(svg(w, h, items, vb))
    for name, (w, h, frames) in sorted(animations().items()):
        for k, items in enumerate(frames):
            with open(os.path.join(out, "frames", "%s_%d.svg" % (name, k)), "w") as f:
                f.write(svg(w, h, items))


if __name__ == "__main__":
    main()
