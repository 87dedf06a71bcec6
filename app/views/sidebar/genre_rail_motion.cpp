// The sidebar's motion: the staggered entrance of its items and a new list's arrival.
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "look/anim.h"
#include "shell/guarded_connect.h"
#include "views/sidebar/genre_rail.h"
#include "views/sidebar/genre_rail_paint.h"

namespace genre_rail {

using guarded::guarded_connect;

// ---- Entrance ---------------------------------------------------------------------------------

std::vector<GenreRail::EntranceItem> GenreRail::_entrance_items() const {
  std::vector<EntranceItem> items;
  items.push_back({overview_title_});
  for (NavButton* button : nav_buttons()) items.push_back({button});
  items.push_back({title_});
  for (int row = 0; row < list_->count(); ++row) items.push_back({nullptr, row});
  items.push_back({new_});
  return items;
}

void GenreRail::_set_pop(const EntranceItem& item, double pop) {
  if (item.row >= 0) {
    list_->pops[item.row] = pop;  // the caller repaints the rows once
    return;
  }
  if (auto* label = qobject_cast<QLabel*>(item.widget)) {
    // A caption only fades, through an effect that exists only while it is not fully shown.
    if (pop >= 1.0) {
      if (label->graphicsEffect()) label->setGraphicsEffect(nullptr);
      return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
    if (!effect) {
      effect = new QGraphicsOpacityEffect(label);
      label->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::min(1.0, 1.8 * pop));
    return;
  }
  if (auto* button = qobject_cast<RailButton*>(item.widget)) button->set_pop(pop);
}

void GenreRail::prepare_entrance() {
  if (const QPointer<QVariantAnimation> running = std::exchange(entrance_, nullptr)) {
    running->stop();  // without its end: the items stay hidden
    running->deleteLater();
  }
  entering_ = true;
  for (const EntranceItem& item : _entrance_items()) _set_pop(item, 0.0);
  list_->viewport()->update();
  // Never an empty sidebar: when nobody plays the entrance, this does. Stopped once it plays,
  // so an idle window is not woken for nothing.
  if (!entrance_fallback_) {
    entrance_fallback_ = new QTimer(this);
    entrance_fallback_->setSingleShot(true);
    entrance_fallback_->setTimerType(Qt::PreciseTimer);
    entrance_fallback_->setInterval(3000);
    guarded_connect(entrance_fallback_, &QTimer::timeout, this, [this] {
      if (entering_ && !entrance_) play_entrance();
    });
  }
  // A later preparation keeps the first one's time.
  if (!entrance_fallback_->isActive()) entrance_fallback_->start();
}

void GenreRail::play_entrance() {
  // A second play while one runs would write every pop twice and end the first one early.
  if (!entering_ || entrance_) return;
  if (entrance_fallback_) entrance_fallback_->stop();
  const int n = static_cast<int>(_entrance_items().size());
  if (!isVisible()) {
    end_entrance();
    return;
  }
  const double stagger = std::min<double>(ENTRANCE_STAGGER_MS, double(ENTRANCE_MAX_MS - ENTRANCE_MS) / std::max(1, n - 1));
  const int total = static_cast<int>((n - 1) * stagger + ENTRANCE_MS);
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(0.0);
  animation->setEndValue(double(total));
  animation->setDuration(total);
  guarded_connect(animation, &QVariantAnimation::valueChanged, this,
                  [this, stagger](const QVariant& value) { entrance_step(value.toDouble(), stagger); });
  guarded_connect(animation, &QAbstractAnimation::finished, this, [this] { end_entrance(); });
  entrance_ = animation;
  animation->start();
}

void GenreRail::entrance_step(double value, double stagger) {
  // Listed afresh: rows may come and go while the entrance plays.
  const std::vector<EntranceItem> items = _entrance_items();
  for (std::size_t i = 0; i < items.size(); ++i)
    _set_pop(items[i], std::clamp((value - double(i) * stagger) / ENTRANCE_MS, 0.0, 1.0));
  list_->viewport()->update();
}

void GenreRail::end_entrance() {
  if (const QPointer<QVariantAnimation> running = std::exchange(entrance_, nullptr)) {
    running->stop();
    running->deleteLater();
  }
  entering_ = false;
  for (const EntranceItem& item : _entrance_items()) _set_pop(item, 1.0);
  list_->pops.clear();
  list_->viewport()->update();
}

// ---- Arrival ----------------------------------------------------------------------------------

void GenreRail::animate_arrival(const std::string& genre_id) {
  if (arrival_anim_) {
    arrival_anim_->stop();  // without its end: the rows keep their heights until this one ends
    arrival_anim_->deleteLater();
  }
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(ARRIVAL_MS);
  animation->setEasingCurve(QEasingCurve::Linear);
  const QString id = QString::fromStdString(genre_id);
  guarded_connect(animation, &QVariantAnimation::valueChanged, this,
                  [this, id](const QVariant& value) { arrival_tick(id, value.toDouble()); });
  guarded_connect(animation, &QAbstractAnimation::finished, this, [this] { arrival_done(); });
  arrival_anim_ = animation;
  // Collapsed and marked before the next paint.
  arrival_tick(id, 0.0);
  animation->start();
}

void GenreRail::arrival_tick(const QString& genre_id, double p) {
  list_->arrival = std::make_pair(genre_id, p);
  // Looked up at every step: a refresh may have rebuilt the rows.
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    if (item->data(ROLE_ID).toString() != genre_id) continue;
    // Never 0, which the rows read as no height at all.
    item->setSizeHint(QSize(0, std::max(1, static_cast<int>(ROW_HEIGHT * anim::ease_out(p / 0.35)))));
    break;
  }
  list_->viewport()->update();
}

void GenreRail::arrival_done() {
  list_->arrival.reset();
  for (int row = 0; row < list_->count(); ++row) list_->item(row)->setSizeHint(QSize(0, ROW_HEIGHT));
  list_->viewport()->update();
}

}  // namespace genre_rail
