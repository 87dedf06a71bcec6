/*
 * Builds a one-field sheet holding the current name, cut to the length limit, and lets its Rename
 * button accept only when the trimmed text has something in it.
 */
#include "dialogs/imports/rename_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cloud/limits.h"
#include "dialogs/sheet_parts.h"
#include "rules/code_point_limit.h"
#include "rules/code_points.h"
#include "widgets/forms/field_chrome.h"

namespace dialogs {

RenameDialog::RenameDialog(QWidget* parent, const QString& current) : QDialog(parent) {
  QVBoxLayout* layout =
      frame_sheet(this, {.title = QStringLiteral("Rename calendar"), .min_width = 400, .spacing = 12});
  layout->addWidget(_heading(QStringLiteral("Rename calendar")));
  name = new QLineEdit;
  name->setValidator(new code_points::LimitValidator(cloud::limits::LIST_NAME, name));
  // A validator does not judge setText: a longer name is cut here.
  name->setText(code_points::first(current, cloud::limits::LIST_NAME));
  name->setMinimumHeight(fields::FIELD_HEIGHT + 4);
  layout->addWidget(name);
  layout->addLayout(_footer(this, [this] { _accept(); }, {.accept_text = QStringLiteral("Rename")}));
  // Selected after the text is set, so the first key typed replaces the old name.
  name->selectAll();
  name->setFocus();
}

QString RenameDialog::value() const { return name->text().trimmed(); }

// Tests the same trimmed text the caller will read: three spaces count as empty and leave the
// sheet open.
void RenameDialog::_accept() {
  if (!value().isEmpty()) accept();
}

}  // namespace dialogs
