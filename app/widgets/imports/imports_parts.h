// The Imports page's small widget pieces, shared by its columns, rows and dialogs: labels that
// take their column's width, the small link buttons of rows, the plain message sheet, and each
// import's Sync rest.
#pragma once

#include <QPushButton>
#include <QSize>
#include <QString>

#include <utility>

#include "widgets/painted_text.h"

class QLabel;
class QLayout;
class QWidget;

namespace imports_view {

// A word-wrapped label that takes the width its layout gives instead of its longest word's:
// it grows downward and never widens its column. Answers `label`.
QLabel* _shrinkable(QLabel* label);

// The red error line the add-calendar and link sheets show under their fields: 12 px, weight
// 600, the theme's danger colour when it is made, word-wrapped plain text; hidden.
QLabel* _error_label();

// A small flat link-style button (name "link", property small "true", which the application
// sheet gives 3px 8px and 12 px). A non-empty `tip` becomes its accessible description and a
// non-empty `name` its accessible name; it has no tooltip. Parentless and not connected. It is a
// `RowButton`.
QPushButton* _link_button(const QString& text, const QString& tip = {}, const QString& name = {});

// The page's message for a failure or a notice, titled "Orvane", its text always plain: it can
// carry a calendar's host or name. Returns once it is dismissed.
void _notice(QWidget* parent, const QString& text, bool warning = true);

// What widgets built from the theme depend on: the theme applied last and whether the glass look
// is on. One built under another key is made anew rather than restyled.
using StyleKey = std::pair<QString, bool>;
StyleKey _style_key();

// Empties a layout: each widget it held is deleted later (neither hidden nor detached first),
// each nested layout emptied the same way, and every item released.
void _drop_layout(QLayout* layout);

// The key of an import's Sync rest in the shared press cooldowns: "calendar:" and its id.
QString sync_cooldown_key(const QString& feed_id);
// Whole seconds until the import may sync again; 0 when it may.
int _cooldown_left(const QString& feed_id);
// Starts the import's 30 seconds now.
void _press_cooldown(const QString& feed_id);

}  // namespace imports_view

// A push button of rows repeated by the hundred, whose few words ("Link…", "Ignore", "Unlink")
// repeat on every row: its size for a text, font and state under the application's sheet alone
// is measured once and shared, where a plain button shapes its words again on every row. Under
// a widget with a sheet of its own it measures and paints as any button does.
//
// At rest (enabled, not hovered, focused or pressed) a link button is its words alone, centred
// in the button's colour: it paints just those rather than going through the style's bevel,
// label and frame. Every other state is painted by the style.
class RowButton : public QPushButton {
  Q_OBJECT
  // Its "small" as a property of the class: the sheet's rule reads it, and no button made
  // carries a dynamic property of its own.
  Q_PROPERTY(QString small READ small CONSTANT)
 public:
  using QPushButton::QPushButton;
  QString small() const { return QStringLiteral("true"); }
  QSize sizeHint() const override;
  // Whether the next paint draws the words alone.
  bool _paints_at_rest() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A wrapped painted text of a row repeated by the hundred, which always takes the width its row
// gives it and the height it needs there: it is laid out at that width alone. Asked for its
// natural size, as a plain painted text is, it would shape its words a second time for a width
// no layout of the row uses.
class RowText : public PaintedTextItem {
 public:
  using PaintedTextItem::PaintedTextItem;
  QSize sizeHint() const override;
  QSize minimumSize() const override;

 private:
  mutable int least_height_ = -1;
};
