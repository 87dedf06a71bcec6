// The small rounded card of list colours that opens under a list's colour dot: every palette
// colour as a round button, the present one ringed. A pick is reported once, written as the
// palette writes it, and closes the card; the card changes nothing itself. It is a popup window
// that deletes itself when it closes, so each opening builds a new one.
#pragma once

#include <QFrame>
#include <QString>

#include <vector>

class ColorDot;

namespace color_popover {

// "Colour 3 of 10", with ", current" on the present colour: a swatch's accessible name.
QString position_text(int index, int count, bool current);

class ColorPopover : public QFrame {
  Q_OBJECT
 public:
  static constexpr int COLUMNS = 5;
  static constexpr int SWATCH = 26;

  // `current` in any letter case; a colour outside the palette rings nothing.
  explicit ColorPopover(const QString& current, QWidget* parent = nullptr);

  // Sized, placed under `anchor` inside its sheet and the window under that
  // (setting_preview::hang_from), shown, and the ringed swatch (else the first) focused.
  void show_under(QWidget* anchor);

  // Emits `picked` and closes.
  void _pick(const QString& colour);

  // In palette order.
  std::vector<ColorDot*> swatches;

 signals:
  void picked(const QString& colour);
};

}  // namespace color_popover
