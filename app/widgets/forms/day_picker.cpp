/*
 * Maps a run of dates onto a grid of weeks and lets the mouse and the keys change which are
 * working days. Cells are not stored: a row and column become a date by counting from grid_start_,
 * the Monday on or before the first date. Pointer and keys each keep a Hit of their own, hover_
 * and key_, and both end in the same two toggles. A toggle changes days_, and _done then tells the
 * owner and repaints.
 */
#include "widgets/forms/day_picker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "look/layer_cache.h"
#include "look/theme.h"
#include "rules/qt_dates.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "widgets/controls.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/key_focus.h"

using controls::_color;
using projects::Day;

namespace {

QString month_abbreviation(const Day& day) { return QString::fromStdString(timefmt::strftime(day, "%b")).toUpper(); }

// The pill's fill, copied from a kept picture: a year's grid fills hundreds of the same pill.
void fill_pill(QPainter& p, const QRectF& rect, const QPainterPath& path, const QColor& fill) {
  const auto draw = [&](QPainter& q) { q.fillPath(path, fill); };
  // The key carries the colour alone, which is enough while each pill has the same size (38 × 30)
  // and corners. When the cache does not paint, the path is filled directly.
  if (!layer_cache::paint(p, rect, layer_cache::Key("day_pill").add(fill.name(QColor::HexArgb)), draw)) draw(p);
}

}  // namespace

DayPicker::DayPicker(const Day& first, const Day& last, std::set<int>& off_weekdays, projects::DaySet& flipped,
                     QWidget* parent)
    : QWidget(parent), days_{first, std::max(first, last), off_weekdays, flipped} {
  // For a first date of Tuesday, Mar 3, 2026 the weekday is 1 and the grid starts on Monday, Mar
  // 2.
  grid_start_ = date::sys_days(first) - date::days(work_days::weekday_of(first));
  // Whole weeks from the grid's start to the last date, plus the one begun: from Mar 2, a last
  // date of Sunday, Mar 15 is 13 days on and gives 2 rows, Monday, Mar 16 is 14 days on and gives
  // 3. It reads days_.last, which is already raised to the first date.
  weeks_ = static_cast<int>((date::sys_days(days_.last) - grid_start_).count() / 7) + 1;
  // Without tracking, moves arrive only while a button is held, and the hover would not follow the
  // pointer.
  setMouseTracking(true);
  setFixedSize(7 * CELL_W, HEADER_H + CELL_H * weeks_);
  setFocusPolicy(Qt::StrongFocus);
  key_focus::wear_ring(this);
  key_ = Hit{false, 0, work_days::weekday_of(days_.first)};
}

Day DayPicker::cell_date(int row, int column) const { return Day(grid_start_ + date::days(row * 7 + column)); }

QRectF DayPicker::cell_rect(int row, int column) const {
  return QRectF(column * CELL_W, HEADER_H + row * CELL_H, CELL_W, CELL_H);
}

std::optional<DayPicker::Hit> DayPicker::_hit(const QPointF& pos) const {
  // Floor, not a bare cast: x = -10 has to give column -1 and miss, where truncation would give
  // column 0.
  const int column = static_cast<int>(std::floor(pos.x() / CELL_W));
  if (column < 0 || column > 6) return std::nullopt;
  if (pos.y() < HEADER_H) return Hit{true, 0, column};
  const int row = static_cast<int>(std::floor((pos.y() - HEADER_H) / CELL_H));
  if (row < 0 || row >= weeks_) return std::nullopt;
  const Day day = cell_date(row, column);
  // The grid's first and last weeks can show dates outside the range; these count as no hit, so
  // they neither light up nor toggle.
  if (day < days_.first || day > days_.last) return std::nullopt;
  return Hit{false, row, column};
}

void DayPicker::_done() {
  emit changed();
  update();
}

void DayPicker::_toggle_day(const Day& day) {
  // A toggle that reports no change stays silent: no signal and no repaint.
  if (days_.toggle_day(day)) _done();
}

void DayPicker::_toggle_weekday(int weekday) {
  if (days_.toggle_weekday(weekday)) _done();
}

void DayPicker::set_preset(const std::set<int>& off_weekdays) {
  days_.set_preset(off_weekdays);
  _done();
}

void DayPicker::mouseMoveEvent(QMouseEvent* event) {
  const auto hit = _hit(event->position());
  // Moves inside one cell stop here, so a repaint is asked for only when the cell under the
  // pointer changes.
  if (hit == hover_) return;
  hover_ = hit;
  update();
}

void DayPicker::leaveEvent(QEvent*) {
  hover_.reset();
  update();
}

void DayPicker::mousePressEvent(QMouseEvent* event) {
  guarded::run([&] {
    const auto hit = _hit(event->position());
    if (!hit || event->button() != Qt::LeftButton) return;
    if (hit->head) _toggle_weekday(hit->column);
    else _toggle_day(cell_date(hit->row, hit->column));
  });
}

void DayPicker::_move_key(int days) {
  Hit next = key_;
  if (key_.head) {
    if (days != 7) next.column = std::clamp(key_.column + days, 0, 6);
    else {
      // Down to the column's first date in the range.
      next = Hit{false, 0, key_.column};
      // The top row may begin before the range: with a first date of Tuesday, Mar 3, Down from
      // Monday's name skips Mar 2 and lands on Mar 9. If the range ends before that, the key cell
      // stays on the name.
      if (cell_date(0, key_.column) < days_.first) next.row = 1;
      if (next.row >= weeks_ || cell_date(next.row, next.column) > days_.last) return;
    }
  } else {
    // Stepping by date rather than by column lets Left from a Monday reach the Sunday at the end
    // of the row above.
    const Day day = Day(date::sys_days(cell_date(key_.row, key_.column)) + date::days(days));
    // Up goes to the names wherever the date a week earlier is before the range, which can also
    // happen from the second row.
    if (day < days_.first && days == -7) next = Hit{true, 0, key_.column};
    else if (day < days_.first || day > days_.last) return;
    else {
      // Back from date to cell: with the grid starting on Mar 2, Mar 10 has index 8, so row 1,
      // column 1.
      const auto index = (date::sys_days(day) - grid_start_).count();
      next = Hit{false, static_cast<int>(index / 7), static_cast<int>(index % 7)};
    }
  }
  if (next == key_) return;
  key_ = next;
  update();
  // In view where the grid scrolls.
  const QRectF at = key_.head ? QRectF(key_.column * CELL_W, 0, CELL_W, HEADER_H) : cell_rect(key_.row, key_.column);
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      // The margins are a whole cell around its centre, so the cell shows in full with part of its
      // neighbours. Only the nearest scroll area is moved.
      area->ensureVisible(static_cast<int>(at.center().x()), static_cast<int>(at.center().y()), CELL_W, CELL_H);
      break;
    }
}

void DayPicker::keyPressEvent(QKeyEvent* event) {
  // Keys from the numeric pad carry the keypad modifier and still count as plain; any other
  // modifier leaves the key to the base class.
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  guarded::run([&] {
    switch (event->key()) {
      case Qt::Key_Left: _move_key(-1); break;
      case Qt::Key_Right: _move_key(1); break;
      case Qt::Key_Up: _move_key(-7); break;
      case Qt::Key_Down: _move_key(7); break;
      case Qt::Key_Space:
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (key_.head) _toggle_weekday(key_.column);
        else _toggle_day(cell_date(key_.row, key_.column));
        break;
      // The return skips the accept below, so a key not used here goes on to the parent widget.
      default: event->ignore(); return;
    }
    event->accept();
  });
}

void DayPicker::paintEvent(QPaintEvent* event) {
  guarded::run([&] {
    const theme::ThemeTokens& t = theme::current_tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont head_font = font();
    head_font.setPixelSize(12);
    head_font.setWeight(QFont::DemiBold);
    QFont number_font = head_font;
    number_font.setPixelSize(14);
    QFont month_font = head_font;
    month_font.setPixelSize(10);
    const QRect dirty = event->rect();

    if (dirty.top() < HEADER_H) {
      p.setFont(head_font);
      for (int i = 0; i < 7; ++i) {
        // An empty hover_ equals no Hit, so nothing is hot once the pointer has left.
        const bool hot = hover_ == Hit{true, 0, i};
        QColor ink = _color(hot ? t.text : t.text_muted);
        if (days_.off_weekdays.count(i)) ink.setAlphaF(0.45f);
        p.setPen(ink);
        p.drawText(QRectF(i * CELL_W, 0, CELL_W, HEADER_H), Qt::AlignCenter,
                   QString::fromLatin1(fields::WEEKDAY_NAMES[i]));
      }
    }

    const Day today = qt_dates::to_ymd(qt_dates::today());
    // Pixels to rows, held to the grid: a dirty area from y = 100 to 131 gives (100 - 30) / 34 = 2
    // and 101 / 34 = 2, so row 2 alone is painted.
    const int row_from = std::max(0, (dirty.top() - HEADER_H) / CELL_H);
    const int row_to = std::min(weeks_ - 1, (dirty.bottom() - HEADER_H) / CELL_H);
    const QColor outside = _color(t.text_dim, 0.45);
    for (int row = row_from; row <= row_to; ++row) {
      for (int column = 0; column < 7; ++column) {
        const Day day = cell_date(row, column);
        const QRectF cell = cell_rect(row, column);
        const QString number = QString::number(static_cast<unsigned>(day.day()));
        if (day < days_.first || day > days_.last) {
          p.setFont(number_font);
          p.setPen(outside);
          p.drawText(cell, Qt::AlignCenter, number);
          continue;
        }
        const bool off = days_.is_off(day);
        const bool hot = hover_ == Hit{false, row, column};
        QPainterPath pill;
        const QRectF pill_rect = cell.adjusted(3, 2, -3, -2);
        pill.addRoundedRect(pill_rect, 10, 10);
        QColor ink;
        if (!off) {
          fill_pill(p, pill_rect, pill, _color(t.chip_active));
          ink = _color(t.accent);
        } else if (hot) {
          fill_pill(p, pill_rect, pill, _color(t.glass_hover));
          ink = _color(t.text_muted);
        } else {
          ink = _color(t.text_dim);
        }
        // Today's outline comes after the fill, which would otherwise cover its inner half, and is
        // drawn on working and skipped days alike.
        if (day == today) {
          p.setPen(QPen(_color(t.accent, 0.9), 1.2));
          p.setBrush(Qt::NoBrush);
          p.drawPath(pill);
        }
        p.setPen(ink);
        p.setFont(number_font);
        // The month is named on each first of a month and on the range's first date, so a range
        // starting mid-month still says which month it is in. The number moves up to make room.
        if (static_cast<unsigned>(day.day()) == 1 || day == days_.first) {
          p.drawText(cell.adjusted(0, 3, 0, 0), Qt::AlignHCenter | Qt::AlignTop, number);
          p.setFont(month_font);
          p.drawText(cell.adjusted(0, 0, 0, -3), Qt::AlignHCenter | Qt::AlignBottom, month_abbreviation(day));
        } else {
          p.drawText(cell, Qt::AlignCenter, number);
        }
        // The strike is a 14 px line drawn after the number, so it lies across it.
        if (off) {
          QPen strike(_color(t.text_dim, 0.8), 1.2);
          strike.setCapStyle(Qt::RoundCap);
          p.setPen(strike);
          const QPointF c = pill_rect.center();
          p.drawLine(QPointF(c.x() - 7, c.y() + 1), QPointF(c.x() + 7, c.y() + 1));
        }
      }
    }
    // The ring goes on last, above the fills of the cells, and is drawn in 1 px at the sides.
    const QRectF key = key_.head ? QRectF(key_.column * CELL_W, 0, CELL_W, HEADER_H) : cell_rect(key_.row, key_.column);
    key_focus::paint_ring(p, *this, key.adjusted(1, 0, -1, 0), 11);
  });
}
