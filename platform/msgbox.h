#pragma once
// Message boxes. Every box the system shows goes through MessageBox(); a test
// replaces what answers it with SetMessageBoxHook() and reads the text.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Button sets (low nibble of the style).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
// Default button.
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
// Window behaviour.
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Text and caption are the system's bytes (see platform/text.h).
using MessageBoxFn = std::function<int(const std::string& text, const std::string& caption, unsigned style)>;

// Shows a box and returns the answer.
int MessageBox(const std::string& text, const std::string& caption, unsigned style = MB_OK);

// Replaces whatever answers boxes (tests); returns the previous hook. An
// empty hook restores the normal behaviour.
MessageBoxFn SetMessageBoxHook(MessageBoxFn hook);

// The window that shows boxes when no hook is set: installed by the dialog
// side once a GUI can run. Without one, boxes print to stderr and answer
// their default button.
void SetMessageBoxPresenter(MessageBoxFn presenter);

// The box without a window: prints "caption: text" to stderr and answers the
// style's default button.
int MessageBoxOnStderr(const std::string& text, const std::string& caption, unsigned style);

// The answers a style offers, in order, and the one it defaults to.
std::vector<int> MessageBoxButtons(unsigned style);
int MessageBoxDefaultAnswer(unsigned style);

}  // namespace platform
