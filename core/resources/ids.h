#pragma once
// Control ids of the dialogs. Each control's objectName is its id as text
// ("1021"); tests find controls by it. Sorted by subsystem.

namespace keyward::ids {

// Every dialog.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;

// Object editor: icon chooser.
inline constexpr int kChooseIconList = 1021;
inline constexpr int kChooseIconNoIcon = 1142;

}  // namespace keyward::ids
