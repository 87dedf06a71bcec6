// The due-time step's sample task: a tear-off calendar page for the coming Friday beside a task
// title, its due line and a sentence naming the time. A new time rolls the due line (up for a
// later time of day, down for an earlier one) and flips the page over its top edge.
#pragma once

#include <QDate>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

#include "rules/timefmt.h"
#include "widgets/painted_text.h"

class QLabel;
class QPainter;

namespace widgets::onboarding {

// A small calendar page of one day: an accent band with "FRI", the day of the month, and a time
// at its foot. A new time flips the page: the old one folds up and darkens, the new one unfolds.
class CalendarPage : public QWidget {
 public:
  explicit CalendarPage(const QDate& day, QWidget* parent = nullptr);

  const QDate& day() const { return day_; }
  const QString& time_text() const { return time_text_; }
  const QString& old_text() const { return old_text_; }
  // Flips to `text` when asked, motion is allowed, the page is visible and it showed a time
  // before; otherwise shows it flat at once, stopping a flip under way.
  void set_time_text(const QString& text, bool animate = true);
  bool flipping() const;
  QPointer<QVariantAnimation> _anim() const { return anim_; }

  // Flip progress: 1.0 is the flat page.
  double flip = 1.0;
  // One page in `rect` with `time_text` at its foot, darkened by `shade` (0 to 1).
  void _draw(QPainter& painter, const QRectF& rect, const QString& time_text, double shade = 0.0) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void set_fonts();

  QDate day_;
  QString time_text_;
  QString old_text_;
  PaintedText weekday_;
  PaintedText number_;
  QFont time_font_;
  QPointer<QVariantAnimation> anim_;
};

class DuePreview : public QFrame {
 public:
  // The coming Friday is taken now, once.
  explicit DuePreview(QWidget* parent = nullptr);

  // Shows the time on the due line, in the sentence and on the page; the same time again
  // changes nothing.
  void set_time(timefmt::TimeOfDay hm, bool animate = true);

  const QDate& friday() const { return friday_; }
  CalendarPage* page() const { return page_; }
  QLabel* title() const { return title_; }
  QLabel* time() const { return time_; }
  QLabel* sentence() const { return sentence_; }

 private:
  QDate friday_;
  CalendarPage* page_;
  QLabel* title_;
  QLabel* time_;
  QLabel* sentence_;
  std::optional<timefmt::TimeOfDay> hm_;
};

}  // namespace widgets::onboarding
