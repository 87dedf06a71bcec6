// The compact header's chip that turns through the day's numbers one at a time: minutes left
// today, due and overdue tasks, the day streak (or "All clear"), sliding the next one up every
// 3800 ms, still while the pointer is over it.
#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "seam/models.h"

class QPainter;
class QTimer;
class QVariantAnimation;

struct TickerItem {
  QString key;      // "left", "due", "overdue", "streak" or "clear"
  QString value;    // drawn large
  QString caption;  // the words after it
  QString color;    // of the value and the current page dot, read when the list was built

  bool operator==(const TickerItem&) const = default;
};

// The non-zero numbers in the fixed order left, due, overdue, streak; "All clear" alone when all
// are zero. Colours are the theme's of this moment.
std::vector<TickerItem> ticker_items(const models::OverviewStats& stats, std::int64_t streak);

class StatTicker : public QWidget {
  Q_OBJECT

 public:
  static constexpr int HEIGHT = 28;
  static constexpr int INTERVAL = 3800;
  static constexpr int SLIDE = 420;

  explicit StatTicker(QWidget* parent = nullptr);

  std::vector<TickerItem> items() const { return items_; }
  std::optional<TickerItem> current() const;
  // An equal list costs one comparison: nothing else changes and nothing repaints.
  void set_items(const std::vector<TickerItem>& items);
  // The next item slides in; fewer than two items turn nothing.
  void advance();
  bool is_running() const;

  // Read by the painting and by tests.
  int index() const { return index_; }
  double phase() const { return phase_; }
  const std::optional<TickerItem>& previous() const { return previous_; }
  bool hovered() const { return hovered_; }
  QVariantAnimation* slide() const { return anim_; }
  const QTimer* timer() const { return timer_; }

  // (value font, caption font): 13 px Bold and 12 px DemiBold of the ticker's own font.
  std::pair<QFont, QFont> _fonts() const;
  double _dots_width() const;
  void _fit_width();
  void _paint_item(QPainter& painter, const TickerItem& item, const QRectF& rect, double offset,
                   double opacity) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _sync_timer();
  void _stop_slide();
  QString _spoken(const TickerItem& item) const { return item.value + QLatin1Char(' ') + item.caption; }

  std::vector<TickerItem> items_;
  int index_ = 0;
  std::optional<TickerItem> previous_;
  double phase_ = 1.0;
  QPointer<QVariantAnimation> anim_;
  bool hovered_ = false;
  QTimer* timer_;
};
