// The kit's codes. Each keeps the number the layouts and handlers were
// written with, so a record reads the same as the window's description.
#pragma once

#include <cstddef>
#include <string_view>

namespace kit {

// A window's frame. Only a frame with a title or a control box has a caption.
enum class Border {
    None = 0,
    Sizable = 1,
    FixedDialog = 2,  // fixed thin frame
    SizableTool = 3,
    FixedTool = 4,
    SizableSunken = 5,  // sizable, sunken client edge
    FixedSunken = 6,    // fixed, sunken client edge
};

// Where a window appears when it is first shown.
enum class StartPosition { Stored = 0, Centred = 1, Minimised = 2, Maximised = 3 };

// setWindowState: Centre restores a minimised or maximised window and moves
// it to the middle of the primary screen.
enum class WindowState { Normal = 0, Centre = 1, Minimised = 2, Maximised = 3 };

// What happened at a window's tray icon. A double click arrives as
// LeftRelease, LeftDoubleClick, LeftRelease.
enum class TrayEvent { None = 0, LeftRelease = 1, LeftDoubleClick = 2, RightRelease = 3 };

// Flat: no edge, a thin raised frame under the mouse. Raised: a push button.
enum class ButtonStyle { Flat = 0, Raised = 1 };

enum class HAlign { Left = 0, Centre = 1, Right = 2 };
enum class VAlign { Top = 0, Centre = 1, Bottom = 2 };

// The state a window takes when it is first shown.
constexpr WindowState stateAtStart(StartPosition start) {
    switch (start) {
        case StartPosition::Centred: return WindowState::Centre;
        case StartPosition::Minimised: return WindowState::Minimised;
        case StartPosition::Maximised: return WindowState::Maximised;
        case StartPosition::Stored: break;
    }
    return WindowState::Normal;
}

namespace codes_detail {
template <typename Code, std::size_t N>
constexpr std::string_view pick(Code code, const std::string_view (&names)[N]) {
    const auto i = static_cast<unsigned>(code);
    return i < N ? names[i] : "?";
}
}  // namespace codes_detail

// The enumerator's name, as logs and test records show it.
constexpr std::string_view codeName(Border code) {
    return codes_detail::pick(code, {"None", "Sizable", "FixedDialog", "SizableTool", "FixedTool", "SizableSunken",
                                     "FixedSunken"});
}
constexpr std::string_view codeName(StartPosition code) {
    return codes_detail::pick(code, {"Stored", "Centred", "Minimised", "Maximised"});
}
constexpr std::string_view codeName(WindowState code) {
    return codes_detail::pick(code, {"Normal", "Centre", "Minimised", "Maximised"});
}
constexpr std::string_view codeName(TrayEvent code) {
    return codes_detail::pick(code, {"None", "LeftRelease", "LeftDoubleClick", "RightRelease"});
}

}  // namespace kit
