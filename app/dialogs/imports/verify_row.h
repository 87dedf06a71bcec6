// One entry of the Verify dates sheet: a soft rounded panel holding the entry's title and one
// to three lines under it, each in its own colour, with a check box first when the entry can be
// moved. A sheet can hold hundreds of these, so the row paints its panel, texts and check box
// itself, without a child widget; its texts are its accessible name and description. With a
// check box the row takes Tab, Space and clicks on the box for it, wears the keyboard's ring
// round its panel, and is heard as the check box. Colours are the theme's when the row is made:
// the sheet lives for one run. It places its check box and texts itself, without a layout of its
// own: a sheet of hundreds of rows would otherwise lay out hundreds of nested layouts.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

#include "dialogs/imports/verify_check.h"
#include "widgets/painted_text.h"

namespace dialogs {

class VerifyRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PAD_X = 12;
  static constexpr int PAD_Y = 8;
  static constexpr int GAP = 10;  // between the check box and the texts
  static constexpr int LINE_GAP = 2;

  struct Line {
    QString text;
    QColor color;
  };

  // Feed text is shown as given, never as markup; long runs get soft breaks here. The row takes
  // `check` as its child.
  VerifyRow(const QString& title, std::vector<Line> lines, VerifyCheck* check = nullptr, QWidget* parent = nullptr);
  ~VerifyRow() override;

  VerifyCheck* check() const { return check_; }
  // Where the check box is painted and takes clicks; empty without one.
  QRect check_rect() const { return check_rect_; }
  const PaintedTextItem& title_item() const { return *title_item_; }
  const std::vector<PaintedTextItem*>& line_items() const { return line_items_; }
  // Where the texts start, left, in the row.
  int text_left() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // The texts' width in a row `width` wide.
  int text_width(int width) const;
  // The check box at the top left and the texts line under line beside it.
  void place();
  QSize check_size() const;
  void paint_check();
  void set_hovered(bool hovered);

  PaintedTextItem* title_item_ = nullptr;
  std::vector<PaintedTextItem*> line_items_;
  VerifyCheck* check_ = nullptr;
  QRect check_rect_;
  bool hovered_ = false;
  bool pressed_ = false;
  QColor panel_;
  QColor border_;
  int radius_ = 0;
};

}  // namespace dialogs
