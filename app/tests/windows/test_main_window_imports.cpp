// The window over its real Imports page: choosing Imports shows the page and draws it, its row
// scrolls sideways with nothing cut at any width the window takes, and Verify dates moves the
// chosen tasks through the real review sheet as one step Undo takes back.
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <tuple>

#include "dialogs/imports/verify_dates_dialog.h"
#include "dialogs/sheet_factory.h"
#include "tests/imports/imports_jobs_support.h"
#include "tests/windows/answered_imports.h"
#include "tests/windows/window_test_support.h"
#include "views/imports/add_calendar_column.h"
#include "views/imports/import_column.h"
#include "widgets/gear_button.h"
#include "views/imports/imports_view.h"

namespace {

using window_testing::WindowFixture;

class RealImports : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    parts_ = main_window::default_parts();
  }
};

TEST_F(RealImports, ChoosingImportsShowsAndDrawsThePage) {
  open();
  auto* page = dynamic_cast<ImportsView*>(window->imports_view());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isVisibleTo(window.get()));
  EXPECT_EQ(page->placeholder, nullptr) << "nothing drawn before it is chosen";
  window->show_imports();
  QApplication::processEvents();
  EXPECT_TRUE(page->isVisibleTo(window.get()));
  ASSERT_NE(page->placeholder, nullptr) << "no imports yet: the add-calendar column";
  EXPECT_EQ(page->_layout->count(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Two assignments of one course, due on the given days at 17:00 UTC.
std::string two_assignments(const std::string& essay_day, const std::string& lab_day) {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Course\r\n";
  for (const auto& [uid, summary, day] : {std::tuple{"essay", "Essay", essay_day}, std::tuple{"lab", "Lab", lab_day}})
    out += std::string("BEGIN:VEVENT\r\nUID:") + uid + "@course\r\nSUMMARY:" + summary + "\r\nDTSTART:" + day +
           "T170000Z\r\nEND:VEVENT\r\n";
  return out + "END:VCALENDAR\r\n";
}

// Where a widget lies in `in`'s coordinates.
QRect placed(const QWidget* widget, const QWidget* in) { return QRect(widget->mapTo(in, QPoint()), widget->size()); }

// With more calendars than the window shows side by side, the row scrolls sideways and nothing
// is cut, at the window's least width, its first width on a 1280 x 800 screen and a wide one,
// scrolled to either end: every column is laid out whole in the row, its header's controls
// inside it, and the Verify dates button and the over-limit notice lie whole in the visible part.
TEST_F(RealImports, ColumnsScrollSidewaysAndNothingIsCut) {
  open();
  window->show();
  window->show_imports();
  auto* page = dynamic_cast<ImportsView*>(window->imports_view());
  ASSERT_NE(page, nullptr);
  imports::ImportsController adding(
      *store,
      {.fetch =
           [](const std::string&, const std::optional<std::string>&, const std::optional<std::string>&) {
             return feed_fetch::FetchResult{two_assignments("20300310", "20300311"), std::nullopt, std::nullopt};
           },
       .max_imports = 8});
  int added = 0;
  for (const int count : {3, 8}) {
    for (; added < count; ++added) {
      adding.add("https://course" + std::to_string(added) + ".example/cal.ics");
      ASSERT_TRUE(QTest::qWaitFor([&] { return !adding.adding() && !adding.applying; }, 10000));
    }
    page->render();
    for (const int width : {1040, 1126, 1600}) {
      SCOPED_TRACE(testing::Message() << count << " calendars, " << width << " px");
      window->resize(width, 760);
      QApplication::processEvents();
      ASSERT_EQ(window->width(), width);
      QScrollBar* bar = page->horizontalScrollBar();
      const bool fits = count * ImportColumn::MIN_WIDTH + (count - 1) * page->_layout->spacing() <=
                        page->viewport()->width();
      EXPECT_EQ(bar->maximum() == 0, fits);
      EXPECT_TRUE(window->rect().contains(placed(page, window.get())));
      for (const int at : {bar->minimum(), bar->maximum()}) {
        bar->setValue(at);
        QApplication::processEvents();
        const QRect visible = page->viewport()->rect();
        EXPECT_TRUE(visible.contains(placed(page->verify_button, page->viewport()))) << at;
        EXPECT_GE(page->verify_button->width(), page->verify_button->sizeHint().width());
        const QRect notice =
            placed(page->over_limit, page->viewport()).marginsRemoved(page->over_limit->contentsMargins());
        EXPECT_TRUE(page->over_limit->isVisible());
        EXPECT_TRUE(visible.contains(notice)) << at;
        EXPECT_GE(page->over_limit->height(), page->over_limit->heightForWidth(page->over_limit->width()));
        ASSERT_EQ(page->_layout->count(), count);
        for (int i = 0; i < count; ++i) {
          QWidget* column = page->_layout->itemAt(i)->widget();
          EXPECT_GE(column->width(), ImportColumn::MIN_WIDTH) << i;
          EXPECT_TRUE(page->_row->rect().contains(column->geometry())) << i;
          if (auto* built = qobject_cast<ImportColumn*>(column)) {
            EXPECT_TRUE(column->rect().contains(placed(built->menu_button, column))) << i;
            EXPECT_TRUE(column->rect().contains(placed(built->name, column))) << i;
          }
        }
      }
    }
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The real page and its sheets over a controller whose downloads the test answers.
class VerifyThroughTheWindow : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    parts_ = std::make_unique<window_testing::AnsweredImports>(net);
  }
  void TearDown() override {
    static_cast<window_testing::AnsweredImports*>(parts_.get())->finish();
    WindowFixture::TearDown();
  }
  imports_testing::Probe* controller() { return static_cast<window_testing::AnsweredImports*>(parts_.get())->made; }
  bool settle() { return QTest::qWaitFor([this] { return controller()->idle(); }, 10000); }
  std::optional<timefmt::AwareDateTime> due_of(const std::string& task_id) { return store->task(task_id)->due_at; }

  imports_testing::FakeNet net;
};

TEST_F(VerifyThroughTheWindow, MovingTwoTasksIsOneStepThatOneUndoTakesBack) {
  dialogs::InstalledSheets sheets([this] { return store->genres(); });
  net.answer = [] { return feed_fetch::FetchResult{two_assignments("20300310", "20300311"), std::nullopt, std::nullopt}; };
  open();
  window->show_imports();
  QApplication::processEvents();
  auto* page = dynamic_cast<ImportsView*>(window->imports_view());
  ASSERT_NE(page, nullptr);

  controller()->add("https://school.example/course.ics");
  ASSERT_TRUE(settle());
  ASSERT_EQ(controller()->feeds().size(), 1u);
  const std::string id = controller()->feeds()[0]["id"].get<std::string>();
  std::vector<std::string> tasks;
  const corebridge::Json first = controller()->view(id);
  for (const corebridge::Json& item : first["new"])
    tasks.push_back(controller()->link_new(id, item["key"].get<std::string>())["task"]["id"].get<std::string>());
  ASSERT_EQ(tasks.size(), 2u);
  // The person moves both; then the course moves both assignments.
  const auto own = timefmt::parse_iso(std::string_view("2030-04-01T12:00:00+00:00"));
  for (const std::string& task : tasks) {
    store_core::TaskEdit edit;
    edit.due_at = store_core::DueEdit::set(*own);
    store->update_task(task, edit);
  }
  net.answer = [] { return feed_fetch::FetchResult{two_assignments("20300320", "20300321"), std::nullopt, std::nullopt}; };

  QString move_text;
  bool pressed = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<dialogs::VerifyDatesDialog*>(QApplication::activeModalWidget());
    if (!sheet || !sheet->isVisible() || pressed) return;
    pressed = true;
    move_text = sheet->move_button->text();
    sheet->move_button->click();
  });
  poll.start();
  page->verify_dates();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pressed && !QApplication::activeModalWidget(); }, 20000));
  EXPECT_EQ(move_text, "Move 2 tasks");
  const auto essay = timefmt::parse_iso(std::string_view("2030-03-20T17:00:00+00:00"));
  const auto lab = timefmt::parse_iso(std::string_view("2030-03-21T17:00:00+00:00"));
  EXPECT_EQ(due_of(tasks[0]), essay);
  EXPECT_EQ(due_of(tasks[1]), lab);

  ASSERT_NE(window->undo_action(), nullptr);
  EXPECT_EQ(window->undo_action()->text(), "Undo Move to calendar dates");
  window->undo_action()->trigger();
  EXPECT_EQ(due_of(tasks[0]), own);
  EXPECT_EQ(due_of(tasks[1]), own);
  EXPECT_NE(window->undo_action()->text(), "Undo Move to calendar dates") << "one step held both";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
