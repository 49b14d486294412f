// Holds the desktop's clipboard for the paste tests, as a screenshot tool or
// an editor does after a copy:
//   clipboard-owner TYPE FILE [TYPE FILE...]
// offers each TYPE (a MIME type, or "text" for the desktop's text types)
// with the bytes of FILE, prints "ready" once it owns the clipboard, and
// serves it until it is ended or another program takes it.
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Offer {
    std::string type, bytes;
};

void give(GtkClipboard*, GtkSelectionData* data, guint info, gpointer offers) {
    const Offer& offer = (*static_cast<std::vector<Offer>*>(offers))[info];
    if (offer.type == "text") {
        gtk_selection_data_set_text(data, offer.bytes.data(), static_cast<gint>(offer.bytes.size()));
    } else {
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                               reinterpret_cast<const guchar*>(offer.bytes.data()),
                               static_cast<gint>(offer.bytes.size()));
    }
}

void lost(GtkClipboard*, gpointer) { gtk_main_quit(); }

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: clipboard-owner TYPE FILE [TYPE FILE...]\n");
        return 2;
    }
    std::vector<Offer> offers;
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    for (int i = 1; i + 1 < argc; i += 2) {
        std::ifstream in(argv[i + 1], std::ios::binary);
        const auto info = static_cast<guint>(offers.size());
        offers.push_back({argv[i], std::string(std::istreambuf_iterator<char>(in), {})});
        if (offers.back().type == "text") {
            gtk_target_list_add_text_targets(list, info);
        } else {
            gtk_target_list_add(list, gdk_atom_intern(argv[i], FALSE), 0, info);
        }
    }
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), give, lost, &offers)) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    gtk_main();
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
    return 0;
}
