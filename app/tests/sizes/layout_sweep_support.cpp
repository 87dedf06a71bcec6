#include "tests/sizes/layout_sweep_support.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include "imports/imports_controller.h"
#include "tests/stacking/library_file.h"
#include "tests/support/library_fixture.h"
#include "tests/windows/window_shown_lines.h"
#include "views/tasks/genre_column.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_list_view.h"
#include "windows/main_window_parts.h"

namespace layout_sweep {

using main_window::MainWindow;
using main_window::MainWindowTestAccess;

namespace {

// A resize nested this deep is cut short.
constexpr int CUT_AT = 4;

// A widget by its class and name, and those of its ancestors up to the first of the
// application's own classes: the plain widgets inside a scroll area are known by their area.
std::string described(const QObject* widget) {
  std::string out;
  for (const QObject* o = widget; o; o = o->parent()) {
    if (!out.empty()) out += " in ";
    const std::string kind = o->metaObject()->className();
    out += kind;
    if (!o->objectName().isEmpty()) out += " \"" + o->objectName().toStdString() + "\"";
    if (!kind.starts_with("Q")) break;
  }
  return out;
}

// How deep a widget's resizes may stand inside each other. A scroll area that sizes its page to
// its viewport fits the page once more from inside the page's own resize when the fit brought its
// bar or took it away (Qt's own two steps, which end there); every other widget once.
int allowed_depth(const QObject* widget) {
  const auto* area = widget->parent() ? qobject_cast<const QScrollArea*>(widget->parent()->parent()) : nullptr;
  return area && area->widgetResizable() && area->widget() == widget ? 2 : 1;
}

// The fixture's window set aside while another takes its place, and put back after.
class KeptAside {
 public:
  explicit KeptAside(std::unique_ptr<MainWindow>& slot) : slot_(slot), kept_(std::move(slot)) {}
  ~KeptAside() { slot_ = std::move(kept_); }
  KeptAside(const KeptAside&) = delete;
  KeptAside& operator=(const KeptAside&) = delete;

 private:
  std::unique_ptr<MainWindow>& slot_;
  std::unique_ptr<MainWindow> kept_;
};

}  // namespace

const char* name_of(Library library) {
  switch (library) {
    case Library::Empty: return "Empty";
    case Library::Small: return "Small";
    case Library::AtTheEdge: return "AtTheEdge";
    case Library::Large: return "Large";
  }
  return "?";
}

ResizeNesting::ResizeNesting() { qApp->installEventFilter(this); }

ResizeNesting::~ResizeNesting() { qApp->removeEventFilter(this); }

std::set<std::string> ResizeNesting::take_nested() { return std::exchange(nested_, {}); }

bool ResizeNesting::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Resize || event == delivering_ || !watched->isWidgetType()) return false;
  int& depth = depth_[watched];
  // A loop is cut short once seen: the test goes on to report it instead of running out of stack.
  if (depth >= CUT_AT) return true;
  if (++depth > allowed_depth(watched)) nested_.insert(described(watched));
  QEvent* const outer = std::exchange(delivering_, event);
  QCoreApplication::sendEvent(watched, event);
  delivering_ = outer;
  // The widget may be gone; its count is kept only while a resize of it runs.
  if (--depth_[watched] == 0) depth_.erase(watched);
  return true;
}

void SweepFixture::SetUp() {
  ListWindowFixture::SetUp();
  parts_ = main_window::default_parts();
}

void SweepFixture::TearDown() {
  window.reset();
  ListWindowFixture::TearDown();
}

void SweepFixture::build(Library library, int width) {
  switch (library) {
    case Library::Empty: break;
    case Library::Small:
      fill_small();
      edge_heights = column_edges(width);
      break;
    case Library::AtTheEdge: fill_at_the_edge(width); break;
    case Library::Large: fill_large(); break;
  }
}

void SweepFixture::fill_small() {
  const std::string work = store->add_genre("Work", "#4A9FFF").id;
  const std::string home = store->add_genre("Home", "#FF9F0A").id;
  const std::string study = store->add_genre("Study", "#30D158").id;
  add_due(work, "Write the quarterly report", 90, "2025-03-04T17:00:00+00:00");
  add_due(work, "Reply to the client about the invoice", 15, "2025-03-03T12:00:00+00:00");
  add_due(work, "Prepare the slides for Monday", 60, "2025-03-06T09:00:00+00:00");
  add(work, "Tidy the shared drive");
  add_due(home, "Pay the electricity bill", 10, "2025-03-02T18:00:00+00:00");
  add_due(home, "Water the plants", 5, "2025-03-04T19:00:00+00:00");
  add(home, "Fix the kitchen drawer", 45);
  add_due(study, "Read chapter four", 50, "2025-03-04T21:00:00+00:00");
  add_due(study, "Problem set three", 120, "2025-03-07T23:59:00+00:00");
  const auto thesis = add(study, "Thesis draft", 480);
  const auto at = [](const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); };
  store->split_project(thesis.id, at("2025-03-14T17:00:00+00:00"),
                       {{at("2025-03-05T09:00:00+00:00"), 120},
                        {at("2025-03-07T09:00:00+00:00"), 120},
                        {at("2025-03-10T09:00:00+00:00"), 120},
                        {at("2025-03-12T09:00:00+00:00"), 120}});
  // Five ticked over four days.
  const std::pair<const char*, const char*> ticked[] = {{"Book the dentist", "2025-03-01T10:00:00+00:00"},
                                                        {"Send the parcel", "2025-03-02T10:00:00+00:00"},
                                                        {"Clean the bike", "2025-03-02T16:00:00+00:00"},
                                                        {"Renew the library card", "2025-03-03T11:00:00+00:00"},
                                                        {"Answer the survey", "2025-03-04T08:00:00+00:00"}};
  const std::string lists[] = {work, home, study, home, work};
  for (std::size_t i = 0; i < std::size(ticked); ++i) {
    const auto task = add(lists[i], ticked[i].first, 20);
    timefmt_testing::ScopedClock then{ticked[i].second};
    store->toggle_complete(task.id, true);
  }
  for (const char* name : {"course", "club"})
    store->_call("feeds.add", {{"url", std::string("https://") + name + ".example/cal.ics"},
                               {"max_feeds", 5},
                               {"now", imports::_now()},
                               {"ics", stacking::calendar_of(name, 30)}});
}

void SweepFixture::fill_at_the_edge(int width) {
  // One list whose cards reach past the middle of a tall window: the height at which its column
  // holds them with not a pixel to spare then lies inside the sweep.
  const std::string work = store->add_genre("Work", "#4A9FFF").id;
  const auto add_card = [&](int i) {
    add(work, i % 3 ? "Card " + std::to_string(i) : "Card " + std::to_string(i) + " with a title that wraps in a column",
        30);
  };
  // Fewer than fill half the window, then one at a time.
  constexpr int FIRST = 6;
  for (int i = 0; i < FIRST; ++i) add_card(i);
  for (int i = FIRST; i < 40 && edge_heights.empty(); ++i) {
    add_card(i);
    for (int edge : column_edges(width))
      if (edge >= 820) edge_heights = {edge};
  }
  ASSERT_FALSE(edge_heights.empty()) << "the list never reached past the middle of the window";
}

std::vector<int> SweepFixture::column_edges(int width) {
  constexpr int TALL = 1200;
  // Measured in a window of its own; the test's window stays as it was.
  const KeptAside kept(window);
  MainWindow& w = open();
  w.resize(width, TALL);
  w.show();
  settle(w);
  std::vector<int> out;
  auto* b = dynamic_cast<board::TaskBoard*>(w.board());
  for (const auto& [id, column] : b ? b->columns() : std::map<std::string, views::GenreColumnBase*>{}) {
    // A column out of the board's sight lays its cards out once it comes into view.
    b->ensureWidgetVisible(column, 0, 0);
    settle(w);
    const views::TaskListViewBase* list = column->tasks();
    // The room grows with the window, pixel for pixel; the cards' height stays.
    const int edge = TALL + list->widget()->height() - list->viewport()->height();
    if (edge >= 700 && edge <= TALL) out.push_back(edge);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void SweepFixture::fill_large() { library_fixture::fill(*store, {.lists = 6, .tasks = 1500}); }

std::vector<Page> SweepFixture::pages() const {
  std::vector<Page> out{{"the board", [](MainWindow& w) { w._on_rail_genre(std::nullopt); }}};
  for (const auto& genre : store->genres())
    out.push_back({"the page of " + genre.name, [id = genre.id](MainWindow& w) { w._on_rail_genre(id); }});
  out.push_back({"the week", [](MainWindow& w) { w.show_calendar_in("week"); }});
  out.push_back({"the month", [](MainWindow& w) { w.show_calendar_in("month"); }});
  out.push_back({"Insights", [](MainWindow& w) { w.show_insights(); }});
  out.push_back({"Projects", [](MainWindow& w) { w.show_projects(); }});
  out.push_back({"Imports", [](MainWindow& w) { w.show_imports(); }});
  return out;
}

std::vector<int> SweepFixture::heights(int least, int step) const {
  std::vector<int> out;
  for (int h = least; h <= 1200; h += step) out.push_back(h);
  for (int edge : edge_heights)
    for (int h = edge - 3; h <= edge + 3; ++h)
      if (h >= least && h <= 1200) out.push_back(h);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

MainWindow& SweepFixture::start_at(QSize size) {
  store->set_window_state(corebridge::Json::object({{"geometry", corebridge::Json::array({20, 20, size.width(), size.height()})}}));
  MainWindow& w = open();
  w.show();
  settle(w);
  return w;
}

MainWindow& SweepFixture::fresh_on(const Page& page, QSize size) {
  MainWindow& w = open();
  w.resize(size);
  w.show();
  settle(w);
  page.open(w);
  settle(w);
  return w;
}

void SweepFixture::settle(MainWindow& w) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindowTestAccess::figures_awaited(w); }, 10000));
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A change of the board's plan takes a few turns of the event loop to reach every list; one
  // that never ends is reported by the checks as a pass still to run.
  const auto owed = [&] {
    const auto lists = w.findChildren<task_list::TaskListView*>();
    return std::any_of(lists.begin(), lists.end(), [](const auto* list) { return list->pass_owed(); });
  };
  for (int i = 0; i < 50 && owed(); ++i) QCoreApplication::processEvents();
}

void SweepFixture::expect_settled(QWidget* root, const std::string& where) {
  const std::set<std::string> nested = nesting_.take_nested();
  for (const std::string& widget : nested) ADD_FAILURE() << where << ": a resize of " << widget << " nested in its own";
  expect_lists_settled(root, where);
}

void expect_lists_settled(QWidget* root, const std::string& where) {
  for (auto* list : root->findChildren<task_list::TaskListView*>()) {
    // A column scrolled out of the board's sight is laid out once it comes back.
    if (!list->isVisibleTo(root) || list->viewport()->visibleRegion().isEmpty()) continue;
    EXPECT_FALSE(list->pass_owed()) << where << ": a card list still has a pass to run";
    const QScrollBar* bar = list->verticalScrollBar();
    const bool can_scroll = bar->maximum() > 0;
    if (list->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
      EXPECT_EQ(bar->isVisibleTo(list), can_scroll) << where << ": the bar shows as the list scrolls";
    if (list->column()->height() > 0) EXPECT_EQ(list->column()->width(), list->card_width()) << where;
    if (list->keep_bar_strip)
      EXPECT_EQ(list->viewport()->width(), list->card_width())
          << where << ": the bar's strip is taken by the bar or the margin, not both or neither";
  }
}

void SweepFixture::expect_as_fresh(MainWindow& w, const Page& page, const std::string& where) {
  SCOPED_TRACE(where);
  const std::vector<std::string> here = shown_at_rest(&w, w.overview());
  const KeptAside kept(window);
  MainWindow& fresh = fresh_on(page, w.size());
  expect_settled(&fresh, where + ", a fresh window");
  window_testing::expect_same(here, shown_at_rest(&fresh, fresh.overview()));
}

std::vector<std::string> shown_at_rest(QWidget* root, QWidget* header) {
  std::vector<std::string> lines = window_testing::shown_in(root, header, true);
  for (int i = 0; i < 100; ++i) {
    QTest::qWait(20);
    std::vector<std::string> now = window_testing::shown_in(root, header, true);
    if (now == lines) break;
    lines = std::move(now);
  }
  return lines;
}

std::string SweepFixture::fullest_list() const {
  std::map<std::string, int> counts;
  for (const auto& task : store->tasks()) ++counts[task.genre_id];
  std::string best = store->genres().front().id;
  for (const auto& [id, count] : counts)
    if (count > counts[best]) best = id;
  return best;
}

}  // namespace layout_sweep
