/*
 * Provides the sheets and the page shown on arrival, with just enough controls to be closed and
 * just enough state to be read back. The set-up sheet sends both buttons and reject through leave,
 * which stores the outcome before it accepts the dialog. The What's new page builds its labels
 * once and refills them in set_notes, while the release notes sheet holds fixed text and a button.
 */
#include "tests/support/stand_in_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "system/identity.h"
#include "widgets/sheet.h"

namespace stand_ins {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Plain text keeps characters such as '<' in a string from being read as markup. The object name
// is set only when one is given.
QLabel* plain_label(const QString& text, QWidget* parent, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (name) label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

OnboardingSheet::OnboardingSheet(QWidget* parent, views::MetaReader reader)
    : OnboardingSheetBase(parent), read(std::move(reader)) {
  setWindowTitle(QStringLiteral("Welcome to Orvane"));
  setMinimumWidth(460);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(14);
  layout->addWidget(plain_label(QStringLiteral("Start with the usual settings; Orvane \u2192 Settings changes them later."),
                                this, "muted"));
  auto* row = new QHBoxLayout;
  auto* skip = new QPushButton(QStringLiteral("Skip for now"), this);
  auto* defaults = new QPushButton(QStringLiteral("Use defaults"), this);
  defaults->setObjectName(QStringLiteral("primary"));
  // As the default button it also answers the Enter key, so Enter leaves with OUTCOME_DEFAULTS and
  // Escape with OUTCOME_SKIPPED.
  defaults->setDefault(true);
  connect(skip, &QPushButton::clicked, this, [this] { leave(views::OUTCOME_SKIPPED); });
  connect(defaults, &QPushButton::clicked, this, [this] { leave(views::OUTCOME_DEFAULTS); });
  row->addStretch(1);
  row->addWidget(skip);
  row->addWidget(defaults);
  layout->addLayout(row);
  sheet::as_sheet(this);
}

void OnboardingSheet::leave(const std::string& how) {
  if (outcome_) return;
  // Set before accept(), so a slot that runs as the dialog finishes already finds the outcome.
  // Both outcomes accept the dialog; only this string tells a skip from the defaults.
  outcome_ = how;
  accept();
}

WhatsNewPage::WhatsNewPage(QWidget* parent) : WhatsNewPageBase(parent) {
  heading_ = _label({}, QStringLiteral("card-title"));
  since_ = _label({}, QStringLiteral("body"));
  releases_ = _label({}, QStringLiteral("bullet"));
  continue_button = _button(QStringLiteral("Continue"), QStringLiteral("primary"));
  connect(continue_button, &QPushButton::clicked, this, &WhatsNewPage::continued);
  card_layout->addWidget(heading_);
  card_layout->addSpacing(4);
  card_layout->addWidget(since_);
  card_layout->addSpacing(12);
  card_layout->addWidget(releases_);
  card_layout->addSpacing(16);
  card_layout->addWidget(continue_button, 0, Qt::AlignRight);
  // The labels have to exist by now, since set_notes writes to them. This first filling raises the
  // counter, so it is put back to zero and fills counts only the calls made after construction.
  set_notes({}, std::nullopt);
  fills = 0;
}

void WhatsNewPage::set_notes(const std::vector<release_notes::ReleaseNote>& given, const std::optional<std::string>& seen) {
  notes = given;
  since = seen;
  ++fills;
  heading_->setText(QStringLiteral("What\u2019s new in Orvane ") + q(std::string(identity::VERSION)));
  since_->setText(seen ? QStringLiteral("Since version ") + q(*seen) : QString());
  // Without an earlier version the line is hidden as well as emptied. With "1.4" it reads "Since
  // version 1.4".
  since_->setVisible(seen.has_value());
  QStringList versions;
  for (const auto& note : given) versions << q(note.version);
  // Only the version of each note is shown, one to a line in the given order; the full notes stay
  // readable in the notes field.
  releases_->setText(versions.join(QLatin1Char('\n')));
  if (isVisible()) fit_card();
}

QWidget* WhatsNewPage::primary_widget() { return continue_button; }

ReleaseNotesSheet::ReleaseNotesSheet(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("What\u2019s new"));
  setMinimumSize(640, 520);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  // This stretch and the equal one after the note keep the note halfway down the sheet.
  layout->addStretch(1);
  auto* note = plain_label(QStringLiteral("Release notes aren\u2019t included in this copy of Orvane."), this, "muted");
  note->setAlignment(Qt::AlignCenter);
  layout->addWidget(note);
  layout->addStretch(1);
  auto* done = new QPushButton(QStringLiteral("Done"), this);
  done->setObjectName(QStringLiteral("primary"));
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(done, 0, Qt::AlignRight);
  sheet::as_sheet(this);
}

}  // namespace stand_ins
