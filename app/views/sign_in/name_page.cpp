/*
 * Builds the name card and lets a name out only in its cleaned form. Each change of the text runs
 * _refresh, which turns Continue on or off by whether name() gives anything back. A press of
 * Continue and Return in the field both end in _submit, which cleans the text again and emits
 * submitted. Sign out is passed straight on as a signal and looks at no text.
 */
#include "views/sign_in/name_page.h"

#include <QHBoxLayout>
#include <QPalette>

#include "cloud/sign_in/profile.h"
#include "rules/code_point_limit.h"
#include "shell/guarded_connect.h"

namespace {

// Joined on the first call rather than at start-up, so it does not depend on the order in which
// the source files' global strings are set up.
const QString& sheet() {
  static const QString text = gate_page::page_sheet() + name_page::FIELD_STYLE;
  return text;
}

}  // namespace

NamePage::NamePage(QWidget* parent) : GatePage(parent, CARD_WIDTH, sheet()) {
  setObjectName(QStringLiteral("NamePage"));
  setAccessibleName(QStringLiteral("Your name"));

  title = _label(name_page::TITLE, QStringLiteral("card-title"), Qt::AlignLeft, true, card);
  card_layout->addWidget(title);
  card_layout->addSpacing(16);

  field = new QLineEdit;
  field->setObjectName(QStringLiteral("gateName"));  // the page's sheet styles the name
  field->setPlaceholderText(name_page::PLACEHOLDER);
  field->setAccessibleName(QStringLiteral("Your name"));
  // Code points, not UTF-16 units: an emoji at the limit stays whole.
  field->setValidator(new code_points::LimitValidator(profile::NAME_LIMIT, field));
  // The placeholder is the fixed ink at half alpha, not the theme's dim text.
  QPalette palette = field->palette();
  QColor placeholder(login_brand::INK);
  placeholder.setAlpha(128);
  palette.setColor(QPalette::PlaceholderText, placeholder);
  field->setPalette(palette);
  guarded::guarded_connect(field, &QLineEdit::textChanged, this, &NamePage::_refresh);
  guarded::guarded_connect(field, &QLineEdit::returnPressed, this, &NamePage::_submit);
  card_layout->addWidget(field);
  card_layout->addSpacing(10);

  note = _label(name_page::NOTE, QStringLiteral("note"), Qt::AlignLeft, true, card);
  card_layout->addWidget(note);
  card_layout->addSpacing(18);

  continue_button = _button(name_page::CONTINUE, QStringLiteral("primary"));
  sign_out_button = _button(name_page::SIGN_OUT, QStringLiteral("ghost"));
  guarded::guarded_connect(continue_button, &QPushButton::clicked, this, &NamePage::_submit);
  connect(sign_out_button, &QPushButton::clicked, this, &NamePage::sign_out_requested);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(sign_out_button);
  buttons->addStretch(1);
  buttons->addWidget(continue_button);
  card_layout->addLayout(buttons);

  // Connecting fires nothing and a new button is enabled, so this first call is what turns
  // Continue off.
  _refresh();
}

void NamePage::prepare() {
  field->clear();
  // clear() emits textChanged only when there was text to remove; this call covers a field that
  // was already empty.
  _refresh();
}

QString NamePage::name() const { return profile::clean_name(field->text()); }

void NamePage::_refresh() { continue_button->setEnabled(!name().isEmpty()); }

void NamePage::_submit() {
  const QString cleaned = name();
  // Return in the field gets here even while Continue is off, so the empty case is checked again.
  if (!cleaned.isEmpty()) emit submitted(cleaned);
}
