#include "recording_kit.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include "base/address.h"

namespace testing_kit {

namespace {

// Handlers may end the program by throwing in tests; the depth must unwind too.
struct Depth {
    // Keeps a reference to the counter. Both users put the object in a block of its own, so the
    // depth has dropped again before they test it for zero.
    explicit Depth(int& depth) : depth_(depth) { ++depth_; }
    ~Depth() { --depth_; }
    int& depth_;
};

// As the real kits do: the first handler bound, called through a copy, since
// it may close the window that holds it.
void dispatch(const WindowState& w, const kit::Event& e) {
    // An event with no handler bound gives an empty function and is dropped quietly.
    if (const kit::Handler handler = kit::boundHandler(w.bindings, e.kind, e.control)) handler(e);
}

}  // namespace

// Returns 0 when no such window is open, and openWindow relies on that, so 0 can't serve as an id.
// A window waiting for destruction is still found.
kit::WindowId RecordingKit::find(std::string_view layoutName) const {
    for (const auto& [id, w] : windows_) {
        if (w.layout.window.name == layoutName) return id;
    }
    return 0;
}

// The pointer is good until destroyPending erases the entry, so look the window up again after
// anything that may have got that far.
WindowState* RecordingKit::window(kit::WindowId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

ControlState* RecordingKit::control(kit::WindowId id, std::string_view name) {
    WindowState* w = window(id);
    if (!w) return nullptr;
    auto it = w->controls.find(name);
    return it == w->controls.end() ? nullptr : &it->second;
}

// Windows marked for destruction still count. openWindow reuses an open window of the same name,
// so a result above 1 would mean that reuse had failed.
int RecordingKit::openCount(std::string_view layoutName) const {
    return static_cast<int>(std::count_if(windows_.begin(), windows_.end(), [&](const auto& entry) {
        return entry.second.layout.window.name == layoutName;
    }));
}

int RecordingKit::trayIconCount() const {
    return static_cast<int>(
        std::count_if(windows_.begin(), windows_.end(), [](const auto& entry) { return entry.second.hasTray; }));
}

// Keeps the order of the log. The prefix "destroy" matches both the destroyWindow and the
// destroyed lines; include the bracket to get one of them.
std::vector<std::string> RecordingKit::logged(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        if (entry.starts_with(prefix)) out.push_back(entry);
    }
    return out;
}

std::string RecordingKit::nameOf(kit::ControlRef ref) const {
    auto it = windows_.find(ref.window);
    std::string window = it == windows_.end() ? "?" : std::string(it->second.layout.window.name);
    return window + "." + std::string(ref.name);
}

// For calls that need the control to exist: a wrong name in an open window fails the test but lets
// it run on, and the caller still has to check for null. control() does the same lookup without
// the failure.
ControlState* RecordingKit::named(kit::ControlRef ref) {
    WindowState* w = window(ref.window);
    if (!w) return nullptr;  // a missing window is quiet, as in the real kit
    ControlState* c = control(ref.window, ref.name);
    if (!c) ADD_FAILURE() << "no control " << nameOf(ref);
    return c;
}

// Ignored after stop() and for a window that is gone or already marked. A handler may raise
// further events; the depth is then 2, and only the outermost call reaches zero and erases
// windows.
void RecordingKit::raise(kit::Event event) {
    if (stopped) return;
    WindowState* w = window(event.window);
    if (!w || w->destroyPending) return;
    {
        Depth depth(handlerDepth_);
        dispatch(*w, event);
    }
    if (handlerDepth_ == 0) destroyPending();
}

void RecordingKit::raise(kit::WindowId window, kit::EventKind kind, std::string control, kit::TrayEvent tray) {
    raise(kit::Event{.kind = kind, .window = window, .control = std::move(control), .tray = tray});
}

void RecordingKit::destroyPending() {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->second.destroyPending) {
            // The icon goes before its window, and leaves a line only if it was still there.
            if (it->second.hasTray) record("removeTrayIcon(" + std::string(it->second.layout.window.name) + ")");
            record("destroyed(" + std::string(it->second.layout.window.name) + ")");
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
}

// If a window of this name is open, it is returned as it stands: the new bindings and the modal
// flag are dropped and Created is not dispatched. Otherwise the order of the log is openWindow,
// whatever the Created handler records, shown, and for a modal window modalReturned.
kit::WindowId RecordingKit::openWindow(const kit::WindowLayout& layout, kit::Bindings bindings, bool modal) {
    const std::string name(layout.window.name);
    if (kit::WindowId existing = find(name)) {
        record("present(" + name + ")");
        return existing;
    }
    const kit::WindowId id = next_++;
    WindowState& w = windows_[id];
    w.layout = layout;
    w.bindings = std::move(bindings);
    w.modal = modal;
    w.border = layout.window.border;
    for (const kit::ControlRecord& c : w.layout.controls) {
        ControlState state{.record = c, .text = std::string(c.text), .position = c.position, .period = c.period,
                           .address = c.initialAddress};
        // emplace doesn't overwrite, so the first control of a repeated name is the one kept.
        if (!w.controls.emplace(std::string(c.name), std::move(state)).second) {
            ADD_FAILURE() << "layout " << name << " repeats the control name " << c.name;
        }
    }
    for (const kit::Binding& b : w.bindings) {
        const bool menuItem = std::ranges::any_of(layout.menu, [&](const kit::MenuRecord& m) {
            return m.caption == b.control;
        });
        // Catches a misspelt name, which would otherwise just never fire. An empty name means the
        // window's own events, and menu items are matched by caption because they are not among
        // the controls.
        if (!b.control.empty() && !menuItem && !w.controls.contains(b.control)) {
            ADD_FAILURE() << "window " << name << " binds " << kit::eventKindName(b.kind) << " to no control "
                          << b.control;
        }
    }
    record(std::string("openWindow(") + name + (modal ? ", modal)" : ")"));
    {
        Depth depth(handlerDepth_);
        dispatch(w, {.kind = kit::EventKind::Created, .window = id});
    }
    // A Created handler may have destroyed its own window. It is then only marked, and must not be
    // reported as shown.
    if (WindowState* opened = window(id); opened && !opened->destroyPending) {
        opened->visible = true;
        record("shown(" + name + ")");
    }
    if (handlerDepth_ == 0) destroyPending();
    if (modal) {
        // There is no message loop, so the hook acts for the user while the window is up; without
        // one the call returns at once. If the modal window was opened from a handler, the depth
        // is at least 1, so a window the hook closes is logged as destroyed only after
        // modalReturned.
        if (auto hook = duringModal.find(name); hook != duringModal.end()) hook->second(id);
        record("modalReturned(" + name + ")");
    }
    return id;
}

void RecordingKit::destroyWindow(kit::WindowId id) {
    if (WindowState* w = window(id)) {
        w->destroyPending = true;
        // Recorded before the erase below, after which `w` may point to nothing.
        record("destroyWindow(" + std::string(w->layout.window.name) + ")");
        if (handlerDepth_ == 0) destroyPending();
    }
}

void RecordingKit::setVisible(kit::WindowId id, bool visible) {
    WindowState* w = window(id);
    if (!w) return;
    w->visible = visible;
    record("setVisible(" + std::string(w->layout.window.name) + ", " + (visible ? "true" : "false") + ")");
}

void RecordingKit::setWindowState(kit::WindowId id, kit::WindowState state) {
    WindowState* w = window(id);
    if (!w) return;
    // Centring restores; the state of a hidden window is only remembered.
    w->state = state == kit::WindowState::Centre ? kit::WindowState::Normal : state;
    // Logs the state asked for, so centring appears as Centre although Normal is what was stored.
    record("setWindowState(" + std::string(w->layout.window.name) + ", " + std::string(kit::codeName(state)) + ")");
}

void RecordingKit::setBorder(kit::WindowId id, kit::Border border) {
    WindowState* w = window(id);
    if (!w) return;
    w->border = border;
    record("setBorder(" + std::string(w->layout.window.name) + ", " + std::string(kit::codeName(border)) + ")");
}

int RecordingKit::windowWidth(kit::WindowId id) {
    WindowState* w = window(id);
    return w ? w->layout.window.width : 0;
}

int RecordingKit::windowHeight(kit::WindowId id) {
    WindowState* w = window(id);
    return w ? w->layout.window.height : 0;
}

void RecordingKit::applyRoundCorners(kit::WindowId id, int cornerWidth, int cornerHeight) {
    WindowState* w = window(id);
    if (!w) return;
    record("applyRoundCorners(" + std::string(w->layout.window.name) + ", " + std::to_string(cornerWidth) + ", " +
           std::to_string(cornerHeight) + ")");
}

// As in the other control setters, the line is recorded even when the lookup fails; with the
// window gone it reads "setTimerPeriod(?.clock, 50)".
void RecordingKit::setTimerPeriod(kit::ControlRef ref, int milliseconds) {
    if (ControlState* c = named(ref)) c->period = milliseconds;
    record("setTimerPeriod(" + nameOf(ref) + ", " + std::to_string(milliseconds) + ")");
}

int RecordingKit::progressPosition(kit::ControlRef ref) {
    ControlState* c = named(ref);
    return c ? c->position : 0;
}

void RecordingKit::setProgressPosition(kit::ControlRef ref, int position) {
    // Stores the clamped value but logs the one asked for: 40000 is kept as 32767 and logged as
    // 40000. The control's own maximum plays no part.
    if (ControlState* c = named(ref)) c->position = std::clamp(position, 0, 32767);
    record("setProgressPosition(" + nameOf(ref) + ", " + std::to_string(position) + ")");
}

int RecordingKit::progressMaximum(kit::ControlRef ref) {
    ControlState* c = named(ref);
    return c ? c->record.maximum : 0;
}

void RecordingKit::setPicture(kit::ControlRef ref, const kit::Bytes& bytes) {
    if (ControlState* c = named(ref)) c->picture = bytes;
    record("setPicture(" + nameOf(ref) + ", " + std::to_string(bytes.size()) + " bytes)");
}

void RecordingKit::setText(kit::ControlRef ref, const kit::Text& text) {
    if (ControlState* c = named(ref)) c->text = text;
    record("setText(" + nameOf(ref) + ", " + text + ")");
}

void RecordingKit::navigate(kit::ControlRef ref, const kit::Text& address) {
    if (ControlState* c = named(ref)) c->address = address;
    record("navigate(" + nameOf(ref) + ", " + address + ")");
}

void RecordingKit::refresh(kit::ControlRef ref) {
    if (ControlState* c = named(ref)) ++c->reloads;
    record("refresh(" + nameOf(ref) + ")");
}

void RecordingKit::focusWebView(kit::ControlRef ref) {
    const ControlState* c = named(ref);
    if (c && c->record.kind != kit::ControlKind::WebView) ADD_FAILURE() << "focusWebView on " << nameOf(ref) << ", no web view";
    record("focusWebView(" + nameOf(ref) + ")");
}

void RecordingKit::openInBrowser(const kit::Text& address) {
    // Mirrors the real kit: only web addresses leave the program.
    const std::string web = base::webAddress(address);
    // Logs the address as webAddress returned it; an empty result means nothing was opened and
    // leaves no line.
    if (!web.empty()) record("openInBrowser(" + web + ")");
}

void RecordingKit::showMessage(const kit::Text& text, const kit::Text& title) {
    record("showMessage(" + text + ", " + title + ")");
}

void RecordingKit::setTrayIcon(kit::WindowId id, const kit::Bytes& iconFile) {
    WindowState* w = window(id);
    if (!w) return;
    w->hasTray = true;
    record("setTrayIcon(" + std::string(w->layout.window.name) + ", " + std::to_string(iconFile.size()) +
           " bytes)");
}

void RecordingKit::removeTrayIcon(kit::WindowId id) {
    WindowState* w = window(id);
    if (!w) return;
    // Cleared so that destroying the window later doesn't log the removal a second time.
    w->hasTray = false;
    record("removeTrayIcon(" + std::string(w->layout.window.name) + ")");
}

// Selects nothing: a test that wants an item chosen raises MenuSelected itself.
void RecordingKit::popupTrayMenu(kit::WindowId id, std::string_view menuItem) {
    WindowState* w = window(id);
    if (!w) return;
    record("popupTrayMenu(" + std::string(w->layout.window.name) + ", " + std::string(menuItem) + ")");
}

void RecordingKit::showTrayNotice(kit::WindowId id, const kit::Text& title, const kit::Text& text) {
    WindowState* w = window(id);
    // As the real kits: a notice comes from an icon.
    if (!w || !w->hasTray) return;
    record("showTrayNotice(" + std::string(w->layout.window.name) + ", " + title + ", " + text + ")");
}

bool RecordingKit::waitFor(std::function<void()> work) {
    ++waits;
    // Restored also when a handler ends the program by throwing.
    struct Waiting {
        bool& flag;
        bool outer;
        ~Waiting() { flag = outer; }
    } scope{waiting, std::exchange(waiting, true)};
    work();
    if (duringWait) duringWait();
    return !endDuringWait;
}

// Returns at once, so events reach the program only when the test raises them.
void RecordingKit::run() { record("run()"); }

void RecordingKit::stop() {
    // From here on raise drops events, while direct calls such as openWindow still work.
    stopped = true;
    record("stop()");
}

}  // namespace testing_kit
