#pragma once
// Values the library's dialogs copy: through the clipboard guard, marked as
// secret and taken off again after the "clearcbseconds" option's delay and,
// with "clearcbwhenexit", when the application quits.
#include <QString>

namespace keyward {

void CopySecretToClipboard(const QString& text);

// Clears the clipboard when it still holds the last value copied above.
void ClearCopiedSecret();
// Whether a timed clearing waits.
bool CopiedSecretClearPending();

}  // namespace keyward
