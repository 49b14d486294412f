// Responses a page hands over as files: each is saved whole into the user's
// download folder under the offered name, never over a file already there,
// and a small notice by the window says when it is done or has failed.
// Built into the web module only.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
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

private:
    struct Saving;
    static void onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean onDecideDestination(WebKitDownload* download, gchar* offered, gpointer saving);
    static void onFailed(WebKitDownload* download, GError* error, gpointer saving);
    static void onFinished(WebKitDownload* download, gpointer saving);
    static void onNoticeDestroyed(GtkWidget* notice, gpointer self);
    void showNotice(WebKitDownload* download, const std::string& text, const std::string& folder);
    void forget(Saving* saving);

    WebKitWebContext* context_;
    WebHost host_;
    std::vector<std::unique_ptr<Saving>> saving_;  // each until its download ends
    std::vector<GObjectPtr<GtkWidget>> notices_;
};

// Where downloads go: the user's download folder, made when missing.
std::string downloadFolder();

}  // namespace kit::gtk
