// The Insights page's small pieces: the streak flame, a stat tile (a big number, what it is and
// one sentence of context on a rounded panel) and a legend row of the rings (a dot with the
// period's name, a large percent and a detail line).
#pragma once

#include <QPainterPath>
#include <QString>
#include <QWidget>

#include "widgets/insights_marks.h"

class QLabel;

namespace insights_parts {

// The flame's drop in a w × h box, pointed at the top and round at the bottom: `scale` of the
// outer width, its top moved down by `dy` of the height.
QPainterPath drop(double w, double h, double scale, double dy);

}  // namespace insights_parts

class Flame : public QWidget {
  Q_OBJECT

 public:
  explicit Flame(int size = 30, QWidget* parent = nullptr);

  // Repaints on every call, changed or not.
  void set_lit(bool lit);
  bool lit() const { return lit_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool lit_ = false;
};

class StatTile : public QWidget {
  Q_OBJECT

 public:
  explicit StatTile(const QString& caption, QWidget* parent = nullptr);

  // `color` empty means the theme's text colour now.
  void set(const QString& value, const QString& note, const QString& color = QString());
  // The caption's and the note's theme colours; the value keeps the colour `set` gave it.
  void restyle();

  QLabel* caption() const { return caption_; }
  QLabel* value() const { return value_; }
  QLabel* note() const { return note_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* caption_;
  QLabel* value_;
  QLabel* note_;
};

class LegendRow : public QWidget {
  Q_OBJECT

 public:
  LegendRow(const QString& name, const QString& color, QWidget* parent = nullptr);

  void set(int pct, const QString& detail);
  void restyle(const QString& color);

  insights_marks::Dot* dot() const { return dot_; }
  QLabel* name() const { return name_; }
  QLabel* pct() const { return pct_; }
  QLabel* detail() const { return detail_; }

 private:
  insights_marks::Dot* dot_;
  QLabel* name_;
  QLabel* pct_;
  QLabel* detail_;
};
