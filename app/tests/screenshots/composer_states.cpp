// The task composer in both looks: the capsule at rest and hovered, open with its chips, and
// open with the date popup, the Effort popup or the list menu under its chip. The day is fixed
// (Monday, March 2, 2026), so the relative chip names and the calendar's today mark repeat. A
// popup is a window of its own: each scene opens it once shown and lays its picture over it.
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <optional>
#include <string_view>

#include "rules/timefmt.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/tasks/task_composer.h"
#include "widgets/controls.h"
#include "widgets/forms/time_field.h"

namespace shots {

namespace {

enum class Popup { none, date, effort, list };

class ComposerScene : public LookBackdrop {
 public:
  ComposerScene(bool tahoe, QSize size, Popup popup) : LookBackdrop(tahoe), popup_(popup) {
    const timefmt::SysMicros at = timefmt::parse_iso(std::string_view("2026-03-02T15:00:00+00:00"))->instant();
    clock_ = timefmt::set_clock([at] { return at; });
    resize(size);
  }
  ~ComposerScene() override { timefmt::set_clock(std::move(clock_)); }

  // Opened fully at once, with a typed title, a due three days ahead and the project switch on.
  TaskComposer* open_composer(int x, int y, int width) {
    auto* c = new TaskComposer(this);
    c->setGeometry(x, y, width, TaskComposer::PILL_HEIGHT);
    c->set_context({genre("w", "Work"), genre("h", "Home & Garden"), genre("r", "Reading")}, "h", false);
    c->expand();
    c->_glide(1.0, 0, QEasingCurve::Linear);
    c->title()->setText(QStringLiteral("Plan the spring planting"));
    c->details()->setText(QStringLiteral("Seeds, soil and the raised beds"));
    c->set_day(date::year_month_day{date::year{2026}, date::month{3}, date::day{5}});
    c->project_btn()->setChecked(true);
    c->_toggle_project();
    composer_ = c;
    return c;
  }

 protected:
  void showEvent(QShowEvent* event) override {
    LookBackdrop::showEvent(event);
    if (popup_ != Popup::none) QTimer::singleShot(0, this, [this] { picture(); });
  }

 private:
  static models::Genre genre(const char* id, const char* name) {
    models::Genre g;
    g.id = id;
    g.name = name;
    g.color = "#81C784";
    return g;
  }

  void picture() {
    QMenu* menu = nullptr;
    QWidget* chip = nullptr;
    switch (popup_) {
      case Popup::date:
        menu = composer_->_date_popup();
        chip = composer_->date_chip();
        break;
      case Popup::effort:
        menu = composer_->_minutes_popup().first;
        chip = composer_->minutes_btn();
        break;
      case Popup::list:
        menu = composer_->_list_menu();
        chip = composer_->list_btn();
        break;
      case Popup::none: return;
    }
    menu->popup(chip->mapToGlobal(chip->rect().bottomLeft()));
    lay_over(this, menu, 40);
  }

  Popup popup_;
  TaskComposer* composer_ = nullptr;
  timefmt::ClockFn clock_;
};

QWidget* at_rest(bool tahoe) {
  auto* scene = new ComposerScene(tahoe, {520, 144}, Popup::none);
  auto* rest = new TaskComposer(scene);
  rest->setGeometry(24, 24, 472, TaskComposer::PILL_HEIGHT);
  auto* hovered = new TaskComposer(scene);
  hovered->setGeometry(24, 80, 472, TaskComposer::PILL_HEIGHT);
  hovered->_set_hover(1.0);
  return scene;
}

QWidget* opened(bool tahoe) {
  auto* scene = new ComposerScene(tahoe, {520, 200}, Popup::none);
  scene->open_composer(24, 24, 472);
  return scene;
}

QWidget* with_popup(bool tahoe, Popup popup, QSize size) {
  auto* scene = new ComposerScene(tahoe, size, popup);
  scene->open_composer(24, 24, 472);
  return scene;
}

}  // namespace

void add_composer_states(Registry& states) {
  for (bool tahoe : {false, true}) {
    const QString look = tahoe ? QStringLiteral("-tahoe") : QStringLiteral("-minimal");
    states.push_back({QStringLiteral("composer-rest") + look, false, [tahoe] { return at_rest(tahoe); }});
    states.push_back({QStringLiteral("composer-open") + look, false, [tahoe] { return opened(tahoe); }});
    states.push_back({QStringLiteral("composer-date-popup") + look, false, [tahoe] {
                        return with_popup(tahoe, Popup::date, {520, 720});
                      }});
    states.push_back({QStringLiteral("composer-effort-popup") + look, false, [tahoe] {
                        return with_popup(tahoe, Popup::effort, {520, 460});
                      }});
    states.push_back({QStringLiteral("composer-list-menu") + look, false, [tahoe] {
                        return with_popup(tahoe, Popup::list, {520, 320});
                      }});
  }
}

}  // namespace shots
