/*
 * Collects a list's name, palette colour and, when given, its two showing switches, and reports
 * how the sheet ended through the dialog's result code. The chosen colour lives in color_, and
 * every change to it goes through _set_color(), which redraws the rings. The footer's accept
 * action runs _accept(), which lets the sheet close only with a usable name; the open and delete
 * buttons end it with codes of their own and skip that check. The caller then reads values() and
 * showing() from the closed sheet.
 */
#include "dialogs/genre_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cloud/limits.h"
#include "dialogs/sheet_parts.h"
#include "look/theme.h"
#include "rules/code_point_limit.h"
#include "rules/code_points.h"
#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/forms/form_card.h"
#include "widgets/settings/color_dot.h"
#include "widgets/switch.h"

namespace dialogs {

namespace {

// The row has no parent until the caller adds it to a layout. The label takes all the spare width,
// which keeps the switch at the right edge.
QHBoxLayout* switch_row(const QString& text, ToggleSwitch* toggle) {
  auto* row = new QHBoxLayout;
  row->addWidget(
      plain_label(text, QStringLiteral("color: %1; font-size: 14px; font-weight: 600;").arg(theme::colors().TEXT),
                  false),
      1);
  row->addWidget(toggle);
  return row;
}

}  // namespace

// The indent is cut out by exact text, leading space included. If the caption's style is ever
// worded differently, nothing is removed and the caption stays indented, without an error.
QLabel* _flush_caption(const QString& text) {
  QLabel* label = fields::section_caption(text);
  label->setStyleSheet(label->styleSheet().remove(QStringLiteral(" padding-left: 4px;")));
  return label;
}

// A given `used` wins even when it is empty: the reader is then not called and the first palette
// colour comes back.
std::string _first_free_color(const GenresReader& reader, const std::optional<std::set<std::string>>& used) {
  std::set<std::string> colors;
  if (used) {
    colors = *used;
  } else if (reader) {
    try {
      for (const models::Genre& g : reader()) colors.insert(g.color);
    } catch (...) {
      // An unreadable library proposes the first colour.
      diagnostics::logger().exception("reading the lists for a new list's colour");
      // Drops what was gathered before the failure, so a half-read library counts as no lists at
      // all.
      colors.clear();
    }
  }
  // Both sides are compared in upper case, so "#ab12cd" in a list takes "#AB12CD" in the palette.
  // Empty colours take nothing.
  std::set<QString> taken;
  for (const std::string& c : colors)
    if (!c.empty()) taken.insert(QString::fromStdString(c).toUpper());
  for (const std::string_view c : models::GENRE_PALETTE)
    if (!taken.count(QString::fromUtf8(c.data(), static_cast<qsizetype>(c.size())).toUpper())) return std::string(c);
  // The count is of the distinct texts as stored, before case folding and with an empty one
  // included. With a palette of ten and 12 such texts, 12 % 10 = 2 gives the third colour.
  return std::string(models::GENRE_PALETTE[colors.size() % models::GENRE_PALETTE.size()]);
}

GenreDialog::GenreDialog(QWidget* parent, const project_dialogs::GenreDialogOptions& options,
                         const GenresReader& reader, const std::optional<std::set<std::string>>& used_colors)
    : QDialog(parent) {
  const bool existing = options.genre.has_value();
  QVBoxLayout* layout = frame_sheet(
      this, {.title = existing ? QStringLiteral("List Settings") : QStringLiteral("New List"), .min_width = 460});
  // An existing list keeps its own colour, and the reader is not called for it.
  color_ = QString::fromStdString(existing ? options.genre->color : _first_free_color(reader, used_colors));
  layout->addWidget(_heading(existing ? QStringLiteral("List settings") : QStringLiteral("New list")));

  name = new QLineEdit(existing ? QString::fromStdString(options.genre->name) : QString());
  // Typing may run to twice the allowed length, so that a long name is refused with a message in
  // _accept() and not silently cut. setMaxLength() counts UTF-16 units, and a character such as an
  // emoji can take two, hence the second doubling: a limit of 50 would give 100 characters to type
  // and 200 units.
  const int typing = 2 * cloud::limits::LIST_NAME;
  name->setMaxLength(2 * typing);
  name->setValidator(new code_points::LimitValidator(typing, name));
  name->setPlaceholderText(QStringLiteral("School, Home, Automotive\u2026"));
  name->setMinimumHeight(fields::FIELD_HEIGHT + 4);
  layout->addWidget(name);

  layout->addSpacing(2);
  layout->addWidget(_flush_caption(QStringLiteral("Color")));
  auto* swatches = new QHBoxLayout;
  // 10 px between the discs: each dot keeps 3 px round its disc for the rings.
  swatches->setSpacing(4);
  for (const std::string_view c : models::GENRE_PALETTE) {
    const QString hex = QString::fromUtf8(c.data(), static_cast<qsizetype>(c.size()));
    auto* swatch = new ColorDot(hex, SWATCH);
    swatch->setAccessibleName(hex);
    // `hex` is captured by value because it ends with each turn of the loop, while the click comes
    // much later.
    guarded::guarded_connect(swatch, &ColorDot::clicked, this, [this, hex] { _set_color(hex); });
    _swatches.append(swatch);
    swatches->addWidget(swatch);
  }
  swatches->addStretch(1);
  layout->addLayout(swatches);
  _refresh_swatches();

  // Both values are needed. If either is missing, both switches stay null and showing() answers
  // nothing.
  if (options.on_board && options.in_week) {
    layout->addSpacing(2);
    layout->addWidget(_flush_caption(QStringLiteral("Showing")));
    board_switch = new ToggleSwitch(nullptr, *options.on_board);
    week_switch = new ToggleSwitch(nullptr, *options.in_week);
    layout->addLayout(switch_row(QStringLiteral("Show on All tasks"), board_switch));
    layout->addLayout(switch_row(QStringLiteral("Count in week time"), week_switch));
  }
  if (existing) {
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    open_button = new QPushButton(QStringLiteral("Open in window"));
    open_button->setAutoDefault(false);
    // done() with a code of its own closes the sheet without _accept(), so an empty or overlong
    // name does not stand in the way of opening or deleting the list.
    connect(open_button, &QPushButton::clicked, this, [this] { done(OPEN_WINDOW); });
    delete_button = new QPushButton(QStringLiteral("Delete list\u2026"));
    delete_button->setObjectName(QStringLiteral("danger"));
    delete_button->setAutoDefault(false);
    connect(delete_button, &QPushButton::clicked, this, [this] { done(DELETE); });
    actions->addWidget(open_button);
    actions->addStretch(1);
    actions->addWidget(delete_button);
    layout->addSpacing(6);
    layout->addLayout(actions);
  }
  layout->addSpacing(6);
  layout->addLayout(_footer(this, [this] { _accept(); }));
  name->setFocus();
}

void GenreDialog::_set_color(const QString& value) {
  color_ = value;
  _refresh_swatches();
}

// A colour that matches no dot leaves them all without a ring, and color_ keeps it until a dot is
// clicked.
void GenreDialog::_refresh_swatches() {
  for (ColorDot* swatch : _swatches) {
    swatch->ringed = swatch->colour == color_;
    swatch->update();
  }
}

// Checks the trimmed name, so spaces around it neither satisfy the first test nor count towards
// the limit. Each refusal returns before accept(), which leaves the sheet open with the typed text
// in place.
void GenreDialog::_accept() {
  const QString trimmed = code_points::trimmed(name->text());
  if (trimmed.isEmpty()) {
    warn(this, QStringLiteral("A list name is required."));
    return;
  }
  if (code_points::count(trimmed) > cloud::limits::LIST_NAME) {
    warn(this, QStringLiteral("A list name can be up to %1 characters.").arg(cloud::limits::LIST_NAME));
    name->setFocus();
    return;
  }
  accept();
}

// Trims again because the field still holds the raw text; this is the same text _accept() has
// judged.
project_dialogs::GenreValues GenreDialog::values() const {
  return {code_points::trimmed(name->text()).toStdString(), color_.toStdString()};
}

// The board's switch comes first in the pair and the week's second; nothing means the switches
// were not offered, which differs from both being off.
std::optional<std::pair<bool, bool>> GenreDialog::showing() const {
  if (!board_switch || !week_switch) return std::nullopt;
  return std::pair{board_switch->isChecked(), week_switch->isChecked()};
}

}  // namespace dialogs
