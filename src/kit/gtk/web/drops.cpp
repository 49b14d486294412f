#include "kit/gtk/web/drops.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/gtk/owners.h"
#include "kit/gtk/web/drop_files.h"

namespace kit::gtk::drops {

namespace {

// The bytes travel to the page inside a script; a drop of more than this in
// all is refused rather than held in memory three times over.
constexpr gsize kMaxDropBytes = 64u * 1024 * 1024;
// The page's scripts never see this script's variables.
constexpr char kWorld[] = "lanque-drops";
constexpr char kDataKey[] = "lanque-drops";

// What a drag from another program offered the view, as far as it is known.
struct Drag {
    // Held, so that a later drag never takes this one's place at its address.
    GObjectPtr<GdkDragContext> context = {};
    std::vector<std::string> files = {};  // local paths from its text/uri-list
    bool listed = false;                  // its text/uri-list has arrived
    bool dropPending = false;             // dropped before it arrived
    int x = 0, y = 0;
    guint time = 0;
};

Drag& dragOf(GtkWidget* view) {
    auto* drag = static_cast<Drag*>(g_object_get_data(G_OBJECT(view), kDataKey));
    if (!drag) {
        drag = std::make_unique<Drag>().release();
        g_object_set_data_full(G_OBJECT(view), kDataKey, drag,
                               [](gpointer d) { std::unique_ptr<Drag>(static_cast<Drag*>(d)).reset(); });
    }
    return *drag;
}

// The view's record of `context`: a drag it has not seen yet starts afresh.
Drag& dragFor(GtkWidget* view, GdkDragContext* context) {
    Drag& drag = dragOf(view);
    if (drag.context.get() != context) drag = Drag{.context = GObjectPtr<GdkDragContext>::retain(context)};
    return drag;
}

GdkAtom uriList() { return gdk_atom_intern_static_string("text/uri-list"); }

bool fromOtherProgram(GdkDragContext* context) { return gtk_drag_get_source_widget(context) == nullptr; }

bool offersUriList(GdkDragContext* context) {
    return g_list_find(gdk_drag_context_list_targets(context), uriList()) != nullptr;
}

std::vector<std::string> localFiles(GtkSelectionData* data) {
    std::vector<std::string> files;
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> uris(gtk_selection_data_get_uris(data), g_strfreev);
    for (gchar** uri = uris.get(); uri && *uri; ++uri) {
        std::string path = droppedFilePath(*uri, g_get_host_name());
        if (!path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) files.push_back(std::move(path));
    }
    return files;
}

void appendBase64(std::string& out, const void* bytes, gsize size) {
    GCharPtr encoded(g_base64_encode(static_cast<const guchar*>(bytes), size));
    out += '\'';
    out += encoded.get();
    out += '\'';
}

// [[name, type, bytes, modified], …] with the texts in base64; empty when a
// file cannot be read or the drop is too large.
std::string fileList(const std::vector<std::string>& files) {
    std::string list = "[";
    gsize total = 0;
    for (const std::string& path : files) {
        gchar* contents = nullptr;
        gsize size = 0;
        if (!g_file_get_contents(path.c_str(), &contents, &size, nullptr)) {
            g_debug("a dropped file cannot be read: %s", path.c_str());
            return {};
        }
        GCharPtr owned(contents);
        total += size;
        if (total > kMaxDropBytes) {
            g_debug("a drop of more than %zu bytes refused", static_cast<std::size_t>(kMaxDropBytes));
            return {};
        }
        GCharPtr name(g_path_get_basename(path.c_str()));
        GCharPtr guessed(g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(contents), size, nullptr));
        GCharPtr mime(g_content_type_get_mime_type(guessed.get()));
        GStatBuf info{};
        const double modifiedMs = g_stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_mtime) * 1000 : 0;
        if (list.size() > 1) list += ',';
        list += '[';
        appendBase64(list, name.get(), std::char_traits<char>::length(name.get()));
        list += ',';
        appendBase64(list, mime ? mime.get() : "", mime ? std::char_traits<char>::length(mime.get()) : 0);
        list += ',';
        appendBase64(list, contents, size);
        list += ',' + std::to_string(static_cast<long long>(modifiedMs)) + ']';
    }
    return list + "]";
}

// Where the page takes the drag (its dragover cancelled, as in a browser) it
// gets the drop; else a file field under the pointer takes the files; else
// nothing happens. Same-origin frames are entered.
constexpr char kDeliver[] = R"JS(
(function (x, y, list) {
  function bytes(b64) {
    var s = atob(b64), a = new Uint8Array(s.length);
    for (var i = 0; i < s.length; ++i) a[i] = s.charCodeAt(i);
    return a;
  }
  function text(b64) { return new TextDecoder().decode(bytes(b64)); }
  var doc = document, target = doc.elementFromPoint(x, y);
  while (target && (target.tagName == 'IFRAME' || target.tagName == 'FRAME')) {
    var inner = null;
    try { inner = target.contentDocument; } catch (e) {}
    if (!inner) break;
    var r = target.getBoundingClientRect();
    x -= r.left + target.clientLeft; y -= r.top + target.clientTop;
    doc = inner; target = inner.elementFromPoint(x, y);
  }
  if (!target) return 'nothing there';
  var view = doc.defaultView, transfer = new view.DataTransfer();
  list.forEach(function (f) {
    transfer.items.add(new view.File([bytes(f[2])], text(f[0]), {type: text(f[1]), lastModified: f[3]}));
  });
  transfer.effectAllowed = 'copy';
  function fire(type) {
    transfer.dropEffect = 'copy';
    return !target.dispatchEvent(new view.DragEvent(type, {bubbles: true, cancelable: true, composed: true,
                                                           clientX: x, clientY: y, dataTransfer: transfer}));
  }
  fire('dragenter');
  if (fire('dragover')) { fire('drop'); return 'dropped'; }
  fire('dragleave');
  if (target instanceof view.HTMLInputElement && target.type == 'file' && !target.disabled) {
    if (!target.multiple && transfer.items.length > 1) {
      var first = transfer.files[0];
      transfer = new view.DataTransfer();
      transfer.items.add(first);
    }
    target.files = transfer.files;
    target.dispatchEvent(new view.Event('input', {bubbles: true, composed: true}));
    target.dispatchEvent(new view.Event('change', {bubbles: true}));
    return 'chosen';
  }
  return 'refused';
})()JS";

void onDelivered(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    auto value = GObjectPtr<JSCValue>::take(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
    const GErrorPtr failed(error);
    if (failed) {
        g_debug("a drop did not reach the page: %s", failed->message);
        return;
    }
    GCharPtr outcome(jsc_value_to_string(value.get()));
    g_debug("a drop of files: %s", outcome.get());
}

void deliver(GtkWidget* view, const Drag& drag) {
    const std::string list = fileList(drag.files);
    if (list.empty()) return;
    // The script ends with the call's opening parenthesis.
    const std::string script = kDeliver + std::to_string(drag.x) + "," + std::to_string(drag.y) + "," + list + ")";
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.data(), static_cast<gssize>(script.size()),
                                        kWorld, nullptr, nullptr, onDelivered, nullptr);
}

// Ends the drop as taken, whatever the page does with it: the engine never
// sees it, so it neither types the files' addresses nor opens them.
void take(GtkWidget* view, GdkDragContext* context, guint time) {
    Drag& drag = dragOf(view);
    deliver(view, drag);
    gtk_drag_finish(context, TRUE, FALSE, time);
    drag = Drag{};
}

// Runs before the engine's own handler (connected after), which asks for the
// drag's text/uri-list as the pointer comes in: its files are noted here.
void onDataReceived(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                    gpointer) {
    if (!fromOtherProgram(context) || gtk_selection_data_get_target(data) != uriList()) return;
    Drag& drag = dragFor(view, context);
    drag.files = localFiles(data);
    drag.listed = true;
    if (!drag.dropPending) return;
    // The list asked for at the drop: it is this handler's alone.
    g_signal_stop_emission_by_name(view, "drag-data-received");
    if (drag.files.empty()) {
        gtk_drag_finish(context, FALSE, FALSE, drag.time);
        drag = Drag{};
        return;
    }
    take(view, context, drag.time);
}

gboolean onDrop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
    if (!fromOtherProgram(context) || !offersUriList(context)) return FALSE;
    Drag& drag = dragFor(view, context);
    drag.x = x;
    drag.y = y;
    drag.time = time;
    if (drag.listed) {
        if (drag.files.empty()) return FALSE;  // addresses, not files: the engine's
        take(view, context, time);
        return TRUE;
    }
    // Dropped before the engine's request came back: ask once more.
    drag.dropPending = true;
    gtk_drag_get_data(view, context, uriList(), time);
    return TRUE;
}

}  // namespace

void accept(WebKitWebView* view) {
    g_signal_connect(view, "drag-data-received", G_CALLBACK(onDataReceived), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(onDrop), nullptr);
}

}  // namespace kit::gtk::drops
