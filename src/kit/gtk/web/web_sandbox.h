// Whether the web engine's sandbox (bubblewrap, with xdg-dbus-proxy for the
// bus) can start on this machine: containers without user namespaces and
// some CI runners refuse it, and a web process that cannot start shows no
// page at all.
#pragma once

namespace kit::gtk {

// Tries it once (a few milliseconds); logs which way it went.
bool webSandboxUsable();

}  // namespace kit::gtk
