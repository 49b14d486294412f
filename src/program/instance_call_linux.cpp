#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/debug_log.h"
#include "program/instance_call.h"
#include "program/instance_lock.h"

namespace program {

namespace {

// An abstract address (leading NUL): nothing on disk, gone with the process.
// The user's id is part of the name, and callers are checked too.
socklen_t channelAddress(const std::string& lockPath, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string name = pathTag(lockPath) + "-" + std::to_string(getuid());
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// What a caller writes after connecting: nothing (it hangs up) asks the copy
// to come forward, as every second start did before ending was asked for.
constexpr char kEndByte = 'e';

bool sameUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

}  // namespace

struct InstanceCalls::Channel {
    int socket = -1;
    guint watch = 0;
    std::function<void(InstanceCall)> onCall;

    ~Channel() {
        if (watch) g_source_remove(watch);
        if (socket >= 0) ::close(socket);
    }

    static gboolean onReadable(gint fd, GIOCondition, gpointer self) {
        auto& channel = *static_cast<Channel*>(self);
        const int connection = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return G_SOURCE_CONTINUE;
        const bool answer = sameUser(connection);
        // The caller writes its byte right after connecting and hangs up, so
        // this waits a moment at most, never on a stranger (refused above).
        char byte = 0;
        const timeval patience{.tv_sec = 1, .tv_usec = 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        const bool end = answer && ::recv(connection, &byte, 1, 0) == 1 && byte == kEndByte;
        ::close(connection);
        if (answer && channel.onCall) channel.onCall(end ? InstanceCall::End : InstanceCall::ComeForward);
        return G_SOURCE_CONTINUE;
    }
};

InstanceCalls::InstanceCalls() = default;
InstanceCalls::~InstanceCalls() = default;

bool InstanceCalls::listen(const std::string& lockPath, std::function<void(InstanceCall)> onCall) {
    close();
    auto channel = std::make_unique<Channel>();
    channel->socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address;
    const socklen_t length = channelAddress(lockPath, address);
    if (channel->socket < 0 || ::bind(channel->socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(channel->socket, 4) != 0) {
        base::debugLog(G_LOG_DOMAIN, std::string("second starts cannot reach this copy: ") + g_strerror(errno));
        return false;
    }
    channel->onCall = std::move(onCall);
    channel->watch = g_unix_fd_add(channel->socket, G_IO_IN, Channel::onReadable, channel.get());
    channel_ = std::move(channel);
    return true;
}

void InstanceCalls::close() { channel_.reset(); }

bool callRunningCopy(const std::string& lockPath, InstanceCall call) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_un address;
    const socklen_t length = channelAddress(lockPath, address);
    // The connection is the call: the running copy answers on accepting it.
    bool answered = ::connect(s, reinterpret_cast<sockaddr*>(&address), length) == 0;
    if (answered && call == InstanceCall::End) answered = ::send(s, &kEndByte, 1, MSG_NOSIGNAL) == 1;
    ::close(s);
    return answered;
}

bool runningCopyListens(const std::string& lockPath) {
    // The address is taken while a copy listens: binding it tells, where
    // connecting would be a call.
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_un address;
    const socklen_t length = channelAddress(lockPath, address);
    const bool taken = ::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 && errno == EADDRINUSE;
    ::close(s);
    return taken;
}

bool endRunningCopy(const std::string& lockPath, std::chrono::milliseconds patience) {
    if (!callRunningCopy(lockPath, InstanceCall::End)) return true;
    // The channel closes as the copy begins to end.
    return waitUntilNoCopyListens(lockPath, patience);
}

}  // namespace program
