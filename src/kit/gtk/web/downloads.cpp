#include "kit/gtk/web/downloads.h"

#include <algorithm>

#include "kit/gtk/web/download_name.h"

namespace kit::gtk {

namespace {

constexpr guint kNoticeSeconds = 8;
constexpr int kNoticeMargin = 16;

gboolean closeNotice(gpointer notice) {
    gtk_widget_destroy(GTK_WIDGET(notice));
    return G_SOURCE_REMOVE;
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

// One download on its way: where it goes, and whether it failed.
struct Downloads::Saving {
    Downloads* owner;
    GObjectPtr<WebKitDownload> download;
    std::string path;
    bool failed = false;
};

Downloads::Downloads(WebKitWebContext* context, const WebHost& host) : context_(context), host_(host) {
    g_signal_connect(context_, "download-started", G_CALLBACK(onStarted), this);
}

Downloads::~Downloads() {
    g_signal_handlers_disconnect_by_data(context_, this);
    for (auto& saving : saving_) g_signal_handlers_disconnect_by_data(saving->download.get(), saving.get());
    for (auto& notice : notices_) {
        g_signal_handlers_disconnect_by_data(notice.get(), this);
        gtk_widget_destroy(notice.get());
    }
}

void Downloads::onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto& downloads = *static_cast<Downloads*>(self);
    auto saving = std::make_unique<Saving>(Saving{&downloads, GObjectPtr<WebKitDownload>::retain(download), {}});
    g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), saving.get());
    g_signal_connect(download, "failed", G_CALLBACK(onFailed), saving.get());
    g_signal_connect(download, "finished", G_CALLBACK(onFinished), saving.get());
    downloads.saving_.push_back(std::move(saving));
}

gboolean Downloads::onDecideDestination(WebKitDownload* download, gchar* offered, gpointer data) {
    auto& saving = *static_cast<Saving*>(data);
    const std::string folder = downloadFolder();
    // Names other downloads of ours are about to take count as taken too.
    const auto& others = saving.owner->saving_;
    const std::string name = freeDownloadName(offered ? offered : "", [&](const std::string& candidate) {
        const std::string path = folder + "/" + candidate;
        return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ||
               std::any_of(others.begin(), others.end(), [&](const auto& s) { return s->path == path; });
    });
    saving.path = folder + "/" + name;
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, saving.path.c_str());
    g_debug("saving a download to %s", saving.path.c_str());
    return TRUE;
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
}

// A small window at the bottom right of the window the download came from:
// its text and, once saved, a button that opens the folder.
void Downloads::showNotice(WebKitDownload* download, const std::string& text, const std::string& folder) {
    GtkWidget* view = GTK_WIDGET(webkit_download_get_web_view(download));
    GtkWidget* parent = view ? gtk_widget_get_toplevel(view) : nullptr;
    if (parent && !gtk_widget_is_toplevel(parent)) parent = nullptr;

    auto notice = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* window = GTK_WINDOW(notice.get());
    gtk_window_set_role(window, "download-notice");
    gtk_window_set_title(window, text.c_str());
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    gtk_window_set_accept_focus(window, FALSE);
    gtk_window_set_keep_above(window, TRUE);
    if (parent) gtk_window_set_transient_for(window, GTK_WINDOW(parent));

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
    if (parent && gtk_widget_get_visible(parent)) {
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(GTK_WINDOW(parent), &x, &y);
        gtk_window_get_size(GTK_WINDOW(parent), &width, &height);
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
