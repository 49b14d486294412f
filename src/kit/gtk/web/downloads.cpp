#include "kit/gtk/web/downloads.h"

#include <algorithm>

#include "kit/gtk/web/download_name.h"
#include "kit/gtk/web/download_progress_text.h"
#include "kit/gtk/web/view_window.h"

namespace kit::gtk {

namespace {

constexpr guint kNoticeSeconds = 8;
constexpr int kNoticeMargin = 16;
constexpr int kRowGap = 6;  // between the rows of downloads running at once

gboolean closeNotice(gpointer notice) {
    gtk_widget_destroy(GTK_WIDGET(notice));
    return G_SOURCE_REMOVE;
}

// A window group of its own, as the pages' windows have: its buttons take
// clicks while a grab (a modal window, a menu) holds the others.
void ownGroup(GtkWindow* window) {
    auto group = GObjectPtr<GtkWindowGroup>::take(gtk_window_group_new());
    gtk_window_group_add_window(group.get(), window);
}

// The top-level window of the view a download came from, if it still has one.
GtkWindow* downloadWindow(WebKitDownload* download) {
    return windowOf(GTK_WIDGET(webkit_download_get_web_view(download)));
}

// A small bare window above `parent` that never takes the keyboard: a
// download's row or its notice.
GObjectPtr<GtkWidget> noticeWindow(const char* role, GtkWindow* parent) {
    auto notice = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* window = GTK_WINDOW(notice.get());
    gtk_window_set_role(window, role);
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    gtk_window_set_accept_focus(window, FALSE);
    gtk_window_set_keep_above(window, TRUE);
    if (parent) gtk_window_set_transient_for(window, parent);
    ownGroup(window);
    return notice;
}

std::string baseName(const std::string& path) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    return name.get();
}

}  // namespace

std::string downloadFolder() {
    const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // An unset folder, or one set to the home folder itself, means none.
    std::string folder = configured && std::string_view(configured) != g_get_home_dir()
                             ? std::string(configured)
                             : std::string(g_get_home_dir()) + "/Downloads";
    g_mkdir_with_parents(folder.c_str(), 0755);
    return folder;
}

// One download on its way: where it goes, whether it failed, the user's
// save dialog when it asks where, and its row while it runs.
struct Downloads::Saving {
    Saving(Downloads* owner, GObjectPtr<WebKitDownload> download) : owner(owner), download(std::move(download)) {}
    Saving(const Saving&) = delete;
    Saving& operator=(const Saving&) = delete;

    Downloads* owner;
    GObjectPtr<WebKitDownload> download;
    std::string path = {};
    bool failed = false;
    std::string askTitle = {};  // empty: straight into the download folder
    GObjectPtr<GtkFileChooserNative> chooser = {};
    GObjectPtr<GtkWidget> row = {};
    GtkLabel* progress = nullptr;
    std::string shown = {};  // the row's text, so it is set only when it changes

    ~Saving() {
        if (chooser) {
            g_signal_handlers_disconnect_by_data(chooser.get(), this);
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser.get()));
        }
        if (row) gtk_widget_destroy(row.get());
    }
};

Downloads::Downloads(WebKitWebContext* context, const WebHost& host) : context_(context), host_(host) {
    g_signal_connect(context_, "download-started", G_CALLBACK(onStarted), this);
}

Downloads::~Downloads() {
    g_signal_handlers_disconnect_by_data(context_, this);
    for (auto& saving : saving_) g_signal_handlers_disconnect_by_data(saving->download.get(), saving.get());
    saving_.clear();
    for (auto& notice : notices_) {
        g_signal_handlers_disconnect_by_data(notice.get(), this);
        gtk_widget_destroy(notice.get());
    }
}

void Downloads::onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto& downloads = *static_cast<Downloads*>(self);
    auto saving = std::make_unique<Saving>(&downloads, GObjectPtr<WebKitDownload>::retain(download));
    auto asked = std::find_if(downloads.asking_.begin(), downloads.asking_.end(),
                              [download](const auto& a) { return a.first.get() == download; });
    if (asked != downloads.asking_.end()) {
        saving->askTitle = asked->second;
        downloads.asking_.erase(asked);
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), saving.get());
    g_signal_connect(download, "received-data", G_CALLBACK(onReceivedData), saving.get());
    g_signal_connect(download, "failed", G_CALLBACK(onFailed), saving.get());
    g_signal_connect(download, "finished", G_CALLBACK(onFinished), saving.get());
    downloads.saving_.push_back(std::move(saving));
}

void Downloads::saveAs(WebKitWebView* view, const std::string& address, const std::string& title) {
    auto download = GObjectPtr<WebKitDownload>::take(webkit_web_view_download_uri(view, address.c_str()));
    if (!download) return;
    // Started already (the engine says so at once), or about to.
    for (auto& saving : saving_) {
        if (saving->download.get() == download.get()) {
            saving->askTitle = title;
            return;
        }
    }
    asking_.emplace_back(std::move(download), title);
}

gboolean Downloads::onDecideDestination(WebKitDownload*, gchar* offered, gpointer data) {
    auto& saving = *static_cast<Saving*>(data);
    if (!saving.askTitle.empty()) {
        saving.owner->askWhere(saving, safeDownloadName(offered ? offered : ""));
        return TRUE;  // it waits for the answer
    }
    const std::string folder = downloadFolder();
    // Names other downloads of ours are about to take count as taken too.
    const auto& others = saving.owner->saving_;
    const std::string name = freeDownloadName(offered ? offered : "", [&](const std::string& candidate) {
        const std::string path = folder + "/" + candidate;
        return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ||
               std::any_of(others.begin(), others.end(), [&](const auto& s) { return s->path == path; });
    });
    webkit_download_set_allow_overwrite(saving.download.get(), FALSE);
    saving.owner->startSaving(saving, folder + "/" + name);
    return TRUE;
}

void Downloads::startSaving(Saving& saving, const std::string& path) {
    saving.path = path;
    webkit_download_set_destination(saving.download.get(), path.c_str());
    g_debug("saving a download to %s", path.c_str());
    showProgress(saving);
}

// The desktop's save dialog, owned by the window the download came from,
// in the download folder with the offered name filled in.
void Downloads::askWhere(Saving& saving, const std::string& name) {
    saving.chooser = GObjectPtr<GtkFileChooserNative>::take(gtk_file_chooser_native_new(
        saving.askTitle.c_str(), downloadWindow(saving.download.get()), GTK_FILE_CHOOSER_ACTION_SAVE, "保存(_S)", "取消(_C)"));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(saving.chooser.get());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, downloadFolder().c_str());
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    g_signal_connect(saving.chooser.get(), "response", G_CALLBACK(onChosen), &saving);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void Downloads::onChosen(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto& saving = *static_cast<Saving*>(data);
    GCharPtr path(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr);
    g_signal_handlers_disconnect_by_data(dialog, data);
    gtk_native_dialog_destroy(dialog);
    saving.chooser.reset();
    if (!path) {
        // Nothing is saved; the engine says so as a cancelled download.
        g_debug("save as: the user chose nowhere");
        webkit_download_cancel(saving.download.get());
        return;
    }
    // The dialog asked before replacing a file.
    webkit_download_set_allow_overwrite(saving.download.get(), TRUE);
    saving.owner->startSaving(saving, path.get());
}

void Downloads::onFailed(WebKitDownload* download, GError* error, gpointer data) {
    auto& saving = *static_cast<Saving*>(data);
    saving.failed = true;
    g_debug("download to %s failed: %s", saving.path.c_str(), error ? error->message : "");
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
    const std::string name = saving.path.empty() ? std::string("文件") : baseName(saving.path);
    saving.owner->showNotice(download, "下载失败：" + name, {});
}

void Downloads::onFinished(WebKitDownload* download, gpointer data) {
    auto* saving = static_cast<Saving*>(data);
    Downloads& owner = *saving->owner;
    if (!saving->failed) {
        g_debug("download saved to %s", saving->path.c_str());
        GCharPtr folder(g_path_get_dirname(saving->path.c_str()));
        owner.showNotice(download, "已下载：" + baseName(saving->path), folder.get());
    }
    g_signal_handlers_disconnect_by_data(download, saving);
    owner.forget(saving);
}

void Downloads::forget(Saving* saving) {
    std::erase_if(saving_, [saving](const auto& s) { return s.get() == saving; });
    placeProgress();
}

void Downloads::onReceivedData(WebKitDownload*, guint64, gpointer data) {
    auto& saving = *static_cast<Saving*>(data);
    saving.owner->updateProgress(saving);
}

void Downloads::onCancelClicked(GtkButton*, gpointer data) {
    auto& saving = *static_cast<Saving*>(data);
    g_debug("download to %s cancelled", saving.path.c_str());
    // The engine removes what it had written and says it failed, cancelled.
    webkit_download_cancel(saving.download.get());
}

// A running download's row: a small window by the window it came from, as
// the notices are, with its name, how much has arrived and "取消".
void Downloads::showProgress(Saving& saving) {
    saving.row = noticeWindow("download-progress", downloadWindow(saving.download.get()));
    GtkWindow* window = GTK_WINDOW(saving.row.get());

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(row), 10);
    GtkWidget* name = gtk_label_new(baseName(saving.path).c_str());
    // Rows of one width, stacked evenly: a long name is cut in its middle,
    // keeping its end and extension.
    gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_width_chars(GTK_LABEL(name), 20);
    gtk_label_set_max_width_chars(GTK_LABEL(name), 20);
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    gtk_box_pack_start(GTK_BOX(row), name, FALSE, FALSE, 0);
    GtkWidget* progress = gtk_label_new("");
    // Wide enough for "已下载 999.9 MB / 999.9 MB", so the row keeps its size.
    gtk_label_set_width_chars(GTK_LABEL(progress), 24);
    gtk_label_set_xalign(GTK_LABEL(progress), 0);
    saving.progress = GTK_LABEL(progress);
    gtk_box_pack_start(GTK_BOX(row), progress, TRUE, TRUE, 0);
    GtkWidget* cancel = gtk_button_new_with_label("取消");
    g_signal_connect(cancel, "clicked", G_CALLBACK(onCancelClicked), &saving);
    gtk_box_pack_start(GTK_BOX(row), cancel, FALSE, FALSE, 0);
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_container_add(GTK_CONTAINER(frame), row);
    gtk_container_add(GTK_CONTAINER(window), frame);
    gtk_widget_show_all(frame);
    updateProgress(saving);
    placeProgress();
    gtk_widget_show(saving.row.get());
}

void Downloads::updateProgress(Saving& saving) {
    if (!saving.row) return;
    WebKitURIResponse* response = webkit_download_get_response(saving.download.get());
    const guint64 total = response ? webkit_uri_response_get_content_length(response) : 0;
    const std::string text = progressText(webkit_download_get_received_data_length(saving.download.get()), total);
    if (text == saving.shown) return;
    saving.shown = text;
    gtk_label_set_text(saving.progress, text.c_str());
    // The title says it too, for whoever reads windows by their names.
    gtk_window_set_title(GTK_WINDOW(saving.row.get()), (baseName(saving.path) + " " + text).c_str());
}

// The rows stand one above another at the bottom right of their window,
// oldest lowest, where the notices come up when they end.
void Downloads::placeProgress() {
    std::vector<std::pair<GtkWidget*, int>> bottoms;  // each window's next free row
    for (auto& saving : saving_) {
        if (!saving->row) continue;
        GtkWindow* row = GTK_WINDOW(saving->row.get());
        GtkWindow* parent = gtk_window_get_transient_for(row);
        GtkRequisition size{};
        gtk_widget_get_preferred_size(gtk_bin_get_child(GTK_BIN(row)), nullptr, &size);
        if (!parent || !gtk_widget_get_visible(GTK_WIDGET(parent))) {
            gtk_window_set_position(row, GTK_WIN_POS_CENTER);
            continue;
        }
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(parent, &x, &y);
        gtk_window_get_size(parent, &width, &height);
        auto bottom = std::find_if(bottoms.begin(), bottoms.end(),
                                   [parent](const auto& b) { return b.first == GTK_WIDGET(parent); });
        if (bottom == bottoms.end()) bottom = bottoms.insert(bottoms.end(), {GTK_WIDGET(parent), y + height - kNoticeMargin});
        bottom->second -= size.height;
        gtk_window_move(row, x + width - size.width - kNoticeMargin, bottom->second);
        bottom->second -= kRowGap;
    }
}

// A small window at the bottom right of the window the download came from:
// its text and, once saved, a button that opens the folder.
void Downloads::showNotice(WebKitDownload* download, const std::string& text, const std::string& folder) {
    GtkWindow* parent = downloadWindow(download);
    auto notice = noticeWindow("download-notice", parent);
    GtkWindow* window = GTK_WINDOW(notice.get());
    gtk_window_set_title(window, text.c_str());

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(row), 10);
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new(text.c_str()), FALSE, FALSE, 0);
    if (!folder.empty() && host_.handOver) {
        GtkWidget* open = gtk_button_new_with_label("打开文件夹");
        g_object_set_data_full(G_OBJECT(open), "folder", g_filename_to_uri(folder.c_str(), nullptr, nullptr), g_free);
        g_signal_connect(open, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
                             const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "folder"));
                             auto& downloads = *static_cast<Downloads*>(self);
                             if (uri) downloads.host_.handOver(uri);
                             gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(button)));
                         }),
                         this);
        gtk_box_pack_start(GTK_BOX(row), open, FALSE, FALSE, 0);
    }
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_container_add(GTK_CONTAINER(frame), row);
    gtk_container_add(GTK_CONTAINER(window), frame);
    gtk_widget_show_all(frame);

    GtkRequisition size{};
    gtk_widget_get_preferred_size(frame, nullptr, &size);
    if (parent && gtk_widget_get_visible(GTK_WIDGET(parent))) {
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(parent, &x, &y);
        gtk_window_get_size(parent, &width, &height);
        gtk_window_move(window, x + width - size.width - kNoticeMargin, y + height - size.height - kNoticeMargin);
    } else {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    g_signal_connect(notice.get(), "destroy", G_CALLBACK(onNoticeDestroyed), this);
    g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kNoticeSeconds, closeNotice, g_object_ref(notice.get()),
                               g_object_unref);
    gtk_widget_show(notice.get());
    notices_.push_back(std::move(notice));
}

void Downloads::onNoticeDestroyed(GtkWidget* notice, gpointer self) {
    auto& downloads = *static_cast<Downloads*>(self);
    std::erase_if(downloads.notices_, [notice](const GObjectPtr<GtkWidget>& n) { return n.get() == notice; });
}

}  // namespace kit::gtk
