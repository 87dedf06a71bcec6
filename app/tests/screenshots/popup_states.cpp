// The pickers' popups and the composer's small pieces: the date popup with and without its
// time, the Today chip's strip open with "Tomorrow" under the pointer, and the close hint at
// rest, half way and widened. A popup is a window of its own, translucent at its corners, so
// each scene opens it once shown and lays a picture of the popup itself over where it stands.
#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <optional>
#include <string_view>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/tasks/close_hint.h"
#include "views/tasks/composer_chips.h"
#include "widgets/forms/date_field.h"

namespace shots {

namespace {

class PopupScene : public Backdrop {
 public:
  PopupScene(QSize size, std::function<QWidget*()> open) : open_(std::move(open)) { resize(size); }
  ~PopupScene() override {
    if (clock_) timefmt::set_clock(std::move(*clock_));
  }
  // Today is that instant's day while the scene lives, so the calendar's today mark shows.
  void set_today(const char* iso) {
    const timefmt::SysMicros at = timefmt::parse_iso(std::string_view(iso))->instant();
    clock_ = timefmt::set_clock([at] { return at; });
  }

 protected:
  void showEvent(QShowEvent* event) override {
    Backdrop::showEvent(event);
    QTimer::singleShot(0, this, [this] { picture(); });
  }

 private:
  void picture() { lay_over(this, open_()); }

  std::function<QWidget*()> open_;
  std::optional<timefmt::ClockFn> clock_;
};

QWidget* date_popup(bool with_time) {
  auto* field = new DateField(QDateTime(QDate(2026, 3, 3), QTime(21, 5)), {.with_time = with_time});
  auto* scene = new PopupScene({420, with_time ? 520 : 400}, [field]() -> QWidget* {
    QMenu* menu = field->_popup();
    menu->popup(field->mapToGlobal(QPoint(0, field->height() + 6)));
    return menu;
  });
  scene->set_today("2026-03-05T10:00:00+00:00");
  field->setParent(scene);
  field->setGeometry(24, 24, 340, 40);
  return scene;
}

QWidget* today_strip() {
  auto* chip = new TodayChip;
  auto* scene = new PopupScene({420, 160}, [chip]() -> QWidget* {
    // A held press: the strip opens, and the pointer has slid onto "Tomorrow".
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), chip->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &press);
    chip->hold_timer()->stop();
    chip->_open_strip();
    ChipButton* tomorrow = chip->option_buttons().at(1);
    chip->_highlight_at(tomorrow->mapToGlobal(tomorrow->rect().center()));
    return chip->strip();
  });
  chip->setParent(scene);
  chip->move(24, 24);
  return scene;
}

QWidget* close_hints() {
  auto* w = new Backdrop;
  w->resize(360, 72);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 24, 24, 24);
  row->setSpacing(24);
  for (double level : {0.0, 0.5, 1.0}) {
    auto* hint = new CloseHint;
    hint->set_hover(level);
    row->addWidget(hint);
  }
  row->addStretch();
  return w;
}

}  // namespace

void add_popup_states(Registry& states) {
  states.push_back({QStringLiteral("date-popup-time"), true, [] { return date_popup(true); }});
  states.push_back({QStringLiteral("date-popup"), false, [] { return date_popup(false); }});
  states.push_back({QStringLiteral("today-strip"), false, today_strip});
  states.push_back({QStringLiteral("close-hint"), false, close_hints});
}

}  // namespace shots
