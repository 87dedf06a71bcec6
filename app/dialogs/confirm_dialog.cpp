/*
 * Shows a modal yes-or-no sheet whose wording and kind come from a ConfirmSpec. The constructor
 * lays out the texts and two buttons and gives each button an object name, which the style sheet
 * from _style uses to colour it. confirm() runs the sheet in its own event loop and reduces the
 * outcome to a bool. confirm_delete_task only supplies the question for that same path, and
 * deletes nothing itself.
 */
#include "dialogs/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/sheet_parts.h"
#include "look/theme.h"
#include "rules/code_points.h"
#include "rules/task_questions.h"
#include "widgets/button_keys.h"

namespace dialogs {

namespace {

// The name has to be one that _style has a rule for: "chip", "primary" or "danger". The button
// starts without a parent; the sheet takes it over once its row is added to the layout.
QPushButton* sheet_button(const QString& text, const QString& name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumSize(96, 36);
  return button;
}

}  // namespace

ConfirmDialog::ConfirmDialog(QWidget* parent, const project_dialogs::ConfirmSpec& spec) : QDialog(parent) {
  const QString title = QString::fromStdString(spec.title);
  QVBoxLayout* layout = frame_sheet(
      this, {.title = title, .min_width = 360, .max_width = 420, .margins = {22, 20, 22, 18}, .spacing = 12});
  setModal(true);
  const theme::ColorVars& c = theme::colors();
  layout->addWidget(
      plain_label(title, QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(c.TEXT), false));
  layout->addWidget(plain_label(QString::fromStdString(spec.message),
                                QStringLiteral("color: %1; font-size: 14px; font-weight: 500;").arg(c.TEXT)));
  const QString detail = QString::fromStdString(spec.detail);
  // A detail made up of blanks adds no label, which would otherwise leave an empty line with its
  // spacing.
  if (!code_points::trimmed(detail).isEmpty())
    layout->addWidget(plain_label(detail, QStringLiteral("color: %1; font-size: 12px;").arg(c.TEXT_MUTED)));
  layout->addSpacing(6);

  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addStretch(1);
  cancel_ = sheet_button(QString::fromStdString(spec.cancel_label), QStringLiteral("chip"));
  // Buttons in a QDialog are auto-default, so focus alone could make Cancel the default. Turning
  // that off leaves the role with confirm_, for destructive questions too.
  cancel_->setAutoDefault(false);
  confirm_ = sheet_button(QString::fromStdString(spec.confirm_label),
                          spec.destructive ? QStringLiteral("danger") : QStringLiteral("primary"));
  confirm_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  row->addWidget(cancel_);
  row->addWidget(confirm_);
  layout->addLayout(row);
  button_keys::follow(this);
  setStyleSheet(_style());
}

// The colours are those of the theme at the time of the call. The nine values go into one arg()
// call, which fills the places in a single pass; %2 and %9 occur more than once and get the same
// value each time.
QString ConfirmDialog::_style() {
  const theme::ThemeTokens& t = theme::current_tokens();
  return QStringLiteral(
             "QDialog { background: %1; color: %2; border: 1px solid %3; border-radius: 18px; }\n"
             "QLabel { background: transparent; }\n"
             "QPushButton#chip { background: %4; color: %2; border: 1px solid %5; border-radius: 12px; "
             "font-weight: 600; padding: 8px 16px; }\n"
             "QPushButton#chip:hover { background: %6; }\n"
             "QPushButton#primary { background: %7; color: %8; border: none; border-radius: 12px; "
             "font-weight: 700; padding: 8px 16px; }\n"
             "QPushButton#danger { background: %9; color: #FFFFFF; border: none; border-radius: 12px; "
             "font-weight: 700; padding: 8px 16px; }\n"
             "QPushButton#danger:hover { background: %9; }\n")
      .arg(t.bg_elevated, t.text, t.line_strong, t.surface, t.line, t.surface_2, t.accent, t.bg, t.danger);
}

bool confirm(QWidget* parent, const project_dialogs::ConfirmSpec& spec) {
  QPointer<ConfirmDialog> dialog = new ConfirmDialog(parent, spec);
  // The outcome is copied to a local because the sheet is gone by the time it is returned. Closing
  // the sheet in any way other than the confirm button, Escape included, gives false.
  const bool accepted = dialog->exec() == QDialog::Accepted;
  // The parent may have gone during the sheet's own loop, taking the sheet with it.
  delete dialog.data();
  return accepted;
}

// A true answer is only the person's consent; the caller still has to delete the task.
bool confirm_delete_task(QWidget* parent, const std::string& title, std::int64_t sessions) {
  return confirm(parent, task_questions::delete_task_question(title, sessions));
}

}  // namespace dialogs
