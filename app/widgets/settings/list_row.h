// One list on one slim line of the settings: its colour dot, its name edited in place and two
// painted on/off chips, "All Tasks" (shown on All Tasks) and "Week" (counted in week time). The
// row shows and offers; its owner connects the controls and writes nothing back into it but
// the record it shares. Rows are repeated per list, so none of these carries a style sheet of
// its own: the chips paint themselves, and the name field's look is a rule of the settings
// sheet's own style sheet, matched by the row's object name.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

#include "seam/models.h"
#include "widgets/painted_text.h"

class ColorDot;
class QLineEdit;

namespace list_row {

// The two tooltips of a chip: while it is on, while it is off.
struct ChipTips {
  QString on_tip;
  QString off_tip;
};

// A checkable pill: filled with the list's colour and a check mark when on, outlined with a small
// ring when off; its tooltip says the state and what a click does. A colour that does not read
// as one fills it with the accent.
class ListChip : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 24;

  ListChip(const QString& text, const QString& colour, const ChipTips& tips, QWidget* parent = nullptr);

  void _retip(bool checked);
  // Repaints at once.
  void set_colour(const QString& colour);

  QString colour;
  // Off first, on second, so the checked state picks its text.
  std::pair<QString, QString> _tips;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PaintedText label_;
  int advance_ = 0;
};

class ListRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 42;

  // The chips start off and are then set, so a chip that starts on has emitted toggled(true)
  // before anyone could connect to it.
  ListRow(std::shared_ptr<models::Genre> genre, bool on_board, bool in_week);

  // The four accessible names from the record's name now; the field's text stays.
  void retitle();
  // The dot and both chips; the record is the caller's to update.
  void set_colour(const QString& colour);
  // Repaints the dot and both chips in the current theme; the name field follows the sheet.
  void restyle();

  std::shared_ptr<models::Genre> genre;
  ColorDot* dot = nullptr;
  QLineEdit* name = nullptr;
  ListChip* board_chip = nullptr;
  ListChip* week_chip = nullptr;
};

}  // namespace list_row
