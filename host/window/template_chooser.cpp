/*
 * Builds a modal list of the templates the library reports for a database, each with its picture,
 * and reports the id of the one chosen. The constructor asks KwListTemplates for tab-separated
 * records and fills the list. ChosenTemplate and SelectTemplate then read or move the current row
 * by the id each item keeps under Qt::UserRole.
 */
#include "host/window/template_chooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/library.h"
#include "host/window/view_support.h"

namespace host {

TemplateChooser::TemplateChooser(const Library& lib, const std::string& databasePath, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle(tr("New Object"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("&Kind of object:"), this);
  label->setBuddy(list_);  // Alt+K; without a buddy the & would show
  layout->addWidget(label);
  list_->setObjectName(QStringLiteral("templates"));
  list_->setIconSize(QSize(16, 16));
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

  // All icons come from one strip; a record's third field is the picture's index in it.
  const platform::ImageList icons = LoadLibraryStrip(lib, "BitmapAccountsIco");
  OutString lines(lib);
  // Records are id, name and icon index. On a zero return no items are added and the list stays
  // empty.
  if (lib.Find<KwListTemplatesFn>("KwListTemplates")(databasePath.c_str(), lines.get())) {
    for (const auto& record : SplitRecords(lines.str())) {
      // A record with fewer than three fields lacks the icon index and is skipped.
      if (record.size() < 3) continue;
      auto* item = new QListWidgetItem(icons.Icon(FieldInt(record, 2)), DecodeField(record[1]), list_);
      item->setData(Qt::UserRole, FieldInt(record, 0));
    }
  }
  // On an empty list no row becomes current, so ChosenTemplate yields 0, and OK is disabled just
  // below.
  list_->setCurrentRow(0);
  list_->setFocus();
  buttons->button(QDialogButtonBox::Ok)->setEnabled(list_->count() > 0);
  resize(320, 360);
}

int TemplateChooser::TemplateCount() const { return list_->count(); }

int TemplateChooser::ChosenTemplate() const {
  const QListWidgetItem* item = list_->currentItem();
  return item == nullptr ? 0 : item->data(Qt::UserRole).toInt();
}

void TemplateChooser::SelectTemplate(int templateId) {
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->data(Qt::UserRole).toInt() == templateId) list_->setCurrentRow(row);
  }
}

}  // namespace host
