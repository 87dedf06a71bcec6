/*
 * Builds the complete dialog in its constructor: title, two columns of groups, Done button, then
 * style and size. The constructor picks a column for each group and _group turns the group into a
 * captioned frame of rows. The object names given to the widgets are what the selectors in _style
 * match, so a name must change in both places. Theme colours are read once, while the dialog is
 * built.
 */
#include "widgets/shortcuts_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "look/theme.h"
#include "widgets/sheet.h"

KeyCap::KeyCap(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setObjectName(QStringLiteral("keyCap"));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  // A key of one letter still gets a cap 34 px wide, so short keys look alike.
  setMinimumWidth(34);
}

ShortcutsDialog::ShortcutsDialog(QWidget* parent) : ShortcutsDialog(shortcuts::groups(), parent) {}

ShortcutsDialog::ShortcutsDialog(const std::vector<shortcuts::Group>& groups, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  setObjectName(QStringLiteral("shortcutsDialog"));
  sheet::as_sheet(this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(22, 18, 22, 16);
  root->setSpacing(14);
  auto* title = new QLabel(QStringLiteral("Keyboard Shortcuts"));
  title->setObjectName(QStringLiteral("shortcutsTitle"));
  title->setTextFormat(Qt::PlainText);
  root->addWidget(title);

  auto* columns = new QHBoxLayout;
  columns->setSpacing(28);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->setSpacing(14);
  right->setSpacing(14);
  // Balanced by rows, not pixels: a group weighs its shortcuts plus its caption's two; ties left.
  for (const shortcuts::Group& g : groups) {
    // Decided once per group, before the loads change, and never revisited. Groups of 5, 3 and 4
    // shortcuts weigh 7, 5 and 6: the first goes left (0 and 0 tie), the second right (7 against
    // 0), the third right again (7 against 5), leaving loads of 7 and 11, so a fourth would go
    // left.
    const bool to_left = left_load_ <= right_load_;
    (to_left ? left : right)->addWidget(_group(g.title, g.shortcuts));
    (to_left ? left_titles_ : right_titles_) << g.title;
    (to_left ? left_load_ : right_load_) += static_cast<int>(g.shortcuts.size()) + 2;
  }
  // The stretch takes the spare height at the bottom, so the groups of the shorter column stay at
  // the top instead of spreading out.
  left->addStretch(1);
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  root->addLayout(columns, 1);

  auto* done = new QPushButton(QStringLiteral("Done"));
  done->setObjectName(QStringLiteral("primary"));
  // Enter presses Done; Escape closes the dialog through QDialog's own reject.
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  root->addWidget(done, 0, Qt::AlignRight);

  _style();
  // Must follow _style, because the fonts and padding set there change the height the layout asks
  // for.
  resize(WIDTH, sizeHint().height());
}

// The block has no parent when it is returned; it becomes the dialog's child once the caller's
// column layout joins the root layout. An empty list gives a caption over an empty frame.
QWidget* ShortcutsDialog::_group(const QString& name, const std::vector<shortcuts::Shortcut>& items) {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* caption = new QLabel(name);
  caption->setObjectName(QStringLiteral("shortcutsCaption"));
  caption->setTextFormat(Qt::PlainText);
  column->addWidget(caption);

  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("shortcutsGroup"));
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(12, 8, 12, 8);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(8);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    auto* action = new QLabel(items[i].action);
    action->setObjectName(QStringLiteral("shortcutsAction"));
    action->setTextFormat(Qt::PlainText);
    action->setWordWrap(true);
    grid->addWidget(action, i, 0);
    // The alignment keeps the cap at its own size at the right edge; without it the cap would fill
    // its cell.
    grid->addWidget(new KeyCap(shortcuts::display(items[i])), i, 1, Qt::AlignRight);
  }
  grid->setColumnStretch(0, 1);
  column->addWidget(frame);
  return block;
}

// Each arg call fills the lowest place numbers left: the first takes %1 to %6, the radius %7, the
// last %8 and %9. A new place must keep to that order, or the colours after it shift.
void ShortcutsDialog::_style() {
  const theme::ThemeTokens& t = theme::current_tokens();
  const int radius = static_cast<int>(theme::corner(12));
  setStyleSheet(
      QStringLiteral("QDialog#shortcutsDialog { background: %1; border: 1px solid %2; border-radius: 16px; }"
                     "QLabel#shortcutsTitle { color: %3; font-size: 17px; font-weight: 700; background: transparent; }"
                     "QLabel#shortcutsCaption { color: %4; font-size: 12px; font-weight: 600; "
                     "background: transparent; }"
                     "QFrame#shortcutsGroup { background: %5; border: 1px solid %6; border-radius: %7px; }"
                     "QLabel#shortcutsAction { color: %3; font-size: 13px; background: transparent; }"
                     "QLabel#keyCap { color: %3; background: %8; border: 1px solid %9; border-radius: 6px; "
                     "padding: 2px 8px; font-size: 12px; font-weight: 600; }")
          .arg(t.bg_elevated, t.line_strong, t.text, t.text_dim, t.panel_soft, t.border)
          .arg(radius)
          .arg(t.chip, t.border_strong));
}
