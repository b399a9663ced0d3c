#pragma once
// What the boxes of a page hold, as one digest: the editor compares it with
// the digest taken when the page loaded to tell whether the user changed
// anything, without keeping a second copy of the texts (passwords among
// them).
#include <QByteArray>

class QWidget;

namespace keyward {

// SHA-256 over the state of every input under root, in the order of its
// children: line and text boxes, check boxes and radio buttons, combo
// boxes, date, time and number boxes.
QByteArray DigestOfInputs(const QWidget& root);

}  // namespace keyward
