// The text pieces summary cards are built from (a label eliding its one line, a label kept to a
// few lines, a number over its caption, a legend line), the colour and font helpers they share,
// and a list's overview card: today's ring, the day's headline and four numbers.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "look/glass_card.h"
#include "rules/insights.h"
#include "seam/models.h"

class ChipButton;
class QFrame;
class RingGauge;

namespace insights_marks {
class Dot;
}

namespace overview {

// A theme colour text as a colour, rgba(...) tokens included; white at alpha 40 when it does not
// read.
QColor _qc(const QString& value);
// A copy of `base` at `size` pixels and `weight`.
QFont _font(int size, QFont::Weight weight, const QFont& base);
// "QLabel { color: C; font-size: Npx; font-weight: W; background: transparent; }", the weight
// left out when it is 0: the one shape of every summary label's sheet. Addressed to the label:
// Qt styles a widget's tooltip under the widget's sheet, and bare declarations would dress the
// tip in the label's font and colours.
QString label_sheet(const QString& color, int px, int weight = 0);

}  // namespace overview

// One line of plain text that ends in "…" where it does not fit, never widening its parent.
// Painted at the left and vertically centred, in the palette's window-text colour (where a
// style sheet's colour arrives), whatever its alignment. Cut, it holds the whole text in its
// tooltip unless it was given one of its own.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  // The width the whole text needs in the label's font, rounded up.
  int whole_width() const;
  // The text as painted at the label's width: whole, or cut with "…".
  QString shown() const;
  // What a hover shows: the tooltip it was given, else the whole text where it is cut, else
  // nothing.
  QString tip() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// Plain wrapped text kept to at most `max_lines` lines at whatever width it gets: with more
// text, the last line shown is the rest of it trimmed and cut with "…". Callers set the text
// through this class (QLabel::setText is not virtual): `text()` is what shows, `full_text()` the
// whole.
class ClampedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClampedLabel(const QString& text = QString(), int max_lines = 2, QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& full_text() const { return full_; }
  int max_lines() const { return max_lines_; }
  // Chooses the shown text for the current width; sets the label's text only when it changes.
  void _fit();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString full_;
  int max_lines_;
};

// A number over a small caption, styled by sheets of their own (restyled when the owner asks).
class Block : public QWidget {
  Q_OBJECT

 public:
  explicit Block(const QString& caption, QWidget* parent = nullptr, int size = 20);

  // The number and its colour text; an empty colour is the theme's text colour of this moment.
  void set(const QString& value, const QString& color = QString());
  void set_size(int size);
  void restyle();
  // The width that shows the number and the caption whole, in the fonts their sheets give them.
  int least_width() const;

  QLabel* value_label() const { return value_; }
  QLabel* caption_label() const { return caption_; }
  const QString& color() const { return color_; }
  int size() const { return size_; }

 private:
  int size_;
  QLabel* value_;
  QLabel* caption_;
  QString color_;
};

// ● Name ........ 21%: a dot and a percentage in the colour the getter gives at each restyle.
class LegendLine : public QWidget {
  Q_OBJECT

 public:
  LegendLine(const QString& name, std::function<QString()> color_getter, QWidget* parent = nullptr);

  void set_percent(std::int64_t percent);
  void restyle();
  // The width that shows the whole name beside the widest percent, "100%".
  int least_width() const;

  insights_marks::Dot* dot() const { return dot_; }
  QLabel* name_label() const { return name_; }
  QLabel* pct_label() const { return pct_; }

 private:
  std::function<QString()> color_of_;
  insights_marks::Dot* dot_;
  QLabel* name_;
  QLabel* pct_;
};

namespace overview {

// The four numbers of a summary, blocks keyed "left", "due", "overdue", "streak": minutes left
// today in the today colour, due in the text colour, overdue in the danger colour, the streak in
// the streak colour, each muted when zero.
void set_number_blocks(const std::vector<std::pair<QString, Block*>>& blocks, const models::OverviewStats& stats,
                       std::int64_t streak);

}  // namespace overview

struct OverviewCardOptions {
  bool compact = false;  // the ring and the headline only
};

// A list's summary bar: today's ring, the headline (title over body) and the numbers left
// today, due today, overdue and the day streak, with an "Insights" chip at the right end.
class OverviewCard : public GlassCard {
  Q_OBJECT

 public:
  static constexpr int HEIGHT = 80;

  explicit OverviewCard(QWidget* parent = nullptr, const OverviewCardOptions& options = {});

  // Restyles the labels, dividers and blocks in the applied theme; the numbers keep the colours
  // of the last render.
  void apply_theme();
  // The headline is asked first: when it fails nothing on the card has changed. `genres` and
  // `strikes_week` are not read; no insights stand for an empty record.
  void render(const models::OverviewStats& stats, const std::vector<models::Genre>& genres, bool animate = true,
              std::int64_t strikes_week = 0, const std::optional<insights::Insights>& insights = std::nullopt);

  bool compact() const { return compact_; }
  RingGauge* gauge() const { return gauge_; }
  ElidedLabel* title() const { return title_; }
  ElidedLabel* sub() const { return sub_; }
  // "left", "due", "overdue", "streak", in the row's order.
  const std::vector<std::pair<QString, Block*>>& blocks() const { return blocks_; }
  Block* block(const QString& key) const;
  const std::vector<QFrame*>& dividers() const { return dividers_; }
  ChipButton* more() const { return more_; }

 signals:
  void insights_requested();

 private:
  bool compact_;
  RingGauge* gauge_;
  ElidedLabel* title_;
  ElidedLabel* sub_;
  std::vector<std::pair<QString, Block*>> blocks_;
  std::vector<QFrame*> dividers_;
  ChipButton* more_;
};
