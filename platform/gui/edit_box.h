#pragma once
// The password style of an edit box: every character shown as "*".
class QLineEdit;

namespace platform {

// Masks the box's text with "*" (masked) or shows it plainly, then repaints.
void SetPasswordStyle(QLineEdit* box, bool masked);

// True while the box masks its text.
bool HasPasswordStyle(const QLineEdit* box);

}  // namespace platform
