// Placeholder until the GTK kit lands.
#include "kit/gtk/gtk_kit.h"

namespace kit {
bool openDisplay(int*, char***) { return false; }
std::unique_ptr<Kit> makeGtkKit() { return nullptr; }
}  // namespace kit
