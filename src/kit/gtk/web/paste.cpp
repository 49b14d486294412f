#include "kit/gtk/web/paste.h"

#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kit/gtk/owners.h"
#include "kit/gtk/web/paste_rules.h"
#include "kit/gtk/web/paste_script.h"

namespace kit::gtk::paste {

namespace {

struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, BytesUnref>;

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};

// One paste's read of the clipboard, in steps (each an answer of the
// clipboard's owner), and the frame's reply once all are in.
struct Reading {
    std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply;
    GObjectPtr<JSCContext> context;
    bool wantPicture = false, wantHtml = false, wantText = false;
    bool wantPlain = false;  // bare text/plain, for when GTK's text request gets nothing from it
    std::optional<std::string> picture, html, text;
};

GtkClipboard* clipboard() { return gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD); }

void set(JSCValue* object, const char* name, const std::optional<std::string>& value, JSCContext* context) {
    if (!value) return;
    auto text = GObjectPtr<JSCValue>::take(jsc_value_new_string_from_bytes(
        context, GBytesPtr(g_bytes_new(value->data(), value->size())).get()));
    jsc_value_object_set_property(object, name, text.get());
}

void answer(std::unique_ptr<Reading> r) {
    JSCContext* context = r->context.get();
    if (!r->picture && !r->html && !r->text) {
        auto none = GObjectPtr<JSCValue>::take(jsc_value_new_null(context));
        webkit_script_message_reply_return_value(r->reply.get(), none.get());
        return;
    }
    auto held = GObjectPtr<JSCValue>::take(jsc_value_new_object(context, nullptr, nullptr));
    set(held.get(), "png", r->picture, context);
    set(held.get(), "html", r->html, context);
    set(held.get(), "text", r->text, context);
    webkit_script_message_reply_return_value(r->reply.get(), held.get());
}

std::string_view bytesOf(GtkSelectionData* data) {
    const gint length = gtk_selection_data_get_length(data);
    if (length <= 0) return {};
    return {reinterpret_cast<const char*>(gtk_selection_data_get_data(data)), static_cast<std::size_t>(length)};
}

void next(std::unique_ptr<Reading> r);

void onPicture(GtkClipboard*, GtkSelectionData* data, gpointer reading) {
    std::unique_ptr<Reading> r(static_cast<Reading*>(reading));
    const std::string_view bytes = bytesOf(data);
    if (handedPicture(bytes)) {
        GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
        r->picture = encoded.get();
    } else if (!bytes.empty()) {
        g_debug("a pasted picture was not handed to the page (%zu bytes)", bytes.size());
    }
    next(std::move(r));
}

void onHtml(GtkClipboard*, GtkSelectionData* data, gpointer reading) {
    std::unique_ptr<Reading> r(static_cast<Reading*>(reading));
    r->html = handedText(bytesOf(data));
    next(std::move(r));
}

void onPlain(GtkClipboard*, GtkSelectionData* data, gpointer reading) {
    std::unique_ptr<Reading> r(static_cast<Reading*>(reading));
    r->text = handedText(bytesOf(data));
    next(std::move(r));
}

void onText(GtkClipboard*, const gchar* text, gpointer reading) {
    std::unique_ptr<Reading> r(static_cast<Reading*>(reading));
    if (text && std::strlen(text) <= kTextMax) r->text = text;
    next(std::move(r));
}

// Asks for the next thing the clipboard offers; answers when none is left.
void next(std::unique_ptr<Reading> r) {
    if (std::exchange(r->wantPicture, false)) {
        gtk_clipboard_request_contents(clipboard(), gdk_atom_intern_static_string("image/png"), onPicture,
                                       r.release());
    } else if (std::exchange(r->wantHtml, false)) {
        gtk_clipboard_request_contents(clipboard(), gdk_atom_intern_static_string("text/html"), onHtml, r.release());
    } else if (std::exchange(r->wantText, false)) {
        gtk_clipboard_request_text(clipboard(), onText, r.release());
    } else if (std::exchange(r->wantPlain, false) && !r->text) {
        gtk_clipboard_request_contents(clipboard(), gdk_atom_intern_static_string("text/plain"), onPlain,
                                       r.release());
    } else {
        answer(std::move(r));
    }
}

void onTargets(GtkClipboard*, GdkAtom* targets, gint count, gpointer reading) {
    std::unique_ptr<Reading> r(static_cast<Reading*>(reading));
    const GdkAtom png = gdk_atom_intern_static_string("image/png");
    const GdkAtom html = gdk_atom_intern_static_string("text/html");
    const GdkAtom plain = gdk_atom_intern_static_string("text/plain");
    bool hasPlain = false;
    for (gint i = 0; i < count; ++i) {
        r->wantPicture = r->wantPicture || targets[i] == png;
        r->wantHtml = r->wantHtml || targets[i] == html;
        hasPlain = hasPlain || targets[i] == plain;
    }
    r->wantText = count > 0 && gtk_targets_include_text(targets, count);
    r->wantPlain = hasPlain;
    next(std::move(r));
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "not a paste");
        return TRUE;
    }
    auto r = std::make_unique<Reading>();
    r->reply.reset(webkit_script_message_reply_ref(reply));
    r->context = GObjectPtr<JSCContext>::retain(jsc_value_get_context(message));
    gtk_clipboard_request_targets(clipboard(), onTargets, r.release());
    return TRUE;
}

}  // namespace

void serve(WebKitWebView* view) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (g_object_get_data(G_OBJECT(manager), kHandler)) return;
    g_object_set_data(G_OBJECT(manager), kHandler, GINT_TO_POINTER(1));
    WebKitUserScript* script =
        webkit_user_script_new_for_world(kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    g_signal_connect(manager, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                     G_CALLBACK(onMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandler, kWorld);
}

}  // namespace kit::gtk::paste
