// One calendar item on an import's column: its title, a muted line with its course, kind and due
// date, notes on what the calendar changed, and the section's actions. One widget without a sheet
// whose buttons are its only children: it paints its panel and its texts itself, in the theme it
// was made in (a theme change makes new rows). It holds no item data and does nothing itself;
// its builder fills `actions` and connects the buttons.
#pragma once

#include <QWidget>
#include <QString>

#include <optional>
#include <vector>

class PaintedTextItem;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class ItemRow : public QWidget {
  Q_OBJECT
 public:
  // `meta` may be empty: the row then has no meta line and keeps no room for one.
  ItemRow(const QString& title, const QString& meta, QWidget* parent = nullptr);

  // A note just above `actions`, in the accent colour unless `color` is a colour text, with
  // `button` (taken as the row's child) at its right, centred on it.
  void add_note(const QString& text, const std::optional<QString>& color = std::nullopt, QPushButton* button = nullptr);
  // Repaints the title in `color`: a done item's title turns muted.
  void set_title_color(const QString& color);
  // A painted mark (the Done mark) at the end of `actions` so far, with its own tooltip.
  void add_mark(const QString& text, const QString& color, const QString& tooltip = {});

  // The texts as shown, without their invisible break points.
  QString title_text() const;
  QString meta_text() const;
  std::vector<QString> notes() const;
  QString mark_text() const;

  QVBoxLayout* box = nullptr;
  QHBoxLayout* actions = nullptr;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void describe();

  QString title_;  // as given, for the tooltip and the accessible name
  QString mark_tip_;
  QString panel_;
  QString line_;
  int radius_ = 12;
  PaintedTextItem* title_item_ = nullptr;
  PaintedTextItem* meta_item_ = nullptr;
  PaintedTextItem* mark_item_ = nullptr;
  std::vector<PaintedTextItem*> note_items_;
};
