// The application's one dropdown: a combo box whose list opens as a solid rounded panel just
// under the box (or above it near the screen's bottom), fading in, with compact rows, a soft
// highlight under the pointer and a check on the current choice. Items and signals are the
// stock combo box's.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyledItemDelegate>

class RoundCombo;

class ComboRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int ROW_H = 32;

  explicit ComboRowDelegate(RoundCombo* combo);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // A row's font: `base` at 13 px, DemiBold for the current choice.
  static QFont row_font(const QFont& base, bool current);

 private:
  RoundCombo* combo_;
};

// Where the list goes and how big it is, from the box's global rectangle, the width the stock
// opening chose, the number of rows shown and the screen's free area.
QRect combo_popup_geometry(const QRect& box_global, int stock_width, int rows, const QRect& available);

class RoundCombo : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int POPUP_GAP = 4;
  static constexpr int POPUP_FADE_MS = 120;
  static constexpr int WIDER_BY = 120;  // the most the list may exceed the box's width

  explicit RoundCombo(QWidget* parent = nullptr);
  void showPopup() override;

  QPointer<QPropertyAnimation> popup_animation() const { return popup_anim_; }
  // Where the list goes now: under the box (or above it), on the screen the box stands on.
  QRect popup_geometry() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The list's own window, or nothing where the list opens inside the box's window.
  QWidget* popup_window() const;

  QPointer<QPropertyAnimation> popup_anim_;
  bool opening_ = false;
};
