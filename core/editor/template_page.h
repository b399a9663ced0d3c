#pragma once
// The protocol every page of the object editor follows: the tab control
// gives it the object id, the page loads its fields on first use (during
// its set-up or on its first focus), and when the editor closes with OK it
// writes back what differs from what it loaded and says whether it wrote.
#include <QByteArray>
#include <QWidget>

#include "core/editor/input_digest.h"

namespace keyward {

class CTemplatePage : public QWidget {
  Q_OBJECT

 public:
  explicit CTemplatePage(QWidget* parent = nullptr) : QWidget(parent) {}

  void SetObjectId(int objectId) { objectId_ = objectId; }
  int ObjectId() const { return objectId_; }

  // Loads now unless the page waits for its first focus.
  virtual void Initialise() {
    if (!LoadsOnFirstFocus()) EnsureLoaded();
  }
  // The page was made current: its first focus loads it.
  void Activate() {
    EnsureLoaded();
    focusNextPrevChild(true);
  }
  bool Loaded() const { return loaded_; }
  // The user changed a box since the page loaded (pages that write at once
  // have nothing of the kind to lose).
  bool Edited() const { return loaded_ && DigestOfInputs(*this) != loadedInputs_; }

  // Checks the page's boxes before any page of the editor saves; false,
  // after telling the user why, keeps the editor open.
  virtual bool ValidateObject() { return true; }

  // Writes the values that differ from the loaded ones; nothing when the
  // page was never loaded. Sets the changed flag when it wrote anything.
  virtual void SaveObject(int isNew) = 0;
  bool Changed() const { return changed_; }

 protected:
  virtual bool LoadsOnFirstFocus() const { return true; }
  virtual void SetControlsTextAndLoadObject() = 0;
  void SetChanged() { changed_ = true; }

 private:
  void EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    SetControlsTextAndLoadObject();
    loadedInputs_ = DigestOfInputs(*this);
  }

  int objectId_ = -1;
  bool loaded_ = false;
  bool changed_ = false;
  QByteArray loadedInputs_;
};

}  // namespace keyward
