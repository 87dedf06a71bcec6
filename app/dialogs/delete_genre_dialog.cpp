/*
 * Asks where a list's tasks go before the list is deleted, and turns the combo's current row into
 * the answer. Each row that names a list carries its id as data, and the last row carries a null
 * value for deleting the tasks. move_to() reads that data, and the delete button's wording goes by
 * the same call, so the caption and the answer cannot disagree. The sheet only ends accepted or
 * rejected; nothing is deleted here.
 */
#include "dialogs/delete_genre_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/sheet_parts.h"
#include "look/theme.h"
#include "rules/code_points.h"
#include "rules/task_questions.h"
#include "widgets/button_keys.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/forms/round_combo.h"

namespace dialogs {

DeleteGenreDialog::DeleteGenreDialog(QWidget* parent, const models::Genre& genre,
                                     const std::vector<models::Genre>& others)
    : QDialog(parent) {
  QVBoxLayout* layout = frame_sheet(this, {.title = QStringLiteral("Delete list"), .min_width = 400, .max_width = 460});
  const QString shown = code_points::shortened(code_points::trimmed(QString::fromStdString(genre.name)),
                                               task_questions::NAME_WHOLE, task_questions::NAME_CUT);
  layout->addWidget(
      plain_label(QStringLiteral("Delete \u201C%1\u201D? Tasks in this list can be moved or removed.").arg(shown),
                  QStringLiteral("color: %1; font-size: 14px;").arg(theme::colors().TEXT)));

  move_combo = new RoundCombo;
  move_combo->setFixedHeight(fields::FIELD_HEIGHT);
  // The first row added to an empty combo becomes current, so the first of `others` is the
  // default. With no other list, the delete row below is the only one and is chosen from the
  // start.
  for (const models::Genre& g : others)
    move_combo->addItem(QStringLiteral("Move tasks to ") + QString::fromStdString(g.name),
                        QString::fromStdString(g.id));
  move_combo->addItem(QStringLiteral("Delete tasks with the list"), QVariant());
  layout->addWidget(move_combo);
  layout->addSpacing(6);

  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addStretch(1);
  cancel_button = new QPushButton(QStringLiteral("Cancel"));
  cancel_button->setMinimumSize(92, 40);
  delete_button = new QPushButton(QStringLiteral("Delete list"));
  delete_button->setObjectName(QStringLiteral("danger"));
  delete_button->setMinimumSize(104, 40);
  // Push buttons in a dialog are auto-default and take over Return when focused; this one must
  // not.
  delete_button->setAutoDefault(false);
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
  connect(delete_button, &QPushButton::clicked, this, &QDialog::accept);
  row->addWidget(cancel_button);
  row->addWidget(delete_button);
  layout->addLayout(row);

  // Connected after the rows are in, so filling the combo does not rename the button; the call
  // below sets the first caption.
  connect(move_combo, &QComboBox::currentIndexChanged, this, [this] { _name_button(); });
  _name_button();
  cancel_button->setDefault(true);
  button_keys::follow(this);
  cancel_button->setFocus();
}

std::optional<std::string> DeleteGenreDialog::move_to() const {
  const QVariant data = move_combo->currentData();
  // Null is the last row's data. An empty id is read the same way, as no list to move to.
  if (data.isNull() || data.toString().isEmpty()) return std::nullopt;
  return data.toString().toStdString();
}

void DeleteGenreDialog::_name_button() {
  delete_button->setText(move_to() ? QStringLiteral("Delete list") : QStringLiteral("Delete list and tasks"));
}

}  // namespace dialogs
