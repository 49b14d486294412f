#!/usr/bin/python3
# A tray item made the way most applications make theirs (libayatana-
# appindicator, with a one-item menu), to show that the tray host under test
# works at all. Prints "chosen" and exits 0 when its menu item is chosen.
#
#   reference_item.py FOLDER    (where its icon, a plain square, is written)
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("AyatanaAppIndicator3", "0.1")
from gi.repository import AyatanaAppIndicator3 as AppIndicator  # noqa: E402
from gi.repository import GdkPixbuf, Gtk  # noqa: E402

icon = os.path.join(sys.argv[1], "reference-item.png")
square = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, True, 8, 22, 22)
square.fill(0x2E7D32FF)
square.savev(icon, "png", [], [])

indicator = AppIndicator.Indicator.new(
    "lanque-reference-item", icon, AppIndicator.IndicatorCategory.APPLICATION_STATUS)
indicator.set_status(AppIndicator.IndicatorStatus.ACTIVE)


def chosen(_item):
    print("chosen", flush=True)
    Gtk.main_quit()


menu = Gtk.Menu()
item = Gtk.MenuItem(label="Quit")
item.connect("activate", chosen)
menu.append(item)
menu.show_all()
indicator.set_menu(menu)
Gtk.main()
