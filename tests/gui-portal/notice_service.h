// A desktop notification service on the session bus for the length of a
// test: it owns org.freedesktop.Notifications and keeps every Notify it is
// sent, with the sending process.
#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace portal_test {

class NoticeService {
public:
    struct Notice {
        int pid = 0;
        std::string summary, body;
    };
    NoticeService();
    ~NoticeService();
    NoticeService(const NoticeService&) = delete;
    NoticeService& operator=(const NoticeService&) = delete;

    // False when the bus would not give it the name (another service runs).
    bool serving() const;
    // Notices sent by the process `pid`, in order.
    std::vector<Notice> noticesFrom(int pid) const;

private:
    void serve();
    static void onCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    mutable std::mutex lock_;
    std::vector<Notice> notices_;
    bool ready_ = false, serving_ = false;
    std::condition_variable readyChanged_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

}  // namespace portal_test
