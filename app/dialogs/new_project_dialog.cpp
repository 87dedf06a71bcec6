/*
 * Builds a small form and turns its fields into one value struct. The constructor lays out the
 * fields, selects the default genre and ties the accept button to the name field, so an accepted
 * run started from that button has a title that isn't blank. values() reads the widgets afresh at
 * each call and keeps no copy, so the dialog must still exist when it is called. The button check
 * and values() share trimmed(), so both agree on what counts as an empty name.
 */
#include "dialogs/new_project_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cloud/limits.h"
#include "core/base/text_trim.h"
#include "look/theme.h"
#include "rules/code_point_limit.h"
#include "shell/guarded_connect.h"
#include "widgets/button_keys.h"
#include "widgets/forms/round_combo.h"
#include "widgets/forms/time_field.h"
#include "widgets/plain.h"
#include "widgets/sheet.h"

namespace new_project_dialog {

namespace {

// The QByteArray is named because the view points into its bytes; the result is copied into a
// std::string before it goes away.
std::string trimmed(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return std::string(orvane::text_trim_unicode(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
}

}  // namespace

NewProjectDialog::NewProjectDialog(QWidget* parent, const std::vector<models::Genre>& genres,
                                   const std::optional<std::string>& default_genre_id)
    : QDialog(parent) {
  sheet::as_sheet(this);
  setWindowTitle(QStringLiteral("New project"));
  setMinimumWidth(380);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(20, 18, 20, 18);
  lay->setSpacing(10);
  const QString& muted = theme::colors().TEXT_MUTED;
  lay->addWidget(plain::label(QStringLiteral("New project"), {.size = 18, .weight = 700}));
  lay->addWidget(plain::label(QStringLiteral("Name it, then plan its work sessions."), {.color = muted}));

  name_ = new QLineEdit;
  name_->setPlaceholderText(QStringLiteral("Project name"));
  // Counted in code points: setMaxLength counts UTF-16 units and would split a pasted emoji.
  name_->setValidator(new code_points::LimitValidator(cloud::limits::TITLE, name_));
  lay->addWidget(name_);

  auto* list_row = new QHBoxLayout;
  genre_ = new RoundCombo;
  for (const models::Genre& g : genres)
    genre_->addItem(QString::fromStdString(g.name), QString::fromStdString(g.id));
  // An id that matches no entry gives -1 from findData and leaves the combo's own selection as it
  // is.
  if (default_genre_id && !default_genre_id->empty()) {
    const int at = genre_->findData(QString::fromStdString(*default_genre_id));
    if (at >= 0) genre_->setCurrentIndex(at);
  }
  list_row->addWidget(genre_, 1);
  lay->addLayout(list_row);

  lay->addWidget(plain::label(QStringLiteral("Total effort"), {.color = muted}));
  effort_ = new TimeField(START_MINUTES, QStringLiteral("Total effort"), true);
  lay->addWidget(effort_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  guarded::guarded_connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  buttons->addWidget(cancel);
  next_ = new QPushButton(QStringLiteral("Plan sessions"));
  next_->setObjectName(QStringLiteral("primary"));
  next_->setDefault(true);
  guarded::guarded_connect(next_, &QPushButton::clicked, this, [this] { accept(); });
  buttons->addWidget(next_);
  lay->addLayout(buttons);
  button_keys::follow(this);

  // Tests the trimmed text, so a name of spaces alone keeps the button disabled.
  guarded::guarded_connect(name_, &QLineEdit::textChanged, this,
                  [this](const QString& text) { next_->setEnabled(!trimmed(text).empty()); });
  // The field starts empty and has sent no textChanged yet, so the first state is set by hand.
  next_->setEnabled(false);
}

project_dialogs::NewProjectValues NewProjectDialog::values() const {
  project_dialogs::NewProjectValues v;
  v.title = trimmed(name_->text());
  // Without a current entry currentData() is an invalid QVariant, which becomes an empty string
  // here.
  v.genre_id = genre_->currentData().toString().toStdString();
  v.minutes = effort_->value();
  return v;
}

}  // namespace new_project_dialog
