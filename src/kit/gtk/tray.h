// The tray icon of a window, on whichever tray host the desktop runs: a
// StatusNotifierItem when a watcher is on the session bus, else an XEmbed
// status icon when a system tray owns the X selection.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/layout.h"
#include "kit/picture/picture.h"

namespace kit::gtk {

struct ScreenPoint {
    int x = 0, y = 0;
};

class TrayIcon {
public:
    // Called with what happened at the icon.
    using Operation = std::function<void(TrayEvent)>;
    explicit TrayIcon(Operation operation) : operation_(std::move(operation)) {}
    // Removes the icon from the tray.
    virtual ~TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Replaces the picture; the icon itself stays the same one.
    virtual void setImage(const picture::Image& image) = 0;

    // Where the host asked for the menu, while its RightRelease is being
    // handled; otherwise the menu goes to the pointer.
    std::optional<ScreenPoint> menuPoint() const { return menuPoint_; }

    using MenuChosen = std::function<void(const std::string& caption)>;
    // A host that draws the menu itself takes the items the window would pop
    // up; false: the window pops them up.
    virtual bool takeMenu(const std::vector<MenuRecord>&, MenuChosen) { return false; }

protected:
    // False when handling the operation removed this icon.
    bool report(TrayEvent event, std::optional<ScreenPoint> menuPoint = std::nullopt);

private:
    Operation operation_;
    std::optional<ScreenPoint> menuPoint_;
    // Expires with the icon, so report() knows whether it still may touch it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A new icon on the host found now; null when the desktop has no tray.
// `serial` tells apart the icons of one process.
std::unique_ptr<TrayIcon> makeTrayIcon(int serial, TrayIcon::Operation operation);

// True when some tray host would take an icon.
bool trayHostPresent();

}  // namespace kit::gtk
