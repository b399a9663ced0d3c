#pragma once
// The program's looks on Qt: the four paint themes (kept by number, in their
// order) and the two list header styles.
class QHeaderView;

namespace platform {

// 1 flat light, 2 soft blue, 3 the classic desktop style, 4 (and anything
// else) the default modern style. Applies to the whole application.
void ApplyPaintTheme(int theme);

// 1 flat headers; anything else raised ones.
void ApplyHeaderLook(QHeaderView* header, int look);

}  // namespace platform
