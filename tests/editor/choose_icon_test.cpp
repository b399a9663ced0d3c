/*
 * Drives the icon chooser dialog through a hook that replaces its modal run: a ModalDriver shows
 * the dialog, lets a test lambda inspect and click it, and rejects it if it is still open. Each
 * test builds a driver before calling RunChooseIcon or RunChooseIconDlg, and the driver's
 * destructor puts the previous hook back, so scoped blocks can run several dialogs in turn. The
 * checks cover which pictures are offered, preselection, the no-icon button, Cancel and Esc,
 * double clicks, remembered placement and the export entry that reports confirmation through
 * pointers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <functional>

#include "core/editor/choose_icon_dlg.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "keyward/keyward.h"
#include "platform/gui/modal.h"
#include "tests/support/widgets.h"

namespace {

using keyward::ids::kCancel;
using keyward::ids::kChooseIconList;
using keyward::ids::kChooseIconNoIcon;
using keyward::ids::kOk;

using Drive = std::function<void(CChooseIconDlg&)>;

// Replaces the modal run by drive(); a dialog that drive() leaves open
// counts as closed with Esc.
class ModalDriver {
 public:
  explicit ModalDriver(Drive drive) {
    // The lambda captures this, so the driver must outlive every modal run made while it is
    // installed; the old hook is kept to be restored by the destructor.
    previous_ = platform::SetRunModalHook([this, drive](QDialog& dialog) {
      // A reference dynamic_cast throws std::bad_cast if some other dialog is run modally while
      // this driver is installed.
      auto& chooser = dynamic_cast<CChooseIconDlg&>(dialog);
      ++runs;
      // Showing the dialog and processing events first lets layout, geometry and focus settle
      // before drive() measures or clicks anything.
      dialog.show();
      QApplication::processEvents();
      drive(chooser);
      // reject() gives the same Rejected result that Esc gives, so an untouched dialog counts as
      // cancelled.
      if (dialog.isVisible()) dialog.reject();
      return dialog.result();
    });
  }
  ~ModalDriver() { platform::SetRunModalHook(std::move(previous_)); }
  int runs = 0;

 private:
  platform::RunModalFn previous_;
};

// A double click as a widget receives it: press, release, double click,
// release.
void DoubleClick(QWidget* widget, QPoint pos) {
  const QPointF global = widget->mapToGlobal(QPointF(pos));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    // Presses and the double click report the left button as held; releases report no buttons, as
    // Qt does once the button is up.
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, QPointF(pos), global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

QListWidget& List(CChooseIconDlg& d) { return *kwtest::Control<QListWidget>(d, kChooseIconList); }
QPushButton& Button(CChooseIconDlg& d, int id) { return *kwtest::Control<QPushButton>(d, id); }

// Copies the first count pictures of the object icon strip into a new 16x16 list, so tests can try
// small lists.
platform::ImageList Icons(int count) {
  const platform::ImageList all = keyward::LoadImageStrip(keyward::ImageStrip::ObjectIcons);
  platform::ImageList some(QSize(16, 16));
  for (int i = 0; i < count; ++i) some.Add(all.Image(i));
  return some;
}

class ChooseIcon : public testing::Test {
 protected:
  void SetUp() override {
    // Clearing the stored settings keeps a placement saved by one test from changing list sizes in
    // the next.
    QSettings(QStringLiteral("Zorvik Software"), QStringLiteral("Password Manager")).clear();
  }
  const platform::ImageList icons_ = keyward::LoadImageStrip(keyward::ImageStrip::ObjectIcons);
};

TEST_F(ChooseIcon, OffersAllButTheLastThreeAndPreselectsTheIcon) {
  ModalDriver driver([](CChooseIconDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Icons");
    QListWidget& list = List(d);
    // The full strip offers 193 rows, its count minus three.
    ASSERT_EQ(list.count(), 193);
    for (int row : {0, 25, 192}) {
      // Each item carries its icon index in Qt::UserRole, which equals its row because the offered
      // pictures start at index 0.
      EXPECT_EQ(list.item(row)->data(Qt::UserRole).toInt(), row);
      EXPECT_FALSE(list.item(row)->icon().isNull());
    }
    ASSERT_EQ(list.selectedItems().size(), 1);
    // The incoming icon 25 is the single preselected item.
    EXPECT_EQ(list.selectedItems().front()->data(Qt::UserRole).toInt(), 25);
    EXPECT_EQ(d.focusWidget(), &list);
    EXPECT_TRUE(Button(d, kOk).isDefault());
    EXPECT_TRUE(Button(d, kChooseIconNoIcon).isEnabled());
    kwtest::RenderIfAsked(d, QStringLiteral("choose_icon"));
    // Choosing row 173 and pressing OK writes 173 back into icon.
    list.setCurrentRow(173);
    Button(d, kOk).click();
  });
  int icon = 25;
  EXPECT_TRUE(keyward::RunChooseIcon(icon, &icons_, false));
  EXPECT_EQ(icon, 173);
}

TEST_F(ChooseIcon, NoIconAndCancel) {
  int icon = 40;
  {
    ModalDriver driver([](CChooseIconDlg& d) { Button(d, kChooseIconNoIcon).click(); });
    EXPECT_TRUE(keyward::RunChooseIcon(icon, &icons_, false));
    // No icon answers -1 and still counts as accepted.
    EXPECT_EQ(icon, -1);
  }
  {
    ModalDriver driver([](CChooseIconDlg& d) {
      List(d).setCurrentRow(7);
      Button(d, kCancel).click();
    });
    icon = 40;
    // Cancel returns false and leaves icon at 40 even though row 7 was selected.
    EXPECT_FALSE(keyward::RunChooseIcon(icon, &icons_, false));
    EXPECT_EQ(icon, 40);
  }
  {
    ModalDriver driver([](CChooseIconDlg& d) {
      List(d).setCurrentRow(7);
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(keyward::RunChooseIcon(icon, &icons_, false));
    EXPECT_EQ(icon, 40);
  }
}

TEST_F(ChooseIcon, NoIconCanBeForbidden) {
  ModalDriver driver([](CChooseIconDlg& d) {
    QPushButton& noIcon = Button(d, kChooseIconNoIcon);
    EXPECT_FALSE(noIcon.isEnabled());
    // Qt ignores click() on a disabled button, so the dialog stays open and icon keeps 12.
    noIcon.click();  // does nothing
    EXPECT_TRUE(d.isVisible());
    Button(d, kOk).click();
  });
  int icon = 12;
  EXPECT_TRUE(keyward::RunChooseIcon(icon, &icons_, true));
  EXPECT_EQ(icon, 12);
}

TEST_F(ChooseIcon, OkWithoutSelectionGivesIconZero) {
  // Small lists offer count - 3 pictures; an unknown incoming icon selects
  // nothing; OK then answers 0, never -1.
  const struct {
    int images;
    int incoming;
    int offered;
  } cases[] = {{196, -1, 193}, {196, 193, 193}, {196, 500, 193}, {4, 2, 1}, {3, 0, 0}, {0, -1, 0}};
  for (const auto& c : cases) {
    const platform::ImageList images = Icons(c.images);
    ModalDriver driver([&](CChooseIconDlg& d) {
      EXPECT_EQ(List(d).count(), c.offered) << c.images;
      EXPECT_TRUE(List(d).selectedItems().isEmpty()) << c.images << " " << c.incoming;
      Button(d, kOk).click();
    });
    int icon = c.incoming;
    EXPECT_TRUE(keyward::RunChooseIcon(icon, &images, false));
    EXPECT_EQ(icon, 0) << c.images << " " << c.incoming;
  }
  // No image list at all offers nothing either.
  ModalDriver driver([](CChooseIconDlg& d) {
    EXPECT_EQ(List(d).count(), 0);
    Button(d, kOk).click();
  });
  int icon = 5;
  EXPECT_TRUE(keyward::RunChooseIcon(icon, nullptr, false));
  EXPECT_EQ(icon, 0);
}

TEST_F(ChooseIcon, DoubleClickOnAnItemChoosesIt) {
  // Five pictures offer 5 - 3 = 2 rows, icons 0 and 1.
  const platform::ImageList five = Icons(5);  // offers 0 and 1
  ModalDriver driver([](CChooseIconDlg& d) {
    QListWidget& list = List(d);
    // Beside the items: nothing happens.
    const QPoint empty = list.viewport()->rect().bottomRight() - QPoint(3, 3);
    ASSERT_EQ(list.itemAt(empty), nullptr);
    DoubleClick(list.viewport(), empty);
    EXPECT_TRUE(d.isVisible());
    const QPoint second = list.visualItemRect(list.item(1)).center();
    ASSERT_EQ(list.itemAt(second), list.item(1));
    DoubleClick(list.viewport(), second);
    // A double click on an item accepts the dialog at once, choosing icon 1.
    EXPECT_FALSE(d.isVisible());
  });
  int icon = 0;
  EXPECT_TRUE(keyward::RunChooseIcon(icon, &five, false));
  EXPECT_EQ(icon, 1);
}

TEST_F(ChooseIcon, PlacementIsRememberedAndTheListFollowsTheSize) {
  int listWidth = 0;
  {
    ModalDriver driver([&](CChooseIconDlg& d) {
      listWidth = List(d).width();
      // The list must take the whole growth in width, 120 pixels.
      d.resize(d.width() + 120, d.height() + 60);
      QApplication::processEvents();
      EXPECT_EQ(List(d).width(), listWidth + 120);
      // The buttons keep to the lower right corner.
      const QPushButton& cancel = Button(d, kCancel);
      // Cancel's right and bottom edges stay within 20 pixels of the dialog's edges.
      EXPECT_LT(d.width() - cancel.geometry().right(), 20);
      EXPECT_LT(d.height() - cancel.geometry().bottom(), 20);
      Button(d, kCancel).click();
    });
    int icon = 0;
    keyward::RunChooseIcon(icon, &icons_, false);
  }
  // The placement is saved when the dialog closes, here by Cancel.
  EXPECT_TRUE(QSettings(QStringLiteral("Zorvik Software"), QStringLiteral("Password Manager"))
                  .contains(QStringLiteral("Keyward/CChooseIconDlgZorvik/WindowPlacement")));
  // The second run restores the saved size, so the list is again 120 pixels wider.
  ModalDriver driver([&](CChooseIconDlg& d) { EXPECT_EQ(List(d).width(), listWidth + 120); });
  int icon = 0;
  keyward::RunChooseIcon(icon, &icons_, false);
}

TEST_F(ChooseIcon, ExportWritesOnlyWhenConfirmed) {
  int confirmed = -7;
  int icon = 9;
  {
    ModalDriver driver([](CChooseIconDlg& d) { Button(d, kCancel).click(); });
    RunChooseIconDlg(&icon, &icons_, 0, &confirmed);
    EXPECT_EQ(icon, 9);
    // confirmed is overwritten from -7 to 0, so a cancelled run still reports through it.
    EXPECT_EQ(confirmed, 0);
  }
  {
    ModalDriver driver([](CChooseIconDlg& d) { Button(d, kChooseIconNoIcon).click(); });
    RunChooseIconDlg(&icon, &icons_, 0, &confirmed);
    EXPECT_EQ(icon, -1);
    EXPECT_EQ(confirmed, 1);
  }
  {
    // Missing pointers are skipped.
    ModalDriver driver([](CChooseIconDlg& d) {
      EXPECT_TRUE(List(d).selectedItems().isEmpty());
      Button(d, kOk).click();
    });
    // With no image list the list is empty and nothing is selected; runs shows that the dialog was
    // still run once.
    RunChooseIconDlg(nullptr, nullptr, 1, nullptr);
    EXPECT_EQ(driver.runs, 1);
  }
}

}  // namespace
