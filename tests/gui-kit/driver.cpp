// gui-kit-driver: a small program on the GTK kit that the GUI tests drive.
//
// It reads one command per line on standard input, performs it through the
// kit, and answers with one line; every kit event is printed as a line too.
// `gui_kit_driver --help` lists the commands from the table that runs them.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "kit/gtk/extras.h"
#include "kit/gtk/gtk_kit.h"
#include "kit_layouts.h"
#include "resources/resources.h"
#include "settings/download.h"

namespace {

using kit::ControlKind;
using namespace kit_test;

// The windows the tests open, by name.
std::map<std::string, kit::WindowLayout> layouts() {
    std::map<std::string, kit::WindowLayout> all = sharedLayouts();

    all["views"] = {.window = window("views", 400, 200, kGrey),
                    .controls = {webView("web", 10, 10, 180, 180), webView("off", 210, 10, 180, 180)}};
    all["views"].controls[1].disabled = true;

    // Controls that show no text of their own and those that open pages.
    all["access"] = {.window = window("access", 300, 200, kGrey),
                     .controls = {
                         button("确定", 10, 10, 80, 30),
                         roundButton(100, 10),
                         {.kind = ControlKind::PictureBox, .name = "chat", .left = 10, .top = 100, .width = 83,
                          .height = 30, .cursor = kit::Cursor::Hand, .accessibleName = "在线客服"},
                         {.kind = ControlKind::PictureBox, .name = "still", .left = 100, .top = 100, .width = 40,
                          .height = 40},
                         {.kind = ControlKind::TransparentLabel, .name = "link", .left = 160, .top = 100,
                          .width = 80, .height = 20, .cursor = kit::Cursor::Hand, .text = "旧文字"},
                     }};
    return all;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    gchar* data = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &data, &size, nullptr)) return {};
    std::vector<std::uint8_t> bytes(data, data + size);
    g_free(data);
    return bytes;
}

GtkWindow* toplevelByRole(const std::string& role) {
    GList* all = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* l = all; l && !found; l = l->next) {
        const char* r = gtk_window_get_role(GTK_WINDOW(l->data));
        if (r && role == r) found = GTK_WINDOW(l->data);
    }
    g_list_free(all);
    return found;
}

GtkWidget* widgetByName(GtkWidget* root, const std::string& name) {
    if (!root) return nullptr;
    if (name == gtk_widget_get_name(root)) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    GtkWidget* found = nullptr;
    for (GList* l = children; l && !found; l = l->next) found = widgetByName(GTK_WIDGET(l->data), name);
    g_list_free(children);
    return found;
}

class Driver {
public:
    explicit Driver(kit::Kit& kit) : kit_(kit), layouts_(layouts()) {}

    void command(const std::string& line) {
        std::istringstream in(line);
        Args a;
        std::string verb;
        in >> verb >> a.name;
        auto rest = [&in] {
            std::string r;
            std::getline(in >> std::ws, r);
            return r;
        };
        const Verb* v = find(verb);
        if (!v) return say("error unknown command " + verb);
        if (v->control) in >> a.control;
        const bool ended = in.eof();
        a.rest = rest();
        a.text = a.name + (ended ? "" : " " + a.rest);
        a.w = idOf(a.name);
        v->handler(*this, a);
        if (v->answer.empty()) say("ok " + verb);
    }

    // One line per command, from the table.
    static void printUsage() {
        std::printf("Commands (WINDOW and CONTROL are layout names):\n");
        for (const Verb& v : verbs()) {
            const std::string call = std::string(v.name) + (v.arguments.empty() ? "" : " ") + std::string(v.arguments);
            std::printf("  %-34s -> %s\n", call.c_str(),
                        v.answer.empty() ? ("ok " + std::string(v.name)).c_str() : std::string(v.answer).c_str());
        }
        std::printf("Every kit event is printed as: event WINDOW KIND CONTROL X Y KEYS OPERATION\n"
                    "Texts arrive in UTF-8 and go to the kit in CP936, as the program's own do.\n");
    }

private:
    struct Args {
        std::string name;     // the first word: a window, or the start of a text
        std::string control;  // the second word, for commands on a control
        std::string rest;     // what follows
        std::string text;     // the whole line after the command
        kit::WindowId w = 0;  // the window `name` names, or 0
    };

    struct Verb {
        std::string_view name;
        bool control;                   // takes a CONTROL after WINDOW
        std::string_view arguments;     // for the usage
        std::string_view answer;        // empty: answers "ok NAME" after the handler
        void (*handler)(Driver&, const Args&);
    };

    static const Verb* find(std::string_view name) {
        for (const Verb& v : verbs()) {
            if (v.name == name) return &v;
        }
        return nullptr;
    }

    static const std::vector<Verb>& verbs() {
        using A = const Args&;
        static const std::vector<Verb> table = {
            // name    control  arguments            answer                      handler
            {"open", false, "WINDOW [modal]", "opened WINDOW ID (modal: opening WINDOW, later returned WINDOW ID)",
             [](Driver& d, A a) { d.open(a.name, a.rest == "modal"); }},
            {"destroy", false, "WINDOW", "", [](Driver& d, A a) { d.kit_.destroyWindow(a.w); }},
            {"round", false, "WINDOW", "", [](Driver& d, A a) { d.kit_.applyRoundCorners(a.w, 15, 15); }},
            {"tray", false, "WINDOW", "",
             [](Driver& d, A a) { d.kit_.setTrayIcon(a.w, resources::builtinBytes("program.ico")); }},
            {"untray", false, "WINDOW", "", [](Driver& d, A a) { d.kit_.removeTrayIcon(a.w); }},
            {"popup", false, "WINDOW", "", [](Driver& d, A a) { d.kit_.popupTrayMenu(a.w, "文件"); }},
            {"visible", false, "WINDOW 0|1", "", [](Driver& d, A a) { d.kit_.setVisible(a.w, a.rest == "1"); }},
            {"state", false, "WINDOW N", "",
             [](Driver& d, A a) { d.kit_.setWindowState(a.w, static_cast<kit::WindowState>(std::stoi(a.rest))); }},
            {"border", false, "WINDOW N", "",
             [](Driver& d, A a) { d.kit_.setBorder(a.w, static_cast<kit::Border>(std::stoi(a.rest))); }},
            {"size", false, "WINDOW", "size WINDOW W H",
             [](Driver& d, A a) {
                 say("size " + a.name + " " + std::to_string(d.kit_.windowWidth(a.w)) + " " +
                     std::to_string(d.kit_.windowHeight(a.w)));
             }},
            {"xid", false, "WINDOW", "xid WINDOW DECIMAL",
             [](Driver& d, A a) { say("xid " + a.name + " " + std::to_string(kit::gtk::nativeWindowId(d.kit_, a.w))); }},
            {"progress", true, "WINDOW CONTROL N", "progress WINDOW CONTROL READBACK max MAXIMUM",
             [](Driver& d, A a) {
                 const kit::ControlRef bar{a.w, a.control};
                 d.kit_.setProgressPosition(bar, std::stoi(a.rest));
                 say("progress " + a.name + " " + a.control + " " + std::to_string(d.kit_.progressPosition(bar)) +
                     " max " + std::to_string(d.kit_.progressMaximum(bar)));
             }},
            {"timer", true, "WINDOW CONTROL MS", "",
             [](Driver& d, A a) { d.kit_.setTimerPeriod({a.w, a.control}, std::stoi(a.rest)); }},
            {"text", true, "WINDOW CONTROL TEXT", "",
             [](Driver& d, A a) { d.kit_.setText({a.w, a.control}, base::utf8ToCp936(a.rest)); }},
            {"picture", true, "WINDOW CONTROL FILE", "",
             [](Driver& d, A a) { d.kit_.setPicture({a.w, a.control}, readFile(a.rest)); }},
            {"navigate", true, "WINDOW CONTROL ADDRESS", "",
             [](Driver& d, A a) { d.kit_.navigate({a.w, a.control}, base::utf8ToCp936(a.rest)); }},
            {"html", true, "WINDOW CONTROL HTML", "",
             [](Driver& d, A a) { kit::gtk::loadHtml(d.kit_, {a.w, a.control}, a.rest); }},
            {"refresh", true, "WINDOW CONTROL", "", [](Driver& d, A a) { d.kit_.refresh({a.w, a.control}); }},
            {"initial", true, "WINDOW CONTROL ADDRESS", "ok initial (the web view's initial address, for the next open)",
             [](Driver& d, A a) {
                 for (kit::ControlRecord& c : d.layouts_[a.name].controls) {
                     if (c.name == a.control) c.initialAddress = a.rest;
                 }
                 say("ok initial");
             }},
            {"mapped", true, "WINDOW CONTROL", "mapped WINDOW CONTROL 0|1 (whether the control is on screen)",
             [](Driver&, A a) {
                 GtkWidget* widget = widgetByName(GTK_WIDGET(toplevelByRole(a.name)), a.control);
                 say("mapped " + a.name + " " + a.control + " " + (widget && gtk_widget_get_mapped(widget) ? "1" : "0"));
             }},
            {"uri", true, "WINDOW CONTROL", "uri WINDOW CONTROL ADDRESS (what the view shows)",
             [](Driver&, A a) {
                 GtkWidget* view = widgetByName(GTK_WIDGET(toplevelByRole(a.name)), a.control);
                 const char* uri = view ? webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view)) : nullptr;
                 say("uri " + a.name + " " + a.control + " " + (uri ? uri : "(none)"));
             }},
            {"watch", true, "WINDOW CONTROL", "ok watch, or error no view CONTROL",
             [](Driver& d, A a) {
                 GtkWidget* view = widgetByName(GTK_WIDGET(toplevelByRole(a.name)), a.control);
                 if (!view) return say("error no view " + a.control);
                 g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), &d.loads_[a.name + " " + a.control]);
                 say("ok watch");
             }},
            {"loads", true, "WINDOW CONTROL", "loads WINDOW CONTROL N (finished loads since watch)",
             [](Driver& d, A a) {
                 say("loads " + a.name + " " + a.control + " " + std::to_string(d.loads_[a.name + " " + a.control]));
             }},
            {"loaded", false, "WINDOW", "loaded WINDOW (once its pages have loaded)",
             [](Driver& d, A a) { d.waitLoaded(a.name, a.w); }},
            {"browser", false, "ADDRESS", "", [](Driver& d, A a) { d.kit_.openInBrowser(base::utf8ToCp936(a.text)); }},
            {"message", false, "TEXT", "",
             [](Driver& d, A a) { d.kit_.showMessage(base::utf8ToCp936(a.text), base::utf8ToCp936("提示：")); }},
            {"a11y", true, "WINDOW CONTROL", "a11y WINDOW CONTROL ROLE|NAME|DESCRIPTION (what ATK says)",
             [](Driver&, A a) {
                 GtkWidget* widget = widgetByName(GTK_WIDGET(toplevelByRole(a.name)), a.control);
                 AtkObject* o = widget ? gtk_widget_get_accessible(widget) : nullptr;
                 if (!o) return say("error no accessible " + a.control);
                 const char* n = atk_object_get_name(o);
                 const char* desc = atk_object_get_description(o);
                 say("a11y " + a.name + " " + a.control + " " + atk_role_get_name(atk_object_get_role(o)) + "|" +
                     (n ? n : "") + "|" + (desc ? desc : ""));
             }},
            {"trayavailable", false, "", "trayavailable 0|1",
             [](Driver& d, A) { say(std::string("trayavailable ") + (d.kit_.trayAvailable() ? "1" : "0")); }},
            {"menu", false, "", "menu X Y W H, then item LABEL X Y W H FLAGS..., then menu-end",
             [](Driver&, A) { describeMenu(); }},
            {"menubar", false, "WINDOW", "bar LABEL X Y W H..., then menubar-end",
             [](Driver&, A a) { describeMenuBar(a.name); }},
            {"popups", false, "", "popups N (windows pages opened)", [](Driver&, A) { countPopups(); }},
            {"sync", false, "", "synced (after the X server and the event queue are drained)",
             [](Driver&, A) { sync(); }},
            {"stop", false, "", "", [](Driver& d, A) { d.kit_.stop(); }},
            {"run", false, "", "run-returned (when the kit's run() returns)",
             [](Driver& d, A) {
                 d.kit_.run();
                 say("run-returned");
             }},
        };
        return table;
    }

    void open(const std::string& name, bool modal) {
        if (!layouts_.count(name)) return say("error unknown window " + name);
        if (modal) say("opening " + name);
        const kit::WindowId id = kit_.openWindow(layouts_[name], bindings(name), modal);
        ids_[name] = id;
        say((modal ? "returned " : "opened ") + name + " " + std::to_string(id));
    }

    static void countPopups() {
        int n = 0;
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l; l = l->next) {
            const char* role = gtk_window_get_role(GTK_WINDOW(l->data));
            if (role && std::string(role) == "web-popup" && gtk_widget_get_visible(GTK_WIDGET(l->data))) ++n;
        }
        g_list_free(all);
        say("popups " + std::to_string(n));
    }

    kit::WindowId idOf(const std::string& name) const {
        auto it = ids_.find(name);
        return it == ids_.end() ? 0 : it->second;
    }

    kit::Bindings bindings(const std::string& window) {
        return printedEvents(kit_, window, layouts_[window], say,
                             [this, window](const kit::Event& e) { ids_[window] = e.window; });
    }

    void waitLoaded(const std::string& name, kit::WindowId w) {
        struct Wait {
            Driver* driver;
            std::string name;
            kit::WindowId window;
        };
        auto wait = std::make_unique<Wait>(Wait{this, name, w});
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 50,
            [](gpointer data) -> gboolean {
                auto& wait = *static_cast<Wait*>(data);
                if (kit::gtk::pagesLoading(wait.driver->kit_, wait.window)) return G_SOURCE_CONTINUE;
                say("loaded " + wait.name);
                return G_SOURCE_REMOVE;
            },
            wait.release(), [](gpointer data) { std::unique_ptr<Wait>(static_cast<Wait*>(data)); });
    }

    static void sync() {
        gdk_display_sync(gdk_display_get_default());
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer) -> gboolean {
                say("synced");
                return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
    }

    static void describeMenuBar(const std::string& window) {
        GtkWidget* top = GTK_WIDGET(toplevelByRole(window));
        GtkWidget* bar = top ? findMenuBar(top) : nullptr;
        if (bar) {
            GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
            for (GList* i = items; i; i = i->next) {
                GtkWidget* item = GTK_WIDGET(i->data);
                int x = 0, y = 0, ox = 0, oy = 0;
                gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
                gtk_widget_translate_coordinates(item, top, 0, 0, &x, &y);
                const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
                std::printf("bar %s %d %d %d %d\n", text ? text : "", ox + x, oy + y,
                            gtk_widget_get_allocated_width(item), gtk_widget_get_allocated_height(item));
            }
            g_list_free(items);
        }
        say("menubar-end");
    }

    static GtkWidget* findMenuBar(GtkWidget* root) {
        if (GTK_IS_MENU_BAR(root)) return root;
        if (!GTK_IS_CONTAINER(root)) return nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(root));
        GtkWidget* found = nullptr;
        for (GList* l = children; l && !found; l = l->next) found = findMenuBar(GTK_WIDGET(l->data));
        g_list_free(children);
        return found;
    }

    static void describeMenu() {
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l; l = l->next) {
            GtkWidget* top = GTK_WIDGET(l->data);
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
            if (!child || !GTK_IS_MENU(child) || !gtk_widget_get_mapped(top)) continue;
            int x = 0, y = 0;
            gdk_window_get_origin(gtk_widget_get_window(top), &x, &y);
            std::printf("menu %d %d %d %d\n", x, y, gtk_widget_get_allocated_width(top),
                        gtk_widget_get_allocated_height(top));
            GList* items = gtk_container_get_children(GTK_CONTAINER(child));
            for (GList* i = items; i; i = i->next) {
                GtkWidget* item = GTK_WIDGET(i->data);
                if (!gtk_widget_get_visible(item)) continue;
                GtkAllocation a;
                gtk_widget_get_allocation(item, &a);
                int ix = 0, iy = 0;
                gtk_widget_translate_coordinates(item, top, 0, 0, &ix, &iy);
                const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
                std::printf("item %s %d %d %d %d%s%s\n", text ? text : "", x + ix, y + iy, a.width, a.height,
                            gtk_widget_get_sensitive(item) ? "" : " disabled",
                            GTK_IS_CHECK_MENU_ITEM(item) &&
                                    gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item))
                                ? " checked"
                                : "");
            }
            g_list_free(items);
        }
        g_list_free(all);
        say("menu-end");
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer count) {
        if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(count);
    }

    kit::Kit& kit_;
    std::map<std::string, int> loads_;  // finished loads by "window control"
    std::map<std::string, kit::WindowLayout> layouts_;
    std::map<std::string, kit::WindowId> ids_;
};

struct Input {
    Driver* driver;
};

// Each command runs from an idle source of its own: a command that waits in a
// nested loop (a modal window, run) blocks only its own source, and the
// commands after it still run inside that loop.
void schedule(Driver* driver, std::string command) {
    struct Pending {
        Driver* driver;
        std::string command;
    };
    auto pending = std::make_unique<Pending>(Pending{driver, std::move(command)});
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto& p = *static_cast<Pending*>(data);
            p.driver->command(p.command);
            return G_SOURCE_REMOVE;
        },
        pending.release(), [](gpointer data) { std::unique_ptr<Pending>(static_cast<Pending*>(data)); });
}

gboolean onInput(GIOChannel* channel, GIOCondition condition, gpointer data) {
    auto& input = *static_cast<Input*>(data);
    if (condition & G_IO_IN) {
        gchar* line = nullptr;
        gsize length = 0;
        while (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) == G_IO_STATUS_NORMAL && line) {
            std::string command(line, length);
            g_free(line);
            while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
            if (!command.empty()) schedule(input.driver, std::move(command));
            if (!(g_io_channel_get_buffer_condition(channel) & G_IO_IN)) break;
        }
    }
    if (condition & (G_IO_HUP | G_IO_ERR)) {
        // The test went away: end quietly.
        std::exit(0);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--help") {
        Driver::printUsage();
        return 0;
    }
    if (!kit::openDisplay(&argc, &argv)) {
        std::fprintf(stderr, "gui-kit-driver: no display\n");
        return 1;
    }
    std::unique_ptr<kit::Kit> kit = kit::makeGtkKit(settings::cookieFilePath());
    Driver driver(*kit);
    Input input{&driver};
    GIOChannel* channel = g_io_channel_unix_new(0);
    g_io_channel_set_encoding(channel, nullptr, nullptr);
    g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, &input);
    say("ready");
    // Serves commands with or without windows open; run() returns when the
    // last window closes, so it is entered again for the next ones.
    GMainLoop* idle = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(idle);
    g_main_loop_unref(idle);
    g_io_channel_unref(channel);
    return 0;
}
