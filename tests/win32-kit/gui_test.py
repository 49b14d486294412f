"""The Win32 kit's windows under Wine on the virtual display, driven from
outside like a user would: xdotool presses and keys, screenshots, and what
Windows says about the windows.

    gui_test.py DRIVER.exe [GROUP...]
"""

import os
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winsession import (GuiTest, Program, Screen, click, double_click, drag, eventually, key, main, run_tool,
                        save_screenshot, screen_size, tray_icons, x_windows)

PICTURES = pathlib.Path(__file__).resolve().parents[1] / "data" / "pictures"

RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)
MAGENTA, BROWN, GREY, WHITE = (255, 0, 255), (132, 101, 71), (128, 128, 128), (255, 255, 255)


class Windows(GuiTest):
    def test_framed_strip_is_centred_by_its_outer_size(self):
        strip = self.driver.open_shown("strip")
        self.assertTrue(strip)
        width, height = screen_size()
        self.assertEqual((strip["w"], strip["h"]), (203, 14))
        self.assertEqual((strip["x"], strip["y"]), ((width - 203) // 2, (height - 14) // 2))
        # The fixed thin frame takes 3 pixels a side; no caption.
        self.assertEqual((strip["cw"], strip["ch"]), (197, 8))
        self.assertEqual((strip["cx"], strip["cy"]), (strip["x"] + 3, strip["y"] + 3))

    def test_created_is_raised_before_the_window_shows(self):
        self.driver.request("open main", "opened main")
        self.assertTrue(self.driver.wait_for("created main visible 0"))
        self.assertEqual(self.driver.lines_from(0, "event main created"), ["event main created - 0 0 0 0"])

    def test_changing_the_border_keeps_the_outer_rectangle(self):
        before = self.driver.open_shown("main")
        self.assertTrue(before)
        words = self.driver.request("metrics", "metrics").split()
        fixed, sizable, edge = int(words[2]), int(words[4]), int(words[6])
        self.assertEqual(fixed, 3)
        cases = [
            # border, frame widths a side it may have
            ("2", {fixed}),  # the fixed thin frame
            ("6", {fixed + edge}),  # and a sunken client edge
            ("1", {fixed, sizable}),  # sizable: Wine draws it as wide as a fixed one
            ("5", {fixed + edge, sizable + edge}),
            ("0", {0}),  # no frame: the client is the whole window
        ]
        for border, sides in cases:
            with self.subTest(border=border):
                self.driver.request("border main " + border, "ok border")
                after = self.driver.info("main")
                self.assertEqual([after[k] for k in "xywh"], [before[k] for k in "xywh"])
                side = after["cx"] - after["x"]
                self.assertIn(side, sides)
                self.assertEqual((after["cw"], after["ch"], after["cy"] - after["y"]),
                                 (400 - 2 * side, 300 - 2 * side, side))
        self.assertEqual(self.driver.request("size main", "size main"), "size main 400 300")

    def test_round_corners_cut_the_window(self):
        self.assertTrue(self.driver.open_shown("backdrop"))
        shape = self.driver.open_shown("shape")
        self.assertTrue(shape)
        self.driver.request("round shape", "ok round")
        x, y, w, h = shape["x"], shape["y"], shape["w"], shape["h"]
        points = [
            # place, colour: the corners show the backdrop, and so do the last
            # column and row, which the region leaves out
            ((x, y), MAGENTA),
            ((x + w - 2, y), MAGENTA),
            ((x, y + h - 2), MAGENTA),
            ((x + w - 2, y + h - 2), MAGENTA),
            ((x + w - 1, y + h // 2), MAGENTA),
            ((x + w // 2, y + h - 1), MAGENTA),
            ((x + w // 2, y), BROWN),
            ((x, y + h // 2), BROWN),
            ((x + 4, y + 4), BROWN),
            ((x + w // 2, y + h // 2), BROWN),
        ]
        screen = eventually(lambda: (lambda s: s if s.at(x, y) == MAGENTA else None)(Screen()), 5) or Screen()
        for (px, py), colour in points:
            with self.subTest(x=px - x, y=py - y):
                self.assertEqual(screen.at(px, py), colour)

    def test_controls_stack_by_the_layout_first_row_on_top(self):
        w = self.driver.open_shown("stack")
        self.assertTrue(w)
        # The web view comes last where the system has a browser control.
        order = self.driver.request("stack stack", "stack stack").split()[2:]
        self.assertEqual(order[:5], ["tlabel", "red", "green", "cover", "under"])
        screen = Screen()
        for (px, py), colour in [((70, 70), RED), ((140, 120), GREEN), ((195, 15), BLUE), ((150, 30), GREY)]:
            with self.subTest(x=px, y=py):
                self.assertEqual(screen.at(w["x"] + px, w["y"] + py), colour)
        # The transparent label shows the blue label through, around its text.
        self.assertEqual(screen.at(w["x"] + 278, w["y"] + 58), BLUE)
        self.assertGreater(screen.count(WHITE, w["x"] + 200, w["y"] + 20, 80, 40), 10)

    def test_set_text_repaints_a_transparent_label(self):
        w = self.driver.open_shown("stack")
        self.assertTrue(w)

        def white():
            return Screen().count(WHITE, w["x"] + 200, w["y"] + 20, 80, 40)

        self.driver.request("text stack tlabel ", "ok text")
        self.assertEqual(eventually(lambda: white() == 0), True, "the old text stayed")
        self.driver.request("text stack tlabel 测试测试", "ok text")
        self.assertTrue(eventually(lambda: white() > 40), "the new text is not drawn")

    def test_opening_an_open_window_only_brings_it_forward(self):
        first = self.driver.open_shown("main")
        self.assertTrue(first)
        self.driver.request("state main 2", "ok state")
        self.assertTrue(eventually(lambda: self.driver.info("main")["iconic"]))
        self.assertEqual(self.driver.request("open main", "opened main"), "opened main 1")
        again = eventually(lambda: (lambda i: i if not i["iconic"] else None)(self.driver.info("main")))
        self.assertTrue(again, "a minimised window was not restored")
        self.assertEqual(self.driver.lines_from(0, "event main created"), ["event main created - 0 0 0 0"])

    def test_window_states_and_what_a_hidden_window_remembers(self):
        self.assertTrue(self.driver.open_shown("state"))
        width, height = screen_size()
        self.driver.request("state state 2", "ok state")
        self.assertTrue(eventually(lambda: self.driver.info("state")["iconic"]))
        self.driver.request("visible state 0", "ok visible")
        self.assertEqual(self.driver.info("state")["visible"], 0)
        self.driver.request("visible state 1", "ok visible")
        info = self.driver.info("state")
        self.assertEqual((info["visible"], info["iconic"]), (1, 1), "it did not come back minimised")
        self.driver.request("state state 1", "ok state")
        info = eventually(lambda: (lambda i: i if not i["iconic"] else None)(self.driver.info("state")))
        self.assertTrue(info, "centre did not restore it")
        self.assertEqual((info["x"], info["y"]), ((width - 300) // 2, (height - 200) // 2))
        # On a hidden window a state is only remembered.
        self.driver.request("visible state 0", "ok visible")
        self.driver.request("state state 3", "ok state")
        info = self.driver.info("state")
        self.assertEqual((info["visible"], info["zoomed"]), (0, 0))
        self.driver.request("visible state 1", "ok visible")
        self.assertTrue(eventually(lambda: self.driver.info("state")["zoomed"]), "the state was forgotten")

    def test_destruction_waits_until_the_handler_returns(self):
        w = self.driver.open_shown("main")
        self.assertTrue(w)
        click(w["x"] + 80, w["y"] + 95)  # destroy-self
        self.assertEqual(self.driver.wait_for("width-after-destroy")[1], "width-after-destroy 400")
        self.assertTrue(eventually(lambda: self.driver.info("main") is None), "the window stayed")

    def test_menu_bar_shows_visible_top_level_items(self):
        w = self.driver.open_shown("menubar")
        self.assertTrue(w)
        self.assertEqual(self.driver.request("menubar menubar", "menubar menubar"), "menubar menubar 编辑 帮助")
        # The bar takes its height from the client area.
        self.assertEqual((w["w"], w["h"]), (300, 200))
        self.assertLess(w["ch"], 200 - 3 - 3 - 15)


class Controls(GuiTest):
    def test_progress_position_reads_back_what_was_written(self):
        strip = self.driver.open_shown("strip")
        self.assertTrue(strip)
        for written, read in [(50, 50), (101, 101), (40000, 32767), (-5, 0)]:
            with self.subTest(written=written):
                self.assertEqual(self.driver.request("progress strip bar %d" % written, "progress strip bar"),
                                 "progress strip bar %d max 100" % read)
        # Past the maximum the bar is drawn full, no further.
        self.driver.request("progress strip bar 101", "progress strip bar")
        time.sleep(0.3)
        screen = Screen()
        y = strip["cy"] + 4
        # The bar is 196 wide in the 197-pixel client, inside its own edge.
        left, right = screen.at(strip["cx"] + 3, y), screen.at(strip["cx"] + 192, y)
        self.assertEqual(left, right, "the bar is not full")
        self.driver.request("progress strip bar 0", "progress strip bar")
        time.sleep(0.3)
        self.assertNotEqual(Screen().at(strip["cx"] + 3, y), left, "an empty bar looks full")

    def test_timer_ticks_and_stops(self):
        self.assertTrue(self.driver.open_shown("strip"))
        start = self.driver.line_count()
        self.driver.request("timer strip clock 1", "ok timer")
        self.assertTrue(self.driver.wait_for("event strip tick clock", start))
        self.driver.request("timer strip clock 0", "ok timer")
        after = self.driver.line_count()
        self.driver.sync()
        self.driver.sync()
        time.sleep(0.2)
        self.assertEqual(self.driver.lines_from(after + 1, "event strip tick"), [], "ticks after the timer stopped")

    def test_picture_box_shows_each_format_and_clears_on_anything_else(self):
        w = self.driver.open_shown("pictures")
        self.assertTrue(w)
        x, y = w["x"] + 11, w["y"] + 11  # inside the box, inside every sample
        cases = [("sample.bmp", True), ("sample.jpg", True), ("sample.ico", True), ("sample.cur", True),
                 ("sample.gif", True), ("sample8.pcx", True), ("sample24.pcx", True), ("", False),
                 ("../../CMakeLists.txt", False)]
        for name, picture in cases:
            with self.subTest(file=name):
                path = str(PICTURES / name) if name else ""
                self.driver.request("picture pictures box " + to_windows_path(path), "ok picture")
                if picture:
                    self.assertTrue(eventually(lambda: Screen().at(x, y) != YELLOW, 5), "the picture does not show")
                else:
                    self.assertTrue(eventually(lambda: Screen().at(x, y) == YELLOW, 5),
                                    "the background does not show")
                self.driver.request("picture pictures box ", "ok picture")
                self.assertTrue(eventually(lambda: Screen().at(x, y) == YELLOW, 5), "not cleared")

    def test_animated_gif_keeps_playing(self):
        w = self.driver.open_shown("pictures")
        self.assertTrue(w)
        self.driver.request("picture pictures box " + to_windows_path(str(PICTURES / "sample.gif")), "ok picture")

        def frame():
            s = Screen()
            return tuple(s.at(w["x"] + 10 + x, w["y"] + 10 + y) for y in range(0, 16, 2) for x in range(0, 20, 2))

        seen = [frame()]

        def played():
            now = frame()
            if now != seen[-1]:
                seen.append(now)
            return len(seen) >= 4

        self.assertTrue(eventually(played, 10), "the animation stopped after %d frames" % len(seen))

    def test_buttons_draw_their_picture_masked_and_their_caption(self):
        w = self.driver.open_shown("buttons")
        self.assertTrue(w)
        screen = Screen()
        face = screen.at(w["x"] + 12, w["y"] + 12)  # inside the raised button's edge
        # The picture's top rows are its transparent colour (black): the
        # flat button's face shows there; its disc shows below.
        self.assertEqual(screen.at(w["x"] + 128, w["y"] + 14), face)
        self.assertGreater(screen.count(WHITE, w["x"] + 100, w["y"] + 40, 56, 49), 20, "no disc")
        # Caption pixels, far darker than the face, inside the raised button.
        dark = sum(1 for y in range(15, 35) for x in range(15, 85)
                   if sum(screen.at(w["x"] + x, w["y"] + y)) < sum(face) - 300)
        self.assertGreater(dark, 10, "no caption")
        # What assistive technology reads: the caption, or the picture's name.
        self.assertEqual(self.driver.request("name buttons 确定", "name"), "name buttons 确定 确定")
        self.assertEqual(self.driver.request("name buttons round", "name"), "name buttons round 隐藏到托盘")
        self.driver.request("text buttons 确定 好", "ok text")
        self.assertEqual(self.driver.request("name buttons 确定", "name"), "name buttons 确定 好")


class Input(GuiTest):
    def resting_moved(self, window, start):
        """Where the window came to rest, once it has left `start`; None until then."""
        first = self.driver.info(window)
        if (first["x"], first["y"]) == (start["x"], start["y"]):
            return None
        # The window manager may still be carrying out the move.
        time.sleep(0.2)
        second = self.driver.info(window)
        return second if (second["x"], second["y"]) == (first["x"], first["y"]) else None

    def test_dragging_by_a_label_moves_the_window_and_by_a_button_does_not(self):
        w = self.driver.open_shown("drag")
        self.assertTrue(w)
        start = self.driver.line_count()
        drag(w["x"] + 50, w["y"] + 20, w["x"] + 150, w["y"] + 80)
        moved = eventually(lambda: self.resting_moved("drag", w), 5)
        self.assertTrue(moved, "the window did not move")
        self.assertLessEqual(abs(moved["x"] - w["x"] - 100), 6)
        self.assertLessEqual(abs(moved["y"] - w["y"] - 60), 6)
        self.driver.sync()
        self.assertEqual(self.events_from(start, "drag"), [], "a drag press reached the label")

        start = self.driver.line_count()
        drag(moved["x"] + 60, moved["y"] + 115, moved["x"] + 160, moved["y"] + 175)
        self.driver.sync()
        after = self.driver.info("drag")
        self.assertEqual((after["x"], after["y"]), (moved["x"], moved["y"]), "pressing a button moved the window")
        self.assertEqual(self.events_from(start, "drag"), ["pressed btn", "released btn"])

    def test_a_click_on_a_drag_handle_is_a_release_on_it(self):
        w = self.driver.open_shown("drag")
        self.assertTrue(w)
        start = self.driver.line_count()
        click(w["x"] + 230, w["y"] + 120)  # the picture box
        self.assertTrue(self.driver.wait_for("event drag released pic", start))
        self.assertEqual(self.events_from(start, "drag"), ["released pic"])
        self.assertEqual((self.driver.info("drag")["x"]), w["x"])

    def test_presses_and_releases_with_client_coordinates_and_keys(self):
        w = self.driver.open_shown("nodrag")
        self.assertTrue(w)
        cases = [
            # where (window client), modifier, expected lines
            ((30, 110), None, ["pressed btn 10 10 0", "released btn 10 10 0", "clicked btn 0 0 0"]),
            ((50, 20), "ctrl", ["pressed bar 50 20 1", "released bar 50 20 1"]),
            ((230, 120), "shift", ["pressed pic 30 20 2", "released pic 30 20 2"]),
            ((25, 205), None, ["pressed tl 5 5 0", "released tl 5 5 0"]),
        ]
        for (x, y), modifier, expected in cases:
            with self.subTest(x=x, y=y, modifier=modifier):
                start = self.driver.line_count()
                click(w["cx"] + x, w["cy"] + y, modifiers=modifier)
                self.driver.wait_for("event nodrag " + expected[-1].split()[0], start, 5)
                self.driver.sync()
                got = [" ".join(line.split()[2:7]) for line in self.driver.lines_from(start, "event nodrag")]
                self.assertEqual(got, expected)


    def test_each_click_of_a_double_click_clicks_a_button(self):
        w = self.driver.open_shown("nodrag")
        self.assertTrue(w)
        start = self.driver.line_count()
        double_click(w["cx"] + 60, w["cy"] + 115)
        eventually(lambda: len(self.driver.lines_from(start, "event nodrag clicked")) >= 2, 5)
        self.driver.sync()
        self.assertEqual(self.events_from(start, "nodrag"), ["pressed btn", "released btn", "clicked btn"] * 2)

    def test_tab_goes_round_the_tab_stops_and_space_clicks(self):
        w = self.driver.open_shown("main")
        self.assertTrue(w)
        click(w["x"] + 300, w["y"] + 250)  # the background: no control has the focus
        cases = [
            # keys, the button they click
            ("Tab space", "b1"),
            ("Tab space", "destroy-self"),
        ]
        for keys, button in cases:
            with self.subTest(keys=keys):
                start = self.driver.line_count()
                for k in keys.split():
                    key(k)
                self.assertTrue(self.driver.wait_for("event main clicked " + button, start, 5))


class Modal(GuiTest):
    def click_first_button(self, w):
        click(w["x"] + 60, w["y"] + 35)  # the 80 x 30 button at (20, 20)

    def test_other_windows_take_no_input_until_the_modal_window_is_destroyed(self):
        main_window = self.driver.open_shown("main")
        self.assertTrue(main_window)
        start = self.driver.line_count()
        self.assertTrue(self.driver.request("open dialog modal", "opening dialog"))
        dialog = self.driver.wait_shown("dialog")
        self.assertTrue(dialog)
        self.assertEqual(self.driver.info("main")["enabled"], 0)
        # Owned by the program's invisible window: no taskbar button.
        self.assertEqual((dialog["owner"], dialog["ownervisible"], dialog["appwindow"]), (1, 0, 0))
        self.assertEqual((main_window["owner"], main_window["appwindow"]), (0, 1))

        self.click_first_button(main_window)
        self.driver.sync()
        self.assertEqual(self.driver.lines_from(start, "event main clicked"), [], "the blocked window took a click")
        # Timers of the blocked window keep running.
        ticks = self.driver.line_count()
        self.driver.request("timer main clock 20", "ok timer")
        self.assertTrue(self.driver.wait_for("event main tick clock", ticks))
        self.driver.request("timer main clock 0", "ok timer")
        self.assertEqual(self.driver.lines_from(start, "returned dialog"), [], "returned while the window is open")

        self.click_first_button(dialog)  # "close" destroys the dialog
        self.assertTrue(self.driver.wait_for("returned dialog", start))
        self.assertEqual(self.driver.info("main")["enabled"], 1)
        after = self.driver.line_count()
        self.click_first_button(main_window)
        self.assertTrue(self.driver.wait_for("event main clicked b1", after), "the window stayed blocked")

    def test_nested_modal_windows_return_in_turn(self):
        self.assertTrue(self.driver.open_shown("main"))
        start = self.driver.line_count()
        self.driver.request("open dialog modal", "opening dialog")
        dialog = self.driver.wait_shown("dialog")
        self.assertTrue(dialog)
        self.driver.request("open inner modal", "opening inner")
        inner = self.driver.wait_shown("inner")
        self.assertTrue(inner)
        self.assertEqual(self.driver.info("dialog")["enabled"], 0)

        click(dialog["x"] + 25, dialog["y"] + 25)  # its button, where the inner window leaves it uncovered
        self.driver.sync()
        self.assertEqual(self.driver.lines_from(start, "event dialog clicked"), [])
        click(inner["x"] + 50, inner["y"] + 25)  # inner "close"
        self.assertTrue(self.driver.wait_for("returned inner", start))
        self.assertEqual(self.driver.lines_from(start, "returned dialog"), [])
        self.assertEqual(self.driver.info("dialog")["enabled"], 1)
        self.assertEqual(self.driver.info("main")["enabled"], 0, "the outer modal window still blocks")

        self.click_first_button(dialog)
        self.assertTrue(self.driver.wait_for("returned dialog", start))
        self.driver.sync()
        self.assertEqual(self.driver.lines_from(start, "returned "), ["returned inner 3", "returned dialog 2"])
        self.assertEqual(self.driver.info("main")["enabled"], 1)


class Esc(GuiTest):
    def test_esc_closes_a_window_that_allows_it(self):
        cases = [
            # window, where to click, Tabs after it, the control that then has the focus, closes
            ("esc", (200, 30), 0, "none", True),  # its background
            ("esc", (50, 25), 0, "btn", True),  # its button
            # The web view is offered the key first; a control with no page
            # (Wine's has no engine) does not use it, so the window closes.
            ("esc", (50, 25), 1, "web", True),
            ("noesc", (200, 30), 0, "none", False),
            ("noesc", (50, 25), 1, "web", False),
            # As the portal: Esc in the page stays there, on the window's own controls it closes.
            ("pageesc", (200, 30), 0, "none", True),
            ("pageesc", (50, 25), 0, "btn", True),
            ("pageesc", (50, 25), 1, "web", False),
        ]
        for window, (x, y), tabs, focus, closes in cases:
            with self.subTest(window=window, x=x, y=y, tabs=tabs):
                w = self.driver.open_shown(window)
                self.assertTrue(w)
                click(w["x"] + x, w["y"] + y)
                for _ in range(tabs):
                    key("Tab")
                self.driver.sync()

                def focused():
                    return self.driver.request("focus " + window, "focus " + window).split()[-1]

                self.assertTrue(eventually(lambda: focused() == focus, 3), "the focus is on " + focused())
                key("Escape")
                self.driver.sync()
                gone = eventually(lambda: self.driver.info(window) is None, 3 if closes else 1)
                self.assertEqual(gone, closes)
                self.driver.request("destroy " + window, "ok destroy")
                eventually(lambda: self.driver.info(window) is None)

    def test_esc_closes_a_modal_window_and_ends_the_wait(self):
        self.assertTrue(self.driver.open_shown("main"))
        start = self.driver.line_count()
        self.driver.request("open dialog modal", "opening dialog")
        dialog = self.driver.wait_shown("dialog")
        self.assertTrue(dialog)
        click(dialog["x"] + 150, dialog["y"] + 90)  # its background
        key("Escape")
        self.assertTrue(self.driver.wait_for("returned dialog", start))


class Tray(GuiTest):
    def show_icon(self):
        if not self.driver.open_shown("tray"):
            return None
        self.driver.request("tray tray", "ok tray")
        icons = eventually(lambda: tray_icons() if len(tray_icons()) == 1 else None)
        return icons[0] if icons else None

    def tray_events(self, start):
        return [line.split()[-1] for line in self.driver.lines_from(start, "event tray tray")]

    def test_clicks_on_the_icon_raise_tray_events(self):
        icon = self.show_icon()
        self.assertTrue(icon, "no icon docked")
        self.assertEqual(self.driver.request("trayavailable", "trayavailable"), "trayavailable 1")
        x, y = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2
        start = self.driver.line_count()
        click(x, y)
        self.assertTrue(self.driver.wait_for("event tray tray", start))
        self.driver.sync()
        self.assertEqual(self.tray_events(start), ["1"])
        time.sleep(0.6)  # not a double click with the next one
        start = self.driver.line_count()
        double_click(x, y)
        eventually(lambda: len(self.tray_events(start)) >= 3, 5)
        self.driver.sync()
        self.assertEqual(self.tray_events(start), ["1", "2", "1"])

    def test_right_click_pops_the_menu_and_a_choice_raises_its_event(self):
        icon = self.show_icon()
        self.assertTrue(icon, "no icon docked")
        x, y = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2
        start = self.driver.line_count()
        click(x, y, button=3)
        self.assertTrue(self.driver.wait_for("event tray tray - 0 0 0 3", start))

        def shown_menu():
            lines = []
            at = self.driver.line_count()
            self.driver.send("menu")
            end = self.driver.wait_for("menu-end", at)
            lines = self.driver.lines_from(at, "menu ") + self.driver.lines_from(at, "item ")
            return lines if end and lines and lines[0].startswith("menu ") else None

        menu = eventually(shown_menu, 5)
        self.assertTrue(menu, "no menu popped up")
        left, top, width, height = map(int, menu[0].split()[1:5])
        # Right-aligned at the pointer, 5 pixels left of it and above it.
        self.assertEqual((left + width, top), (x - 5, y - 5))
        items = [line.split() for line in menu[1:]]
        self.assertEqual([item[1] for item in items], ["打开", "不可用", "已选", "退出"])
        self.assertEqual([item[6:] for item in items], [[], ["disabled"], ["checked"], []])
        self.assertEqual(self.driver.lines_from(start, "event tray menu"), [], "an item chose itself")

        exit_item = [int(v) for v in items[3][2:6]]
        start = self.driver.line_count()
        click(exit_item[0] + exit_item[2] // 2, exit_item[1] + exit_item[3] // 2)
        self.assertTrue(self.driver.wait_for("event tray menu 退出", start))
        self.assertEqual(self.driver.request("menu", "menu"), "menu-end", "the menu stayed open")

    def test_removing_or_destroying_takes_the_icon_away(self):
        for remove in ("untray tray", "destroy tray"):
            with self.subTest(remove=remove):
                self.assertTrue(self.show_icon(), "no icon docked")
                self.driver.request(remove, "ok")
                self.assertTrue(eventually(lambda: tray_icons() == []), "the icon stayed")
                self.driver.request("destroy tray", "ok destroy")
                eventually(lambda: self.driver.info("tray") is None)

    def test_a_notice_shows_by_the_icon(self):
        icon = self.show_icon()
        self.assertTrue(icon, "no icon docked")
        before = set(x_windows("explorer.exe"))
        self.driver.request("notice tray 岚鹊淘宝互刷软件|程序仍在运行。单击通知区域中的图标可重新打开窗口。", "ok notice")

        def balloon():
            # Wine's desktop process draws it, a window wider than the icon
            # reaching down from it.
            new = [w for w in x_windows("explorer.exe") if w not in before and w[2] > 100]
            return [w for w in new if w[1] <= icon[1] + icon[3] + 10 and w[1] + w[3] > icon[1] + icon[3]]

        shown = eventually(balloon, 15)
        self.assertTrue(shown, "no notice by the icon")
        time.sleep(0.3)  # its first paint
        save_screenshot("screenshots/tray-notice-%s.png" % os.environ.get("LC_ALL", "default"))

    def test_setting_the_icon_again_keeps_one_icon(self):
        self.assertTrue(self.show_icon(), "no icon docked")
        for _ in range(3):
            self.driver.request("tray tray", "ok tray")
        self.driver.sync()
        time.sleep(0.5)
        self.assertEqual(len(tray_icons()), 1)


NIM_ADD, NIM_MODIFY, NIM_DELETE = 0, 1, 2
NIF_ICON, NIF_INFO = 0x2, 0x10


class TrayHost(GuiTest):
    """The icon against a stand-in notification area (LANQUE_FAKE_TRAY) that
    refuses, takes and restarts when told, and records each request."""

    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp())
        self.host = Program(os.environ["LANQUE_FAKE_TRAY"], [to_windows_path(str(self.folder))])
        if not self.host.wait_for("ready", timeout=30):
            raise RuntimeError("the stand-in tray did not start")
        super().setUp()
        self.assertTrue(self.driver.open_shown("tray"))

    def tearDown(self):
        super().tearDown()
        self.host.end()

    def calls(self, start=0):
        """(message, flags, taken, data) of each request from line `start` on."""
        found = []
        for line in self.host.lines_from(start, "call "):
            _, message, flags, answer, n = line.split()
            data = (self.folder / ("call-%s.bin" % n)).read_bytes()
            found.append((int(message), int(flags), answer == "taken", data))
        return found

    def wait_calls(self, condition, start=0, timeout=15):
        return eventually(lambda: condition(self.calls(start)) or None, timeout)

    def tell(self, command):
        self.assertTrue(self.host.request(command, "ok " + command), "the stand-in tray did not answer")

    def test_an_icon_the_shell_refused_comes_once_it_takes_icons(self):
        self.tell("refuse")
        self.driver.request("tray tray", "ok tray")
        # Tried again while refused, a second or so apart.
        self.assertTrue(self.wait_calls(lambda calls: sum(1 for c in calls if c[0] == NIM_ADD) >= 2),
                        "no second try after a refused add")
        self.assertFalse(any(c[2] for c in self.calls()), "a refusing tray took something")
        # A notice meanwhile waits for the icon.
        self.driver.request("notice tray 岚鹊淘宝互刷软件|程序仍在运行。", "ok notice")
        self.assertFalse(any(c[1] & NIF_INFO for c in self.calls()), "a notice went to a tray without the icon")
        start = self.host.line_count()
        self.tell("accept")
        taken = self.wait_calls(lambda calls: [c for c in calls if c[2]], start, 20)
        self.assertTrue(taken, "the icon never came once the tray took icons")
        self.assertEqual(taken[0][0], NIM_ADD)
        self.assertTrue(taken[0][1] & NIF_ICON)
        notices = self.wait_calls(lambda calls: [c for c in calls if c[1] & NIF_INFO], start)
        self.assertTrue(notices, "the notice kept back was not shown once the icon came")
        self.assertEqual((notices[0][0], notices[0][2]), (NIM_MODIFY, True))
        self.assertIn("岚鹊淘宝互刷软件".encode("utf-16-le"), notices[0][3])
        self.assertIn("程序仍在运行。".encode("utf-16-le"), notices[0][3])
        # Added: no more tries.
        count = len(self.calls())
        time.sleep(3)
        self.assertEqual(len(self.calls()), count, "tries went on after the icon was added")

    def test_every_new_taskbar_gets_the_icon_again(self):
        self.driver.request("tray tray", "ok tray")
        self.assertTrue(self.wait_calls(lambda calls: [c for c in calls if c[0] == NIM_ADD and c[2]]))
        for restart in range(2):
            with self.subTest(restart=restart):
                start = self.host.line_count()
                self.tell("announce")
                added = self.wait_calls(lambda calls: [c for c in calls if c[0] == NIM_ADD], start)
                self.assertTrue(added, "the icon was not added to the new taskbar")
                self.assertTrue(added[0][2])

    def test_removing_the_icon_ends_the_tries(self):
        self.tell("refuse")
        self.driver.request("tray tray", "ok tray")
        self.assertTrue(self.wait_calls(lambda calls: sum(1 for c in calls if c[0] == NIM_ADD) >= 2))
        self.driver.request("untray tray", "ok untray")
        self.driver.sync()
        count = len(self.calls())
        time.sleep(5)  # past the next tries' time
        self.assertEqual(len(self.calls()), count, "a removed icon was tried again")
        start = self.host.line_count()
        self.tell("accept")
        self.tell("announce")
        time.sleep(2)
        self.assertEqual(self.calls(start), [], "a removed icon came back with a new taskbar")


class Desktop(GuiTest):
    def test_message_box_shows_and_returns_when_dismissed(self):
        w = self.driver.open_shown("main")
        self.assertTrue(w)
        start = self.driver.line_count()
        self.driver.send("message 有一个程序在运行啦！")
        dialog = eventually(lambda: (lambda d: d if d != "dialog none" else None)(
            self.driver.request("dialog 提示：", "dialog")), 10)
        self.assertTrue(dialog, "no message box titled 提示：")
        self.assertTrue(dialog.endswith("icon 1"), "no information icon: " + dialog)
        self.assertEqual(self.driver.info("main")["enabled"], 0, "the box is not modal to the program")
        # A press on the blocked window does not bury the box.
        click(w["x"] + 5, w["y"] + 5)
        time.sleep(0.5)
        box = [int(v) for v in dialog.split()[1:5]]
        self.assertNotEqual(Screen().at(box[0] + box[2] // 2, box[1] + box[3] - 8), GREY, "the box went under")
        self.assertEqual(self.driver.lines_from(start, "message-returned"), [])
        key("Return")
        self.assertTrue(self.driver.wait_for("message-returned", start))

    def test_only_web_addresses_go_to_the_browser(self):
        record = pathlib.Path(tempfile.mkdtemp())  # one .txt per address handed over
        driver_path = to_windows_path(self.driver_path)
        command = '"%s" --record "%s" "%%1"' % (driver_path, to_windows_path(str(record)))
        for scheme in ("http", "https"):
            run_tool("wine", "reg", "add", "HKLM\\Software\\Classes\\%s\\shell\\open\\command" % scheme, "/ve", "/d",
                     command, "/f")
        cases = [
            # given, handed over (None: refused)
            ("http://example.test/a?b=c", "http://example.test/a?b=c"),
            ("HTTPS://example.test/", "HTTPS://example.test/"),
            ("example.test/x", "http://example.test/x"),
            ("file:///etc/passwd", None),
            ("javascript:alert(1)", None),
        ]
        for given, _ in cases:
            self.driver.request("browser " + given, "ok browser")

        expected = [sent for _, sent in cases if sent]

        def opened():
            return sorted(line for f in record.glob("*.txt") for line in f.read_text().split())

        # Wine starts each browser through its own start-up, slow on a busy machine.
        self.assertTrue(eventually(lambda: len(opened()) >= len(expected) or None, 60), "the browser was not started")
        time.sleep(1)  # a refused address would have come by now too
        self.assertEqual(opened(), sorted(expected))


def to_windows_path(path):
    """A Unix path as Wine's drive Z: has it."""
    return "Z:" + path.replace("/", "\\") if path.startswith("/") else path


if __name__ == "__main__":
    main(globals(), sys.argv)
