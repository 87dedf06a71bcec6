// A sheet stays inside its window under a real window manager: the Plan sheet, taller than the
// room a small window leaves under its menu bar, stands below the bar and above the window's
// bottom edge, its buttons in view and its body scrolled to reach the rest; a large window
// gives it its whole height.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/project_plan_dialog.h"
#include "dialogs/sheet_factory.h"
#include "seam/models.h"
#include "tests/stacking/over_window.h"
#include "tests/stacking/screen_input.h"
#include "widgets/forms/segmented.h"

namespace {

using namespace stacking;
using step_script::Step;

QString text_of(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The Plan sheet stands inside `window`, below its menu bar, its buttons in view; its body
// scrolls where `scrolls` says the room is short, and reaches its last control.
void expect_inside(QWidget* window, dialogs::ProjectPlanDialog* plan, const QSize& asked, bool scrolls) {
  SCOPED_TRACE(QStringLiteral("a window asked for at %1x%2").arg(asked.width()).arg(asked.height()).toStdString());
  const std::optional<QRect> client = x().geometry(x_id(window));
  const std::optional<QRect> sheet = x().geometry(x_id(plan));
  ASSERT_TRUE(client && sheet);
  const QRect bar = on_screen(static_cast<QMainWindow*>(window)->menuWidget());
  const std::string where = "the sheet at " + text_of(*sheet).toStdString() + " over the window at " +
                            text_of(*client).toStdString() + ", its menu bar to y " + std::to_string(bar.bottom());
  EXPECT_GT(sheet->top(), bar.bottom()) << where << ": on the menu bar";
  EXPECT_LE(sheet->bottom(), client->bottom()) << where << ": below the window";
  EXPECT_GE(sheet->left(), client->left()) << where;
  EXPECT_LE(sheet->right(), client->right()) << where;
  EXPECT_TRUE(x().screen().contains(*sheet)) << where << ": off the screen";
  for (const char* mark : {"sheetAccept", "sheetCancel"}) {
    const QPushButton* button = nullptr;
    for (const QPushButton* b : plan->findChildren<QPushButton*>())
      if (b->property(mark).toBool()) button = b;
    ASSERT_TRUE(button) << mark;
    EXPECT_TRUE(clickable(button)) << mark << " out of sight";
    EXPECT_TRUE(sheet->contains(on_screen(button))) << mark << " at " << text_of(on_screen(button)).toStdString();
  }
  // Whatever the body holds can be seen: at once, or scrolled to its end.
  auto* body = plan->findChild<QScrollArea*>(QStringLiteral("sheetBody"));
  ASSERT_TRUE(body);
  QScrollBar* bar_of_body = body->verticalScrollBar();
  EXPECT_EQ(bar_of_body->maximum() > 0, scrolls)
      << "scrolls by " << bar_of_body->maximum() << " in " << where;
  bar_of_body->setValue(bar_of_body->maximum());
  const QRect last(plan->start_mode->mapTo(body->viewport(), QPoint(0, 0)), plan->start_mode->size());
  EXPECT_TRUE(body->viewport()->rect().contains(last)) << "the Schedule choice at " << text_of(last).toStdString();
}

TEST_F(OverWindow, ThePlanSheetStaysInsideTheWindowBelowItsBarsWithItsButtonsInView) {
  const dialogs::InstalledSheets sheets([this] { return store->genres(); });
  std::string project;
  for (const models::Task& t : store->tasks())
    if (t.is_project && !t.completed) project = t.id;
  ASSERT_FALSE(project.empty());
  QPointer<QWidget> main = window.get();
  QPointer<QWidget> plan;
  auto before = std::make_shared<QSize>();
  // Settled: the server has shown `w` where Qt has it for a moment, unmoved.
  struct Seen {
    QPointer<const QWidget> widget;
    QRect place;
    QElapsedTimer since;
  };
  auto seen = std::make_shared<Seen>();
  auto settled = [seen](const QWidget* w) {
    const std::optional<QRect> now = w ? x().geometry(x_id(w)) : std::nullopt;
    if (!now || now->size() != w->size() || now->topLeft() != w->geometry().topLeft()) {
      seen->widget = nullptr;
      return false;
    }
    if (seen->widget != w || seen->place != *now) {
      seen->widget = w;
      seen->place = *now;
      seen->since.start();
    }
    return seen->since.elapsed() > 300;
  };
  std::vector<Step> steps{window_shown({})};
  const std::pair<QSize, bool> sizes[] = {{{1126, 760}, true}, {{1040, 700}, true}, {{1600, 1000}, false}};
  for (const auto& [size, scrolls] : sizes) {
    const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    steps.push_back({QStringLiteral("the window ready for ") + at, [] { return top_sheet() == nullptr; },
                     [this, before, size = size] {
                       *before = window->size();
                       window->resize(size);
                     }});
    // The window manager may keep a window that does not fit on the screen smaller.
    steps.push_back({QStringLiteral("the window resized to ") + at,
                     [this, before, size = size, settled] {
                       return (window->size() != *before || window->size() == size) && settled(window.get());
                     },
                     [this, project] { window->plan_project(project); }});
    steps.push_back({QStringLiteral("the Plan sheet over the window at ") + at,
                     [&plan, &main, settled] {
                       return newer_shown(plan, main)() && settled(plan.data());
                     },
                     [this, &plan, size = size, scrolls = scrolls] {
                       auto* sheet = qobject_cast<dialogs::ProjectPlanDialog*>(plan.data());
                       EXPECT_TRUE(sheet) << "another sheet came";
                       if (sheet) expect_inside(window.get(), sheet, size, scrolls);
                       press(QStringLiteral("Escape"));
                     }});
  }
  steps.push_back({QStringLiteral("the last Plan sheet closed"), [] { return top_sheet() == nullptr; }});
  run(steps);
}

}  // namespace
