// Responses a page hands over as files: each is saved whole into the user's
// download folder under the offered name, never over a file already there,
// or where the user chose when they asked to save it as; while it runs a
// small row by the window shows how far it is, with a button that stops it,
// and a small notice says when it is done or has failed.
// Built into the web module only.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/gtk/owners.h"
#include "kit/gtk/web_part.h"

namespace kit::gtk {

class Downloads {
public:
    Downloads(WebKitWebContext* context, const WebHost& host);
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // Downloads `address` for `view`, first asking the user where to save
    // it in the desktop's save dialog titled `title`, owned by the view's window.
    void saveAs(WebKitWebView* view, const std::string& address, const std::string& title);

private:
    struct Saving;
    static void onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean onDecideDestination(WebKitDownload* download, gchar* offered, gpointer saving);
    static void onFailed(WebKitDownload* download, GError* error, gpointer saving);
    static void onFinished(WebKitDownload* download, gpointer saving);
    static void onReceivedData(WebKitDownload* download, guint64 length, gpointer saving);
    static void onCancelClicked(GtkButton*, gpointer saving);
    static void onChosen(GtkNativeDialog* chooser, gint response, gpointer saving);
    void askWhere(Saving& saving, const std::string& name);
    void startSaving(Saving& saving, const std::string& path);
    void showProgress(Saving& saving);
    void updateProgress(Saving& saving);
    void placeProgress();
    static void onNoticeDestroyed(GtkWidget* notice, gpointer self);
    void showNotice(WebKitDownload* download, const std::string& text, const std::string& folder);
    void forget(Saving* saving);

    WebKitWebContext* context_;
    WebHost host_;
    std::vector<std::unique_ptr<Saving>> saving_;  // each until its download ends
    // From saveAs(), until they start: each with its save dialog's title.
    std::vector<std::pair<GObjectPtr<WebKitDownload>, std::string>> asking_;
    std::vector<GObjectPtr<GtkWidget>> notices_;
};

// Where downloads go: the user's download folder, made when missing.
std::string downloadFolder();

}  // namespace kit::gtk
