#include "windows/stand_in_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "look/glass_card.h"
#include "system/identity.h"
#include "widgets/sheet.h"

namespace stand_ins {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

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
  outcome_ = how;
  accept();
}

WhatsNewPage::WhatsNewPage(QWidget* parent) : WhatsNewPageBase(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(40, 40, 40, 40);
  // A fixed width lets the wrapped notes take the height they need.
  auto* card = new GlassCard(this, {.margins = {32, 28, 32, 24}, .radius = std::nullopt});
  card->setFixedWidth(560);
  auto* body = card->body();
  body->setSpacing(8);
  heading_ = plain_label({}, card);
  // One page per window: sheets of its own cost nothing.
  heading_->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700;"));
  since_ = plain_label({}, card, "muted");
  releases_ = new QVBoxLayout;
  releases_->setSpacing(4);
  continue_button = new QPushButton(QStringLiteral("Continue"), card);
  continue_button->setObjectName(QStringLiteral("primary"));
  continue_button->setDefault(true);
  connect(continue_button, &QPushButton::clicked, this, &WhatsNewPage::continued);
  body->addWidget(heading_);
  body->addWidget(since_);
  body->addSpacing(8);
  body->addLayout(releases_);
  body->addSpacing(12);
  body->addWidget(continue_button, 0, Qt::AlignRight);
  outer->addStretch(1);
  outer->addWidget(card, 0, Qt::AlignHCenter);
  outer->addStretch(2);
  set_notes({}, std::nullopt);
  fills = 0;
}

void WhatsNewPage::set_notes(const std::vector<release_notes::Release>& given, const std::optional<std::string>& seen) {
  notes = given;
  since = seen;
  ++fills;
  heading_->setText(QStringLiteral("What\u2019s new in Orvane ") + q(std::string(identity::VERSION)));
  since_->setText(seen ? QStringLiteral("Since version ") + q(*seen) : QString());
  since_->setVisible(seen.has_value());
  while (QLayoutItem* item = releases_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  QWidget* card = heading_->parentWidget();
  for (const auto& release : given) {
    if (releases_->count() > 0) releases_->addSpacing(8);
    auto* version = plain_label(q(release.version), card);
    version->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    releases_->addWidget(version);
    QStringList lines;
    for (const auto& note : release.notes) lines << QStringLiteral("\u2022  ") + q(note);
    releases_->addWidget(plain_label(lines.join(QLatin1Char('\n')), card));
  }
}

void WhatsNewPage::focus_primary() { continue_button->setFocus(Qt::OtherFocusReason); }

ReleaseNotesSheet::ReleaseNotesSheet(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("What\u2019s new"));
  setMinimumSize(640, 520);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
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
