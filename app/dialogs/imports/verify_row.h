// One entry of the Verify dates sheet: a soft rounded panel holding the entry's title and one
// to three lines under it, each in its own colour, with a check box first when the entry can be
// moved. A sheet can hold hundreds of these, so the row paints its panel and texts itself and
// keeps a child widget only for the check box; its texts are its accessible name and
// description. Colours are the theme's when the row is made: the sheet lives for one run. It
// places its check box and texts itself, without a layout of its own: a sheet of hundreds of rows
// would otherwise lay out hundreds of nested layouts.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

#include "widgets/painted_text.h"

class QCheckBox;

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
  VerifyRow(const QString& title, std::vector<Line> lines, QCheckBox* check = nullptr, QWidget* parent = nullptr);
  ~VerifyRow() override;

  QCheckBox* check() const { return check_; }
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

 private:
  // The texts' width in a row `width` wide.
  int text_width(int width) const;
  // The check box at the top left and the texts line under line beside it.
  void place();

  PaintedTextItem* title_item_ = nullptr;
  std::vector<PaintedTextItem*> line_items_;
  QCheckBox* check_ = nullptr;
  QColor panel_;
  QColor border_;
  int radius_ = 0;
};

}  // namespace dialogs
