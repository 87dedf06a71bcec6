// What the calendar page's tests share: calendar items as the core's answer writes them, read
// through the page's own reader, and pictures of painted widgets over an opaque ground.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cmath>

#include <string>

#include "seam/corebridge_json.h"
#include "views/calendar/calendar_labels.h"

namespace calendar_test {

using corebridge::Json;

// An open, dated task of 45 minutes due at 09:30 on Thursday 5 March 2026.
inline Json item_json(const std::string& id = "t1", const std::string& title = "Write report") {
  return Json{{"id", id},
              {"title", title},
              {"due_at", "2026-03-05T09:30:00+00:00"},
              {"time", "09:30"},
              {"minutes", 45},
              {"completed", false},
              {"overdue", false},
              {"genre_id", "g1"},
              {"is_session", false}};
}

inline calendar_view::CalendarItem item(const std::string& id = "t1", const std::string& title = "Write report") {
  return calendar_view::read_item(item_json(id, title));
}

// Day 2 of 5 of a project, 75 minutes, due on 5 March without a time.
inline calendar_view::CalendarItem session(bool with_day = true) {
  Json j = item_json("s1", "Launch");
  j["time"] = nullptr;
  j["due_at"] = "2026-03-05";
  j["minutes"] = 75;
  j["is_session"] = true;
  j["session_day"] = with_day ? Json::array({2, 5}) : Json(nullptr);
  return calendar_view::read_item(j);
}

// `ink` at `alpha` laid over `ground`, as a painted fill shows on an opaque picture.
inline QColor over(const QColor& ground, const QColor& ink, double alpha) {
  auto mix = [&](int g, int i) { return static_cast<int>(std::lround(g + (i - g) * alpha)); };
  return QColor(mix(ground.red(), ink.red()), mix(ground.green(), ink.green()), mix(ground.blue(), ink.blue()));
}

// The widget and its children painted over an opaque `ground`.
inline QImage on_ground(QWidget& w, const QColor& ground) {
  QImage image(w.size(), QImage::Format_ARGB32);
  image.fill(ground);
  w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

}  // namespace calendar_test
