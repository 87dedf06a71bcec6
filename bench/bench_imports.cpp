// The Imports page's text rules, its controller and its link sheet, each goal beside its floor in
// the same run: soft breaks in a 1,000-character text that ends in a 300-character address beside
// a bare round trip of the same text through code points; one calendar item's due text beside one
// due text of the lists; the controller's page data and item decision for an import of the goals'
// feed beside the bare core commands through the core's C interface (text out); and the link
// sheet's existing-task page over 10,000 tasks, its first fill and a keystroke, beside the tasks
// read (or a bare field taking the text), the same keys made and sorted (or searched) and a bare
// list of the same rows under the same sheet. An import column's header: its once-a-second tick
// beside the same text, enabled and visibility calls on bare widgets, and a restyle that changes
// nothing beside the tick and beside every sheet set again.
#include <benchmark/benchmark.h>

#include <backend/gateway.h>
#include <curl/curl.h>

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_goal_main.h"
#include "course_feed.h"
#include "cloud/http/http_trust.h"
#include "dialogs/imports/link_dialog.h"
#include "dialogs/imports/verify_dates_dialog.h"
#include "dialogs/imports/verify_row.h"
#include "goal_feed_text.h"
#include "goal_table.h"
#include "imports/imports_controller.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "rules/projects.h"
#include "rules/timefmt.h"
#include "tests/support/imports_test_page.h"
#include "text_floor.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "views/imports/imports_view.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/plain.h"
#include "widgets/press_cooldown.h"

namespace {

// Calls per timed sample: one call is a few microseconds, too short to time alone.
constexpr int BATCH = 50;

QString long_description() {
  QString prose;
  const QString words = QStringLiteral("Read chapters four to six and bring two questions to the seminar. ");
  while (prose.size() < 700) prose += words;
  prose.truncate(699);
  prose += QLatin1Char(' ');
  QString address = QStringLiteral("https://school.instructure.com/feeds/calendars/user_");
  for (int i = 0; address.size() < 300; ++i) address += QChar(u'a' + i % 26);
  return prose + address;
}

void BM_Breakable(benchmark::State& state) {
  const QString text = long_description();
  if (text.size() != 1000) state.SkipWithError("the text is not 1,000 characters");
  for (auto _ : state) {
    goal_table::timed("breakable", [&] {
      for (int i = 0; i < BATCH; ++i) benchmark::DoNotOptimize(imports_view::breakable(text));
    });
    goal_table::timed("ucs4 round trip", [&] {
      for (int i = 0; i < BATCH; ++i) {
        const QList<uint> points = text.toUcs4();
        benchmark::DoNotOptimize(QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size()));
      }
    });
  }
}
BENCHMARK(BM_Breakable)->Iterations(400)->Unit(benchmark::kMicrosecond);

void BM_DueText(benchmark::State& state) {
  const corebridge::Json due("2026-03-05T23:30:00+00:00");
  const auto parsed = timefmt::parse_iso(std::string_view("2026-03-05T23:30:00+00:00"));
  for (auto _ : state) {
    goal_table::timed("_due_text", [&] {
      for (int i = 0; i < BATCH; ++i) benchmark::DoNotOptimize(imports_view::_due_text(due));
    });
    goal_table::timed("format_due", [&] {
      for (int i = 0; i < BATCH; ++i) benchmark::DoNotOptimize(timefmt::format_due(parsed));
    });
  }
}
BENCHMARK(BM_DueText)->Iterations(400)->Unit(benchmark::kMicrosecond);

constexpr int LIBRARY = 10000;

std::vector<models::Task> library() {
  static const char* const words[] = {"Read", "Essay", "Lab report", "Quiz prep", "Problem set", "Lecture notes"};
  std::vector<models::Task> tasks;
  tasks.reserve(LIBRARY);
  for (int i = 0; i < LIBRARY; ++i) {
    models::Task t;
    t.id = "t" + std::to_string(i);
    t.title = std::string(words[i % 6]) + " " + std::to_string((i * 7919) % LIBRARY);
    tasks.push_back(std::move(t));
  }
  return tasks;
}

std::u32string key_of(const QString& title) {
  const QList<uint> units = title.toLower().toUcs4();
  return std::u32string(units.begin(), units.end());
}

// The floor's rows: the same two-line items, with their ids and plain tooltips, into a list that
// already exists under the same sheet.
void fill_rows(QListWidget& list, const std::vector<const models::Task*>& rows) {
  list.setUpdatesEnabled(false);
  list.clear();
  for (const models::Task* t : rows) {
    const QString title = QString::fromStdString(t->title);
    auto* item = new QListWidgetItem(title + QStringLiteral("\nNo due date"));
    item->setData(Qt::UserRole, QString::fromStdString(t->id));
    item->setToolTip(plain::plain_tooltip(title));
    list.addItem(item);
  }
  list.setUpdatesEnabled(true);
  list.setCurrentRow(0);
}

void BM_LinkSheetExisting(benchmark::State& state) {
  const std::vector<models::Task> tasks = library();
  std::vector<dialogs::ScoredTask> suggestions;
  for (int i = 0; i < 3; ++i) suggestions.emplace_back(tasks[static_cast<std::size_t>(i)], 1.0 - i * 0.1);
  const corebridge::Json item = {{"summary", "Essay 2 [HIST 101]"}, {"title", "Essay 2"}, {"course", "HIST 101"}};
  const QString query = QStringLiteral("essay 1");
  const auto source = [&tasks] { return tasks; };
  for (auto _ : state) {
    auto sheet = std::make_unique<dialogs::LinkDialog>(nullptr, item, std::vector<models::Genre>{},
                                                       dialogs::LinkOptions{.suggestions = suggestions, .tasks = source});
    QListWidget bare;
    bare.setStyleSheet(sheet->results->styleSheet());
    QLineEdit bare_field;
    goal_table::timed("first fill", [&] { benchmark::DoNotOptimize(sheet->result_ids()); });
    std::vector<std::pair<std::u32string, const models::Task*>> keys;
    std::vector<models::Task> read;
    goal_table::timed("keys, sort, rows", [&] {
      read = source();
      keys.reserve(read.size());
      for (const models::Task& t : read) keys.emplace_back(key_of(QString::fromStdString(projects::shown_title(t))), &t);
      std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<const models::Task*> rows;
      for (std::size_t i = 0; i < keys.size() && rows.size() < 60; ++i) rows.push_back(keys[i].second);
      fill_rows(bare, rows);
    });
    goal_table::timed("keystroke", [&] { sheet->search->setText(query); });
    goal_table::timed("search, rows", [&] {
      bare_field.setText(query);
      const std::u32string wanted = key_of(query);
      std::vector<const models::Task*> rows;
      std::size_t total = 0;
      for (const auto& [key, task] : keys)
        if (key.find(wanted) != std::u32string::npos && ++total && rows.size() < 60) rows.push_back(task);
      benchmark::DoNotOptimize(total);
      fill_rows(bare, rows);
    });
  }
}
BENCHMARK(BM_LinkSheetExisting)->Iterations(40)->Unit(benchmark::kMillisecond);
// The goals' feed moved so that its window is open around today, as it is around the goals' now:
// the page shows what the calendar holds from two weeks ago on.
std::string feed_for_today() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count();
  const std::int64_t window_open = today - 14;
  // A Monday, 168 days before the window, as in the goals' feed.
  std::int64_t first = window_open - 168;
  while (orvane::ical_weekday_of_days(first) != 0) --first;
  return bench_goal_feed_from(first, window_open);
}

// A library of its own holding one import of the goals' feed, under a Store and its controller.
struct FeedLibrary {
  std::filesystem::path dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<imports::ImportsController> controller;
  std::string id;
  std::string key;
  std::string other_key;  // the anchor's item

  FeedLibrary() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("orvane-bench-imports-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const store::DatabasePathFn previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    store::set_database_path(previous);
    controller = std::make_unique<imports::ImportsController>(*store);
    const corebridge::Json answer = store->_quiet("feeds.add", corebridge::Json{{"url", "https://school.instructure.com/feeds/bench.ics"},
                                                                                 {"max_feeds", 2},
                                                                                 {"now", imports::_now()},
                                                                                 {"ics", feed_for_today()}});
    id = answer["feed"]["id"].get<std::string>();
    const corebridge::Json page = controller->view(id);
    key = page["new"][0]["key"].get<std::string>();
    other_key = page["new"][1]["key"].get<std::string>();
    std::printf("import of the goals' feed: %zu new items\n", page["new"].size());
  }
  ~FeedLibrary() {
    controller.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

// Made by the first benchmark that needs it, removed once the goals are printed.
std::unique_ptr<FeedLibrary>& feed_library_slot() {
  static std::unique_ptr<FeedLibrary> lib;
  return lib;
}

FeedLibrary& feed_library() {
  std::unique_ptr<FeedLibrary>& lib = feed_library_slot();
  if (!lib) lib = std::make_unique<FeedLibrary>();
  return *lib;
}

void BM_ImportView(benchmark::State& state) {
  FeedLibrary& lib = feed_library();
  for (auto _ : state) {
    corebridge::Json args{{"id", lib.id}, {"now", imports::_now()}};
    args.update(lib.controller->_tz());
    goal_table::timed("view", [&] { benchmark::DoNotOptimize(lib.controller->view(lib.id)); });
    goal_table::timed("feeds.items", [&] { benchmark::DoNotOptimize(lib.store->_core().call_text("feeds.items", args)); });
  }
}
BENCHMARK(BM_ImportView)->Iterations(20)->Unit(benchmark::kMillisecond);

// One column of the goals' feed import, drawn once and shown, as the page holds it.
void BM_ColumnHeader(benchmark::State& state) {
  FeedLibrary& lib = feed_library();
  imports_testing::TestImportsPage page(*lib.controller);
  corebridge::Json feed = *lib.controller->feed(lib.id);
  feed["fetch"]["error"] = "Couldn't download school.instructure.com";
  ImportColumn column(page, feed);
  column.set_data(feed, corebridge::Json::object(), lib.store->genres());
  column.resize(340, 600);
  column.show();
  QCoreApplication::processEvents();
  // The tick's calls on bare widgets of the same kinds: one button's text and state, one label's
  // text, five visibilities.
  QWidget bare;
  auto* button = new QPushButton(column.sync_button->text(), &bare);
  auto* label = new QLabel(column.status->text(), &bare);
  QWidget* shown[5];
  for (QWidget*& w : shown) w = new QWidget(&bare);
  // Laid out as the header's are: a changed text asks its layouts again.
  auto* bare_row = new QHBoxLayout(&bare);
  bare_row->addWidget(button);
  bare_row->addWidget(label, 1);
  for (QWidget* w : shown) bare_row->addWidget(w);
  bare.resize(340, 60);
  bare.show();
  // A countdown runs, as after every press: each tick changes the button's words, and the
  // bare button's words change as often.
  const QString texts[] = {QStringLiteral("Sync again in %1s").arg(press_cooldown::COOLDOWN_SECONDS - 1),
                           QStringLiteral("Sync again in %1s").arg(press_cooldown::COOLDOWN_SECONDS - 2)};
  const QString label_text = label->text();
  const auto start = std::chrono::steady_clock::now();
  int second = 0;
  press_cooldown::_set_clock([&] { return start + std::chrono::seconds(23 + second % 2); });
  press_cooldown::_reset();
  {
    const int saved = second;
    second = -23;
    press_cooldown::_press(imports_view::sync_cooldown_key(QString::fromStdString(lib.id)));
    second = saved;
  }
  // The header's literal form: every sheet and text set again at each refresh.
  const std::pair<QLabel*, QString> sheets[] = {
      {column.name, column.name->styleSheet()},     {column.host, column.host->styleSheet()},
      {column.status, column.status->styleSheet()}, {column.error, column.error->styleSheet()},
      {column.target_caption, column.target_caption->styleSheet()}};
  for (auto _ : state) {
    goal_table::timed("tick", [&] {
      for (int i = 0; i < BATCH; ++i) {
        ++second;
        column.refresh_header(false);
      }
    });
    goal_table::timed("bare tick", [&] {
      for (int i = 0; i < BATCH; ++i) {
        ++second;
        button->setText(texts[second % 2]);
        button->setEnabled(false);
        label->setText(label_text);
        for (QWidget* w : shown) w->setVisible(true);
      }
    });
    goal_table::timed("restyle", [&] {
      for (int i = 0; i < BATCH; ++i) column.refresh_header(true);
    });
    goal_table::timed("literal restyle", [&] {
      for (int i = 0; i < BATCH; ++i) {
        column.refresh_header(false);
        for (const auto& [l, sheet] : sheets) {
          l->setText(l->text());
          l->setStyleSheet(sheet);
        }
      }
    });
  }
  if (column.sync_button->text() != texts[0] && column.sync_button->text() != texts[1])
    state.SkipWithError("the countdown did not run");
  press_cooldown::_set_clock({});
  press_cooldown::_reset();
}
BENCHMARK(BM_ColumnHeader)->Iterations(40)->Unit(benchmark::kMillisecond);

// One row laid out at 300 px and painted into `image`, then released.
void paint_row(QWidget* row, QImage& image) {
  row->resize(300, row->heightForWidth(300) > 0 ? row->heightForWidth(300) : row->sizeHint().height());
  if (row->layout()) row->layout()->activate();
  image.fill(Qt::transparent);
  row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  delete row;
}

// As many bare painted texts and plain buttons as a row holds, laid out and painted alike.
void paint_floor(int texts, int buttons, QImage& image) {
  QWidget holder;
  holder.setAttribute(Qt::WA_TranslucentBackground, true);
  auto* box = new QVBoxLayout(&holder);
  for (int i = 0; i < texts; ++i)
    box->addWidget(new bench_floor::TextFloor(QStringLiteral("Essay 2: the causes of the Great War"), QSize(300, 18)));
  for (int i = 0; i < buttons; ++i) box->addWidget(new QPushButton(QStringLiteral("Unlink")));
  holder.resize(300, holder.sizeHint().height());
  box->activate();
  image.fill(Qt::transparent);
  holder.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

// The row in labels with sheets of their own: a frame, a label per text, the buttons.
QWidget* labelled_row(const QStringList& texts, int buttons) {
  const theme::ThemeTokens& t = theme::current_tokens();
  auto* row = new QFrame;
  row->setObjectName(QStringLiteral("importItem"));
  row->setStyleSheet(QStringLiteral("QFrame#importItem { background: %1; border: 1px solid %2; border-radius: 12px; }")
                         .arg(t.panel_soft, t.line));
  auto* box = new QVBoxLayout(row);
  box->setContentsMargins(12, 9, 10, 8);
  box->setSpacing(3);
  for (const QString& text : texts)
    box->addWidget(imports_view::_shrinkable(plain::label(imports_view::breakable(text), {.size = 12, .wrap = true})));
  auto* actions = new QHBoxLayout;
  for (int i = 0; i < buttons; ++i) actions->addWidget(imports_view::_link_button(QStringLiteral("Unlink")));
  box->addLayout(actions);
  return row;
}

int widgets_in(QWidget* w) { return 1 + static_cast<int>(w->findChildren<QWidget*>().size()); }

void BM_ItemRows(benchmark::State& state) {
  FeedLibrary& lib = feed_library();
  imports_testing::TestImportsPage page(*lib.controller);
  const corebridge::Json feed = *lib.controller->feed(lib.id);
  ImportColumn column(page, feed);
  const corebridge::Json fresh{{"key", "n1"}, {"title", "Essay 2: the causes of the Great War"}, {"course", "HIST 101"},
                               {"kind", "assignment"}, {"due", "2030-03-10T17:00:00+00:00"}, {"state", "new"}};
  corebridge::Json noted = fresh;
  noted["state"] = "linked";
  noted["task"] = {{"title", "Essay 2"}, {"due_at", "2030-03-10T17:00:00+00:00"}, {"completed", false}};
  noted["moved_due"] = "2030-03-12T17:00:00+00:00";
  noted["renamed"] = true;
  noted["description_changed"] = true;
  noted["missing"] = true;
  const std::pair<std::string, std::string> names{"Canvas", "Canvas"};
  QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
  const QStringList new_texts{"Essay 2: the causes of the Great War", "HIST 101  ·  Sun, Mar 10"};
  const QStringList linked_texts = new_texts + QStringList{"Canvas moved this to Tue, Mar 12", "Canvas renamed this",
                                                           "Canvas changed the description", "No longer on Canvas"};
  {
    ItemRow* a = column._new_row(fresh);
    ItemRow* b = column._linked_row(noted, names);
    QWidget* c = labelled_row(new_texts, 2);
    QWidget* d = labelled_row(linked_texts, 4);
    std::printf("widgets: New row %d (labels: %d), Linked row with four notes %d (labels: %d)\n", widgets_in(a),
                widgets_in(c), widgets_in(b), widgets_in(d));
    delete a;
    delete b;
    delete c;
    delete d;
  }
  for (auto _ : state) {
    goal_table::timed("new row", [&] { paint_row(column._new_row(fresh), image); });
    goal_table::timed("new floor", [&] { paint_floor(2, 2, image); });
    goal_table::timed("new labels", [&] { paint_row(labelled_row(new_texts, 2), image); });
    goal_table::timed("linked row", [&] { paint_row(column._linked_row(noted, names), image); });
    goal_table::timed("linked floor", [&] { paint_floor(6, 4, image); });
    goal_table::timed("linked labels", [&] { paint_row(labelled_row(linked_texts, 4), image); });
  }
}
BENCHMARK(BM_ItemRows)->Iterations(60)->Unit(benchmark::kMillisecond);

// `rows` widgets from `make` stacked in a 300 px column, laid out and painted into `image` once.
void paint_column_of(int rows, const std::function<QWidget*(int)>& make, QImage& image) {
  QWidget holder;
  holder.setAttribute(Qt::WA_TranslucentBackground, true);
  auto* box = new QVBoxLayout(&holder);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(6);
  for (int i = 0; i < rows; ++i) box->addWidget(make(i));
  holder.resize(300, box->hasHeightForWidth() ? box->heightForWidth(300) : holder.sizeHint().height());
  box->activate();
  image.fill(Qt::transparent);
  holder.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

// 80 New rows in one column, beside as many bare texts and buttons and the styled-label form.
void BM_ItemRowsColumn(benchmark::State& state) {
  FeedLibrary& lib = feed_library();
  imports_testing::TestImportsPage page(*lib.controller);
  const corebridge::Json feed = *lib.controller->feed(lib.id);
  ImportColumn column(page, feed);
  constexpr int kRows = 80;
  std::vector<corebridge::Json> items;
  for (int i = 0; i < kRows; ++i)
    items.push_back({{"key", "n" + std::to_string(i)}, {"title", "Reading response " + std::to_string(i)},
                     {"course", "HIST 101"}, {"kind", "assignment"}, {"due", "2030-03-10T17:00:00+00:00"},
                     {"state", "new"}});
  QImage image(300, 12000, QImage::Format_ARGB32_Premultiplied);
  const QStringList texts{"Reading response", "HIST 101  ·  Sun, Mar 10"};
  for (auto _ : state) {
    goal_table::timed("80 rows", [&] {
      paint_column_of(kRows, [&](int i) { return column._new_row(items[i]); }, image);
    });
    goal_table::timed("80 rows floor", [&] {
      paint_column_of(kRows * 4, [](int i) -> QWidget* {
        if (i % 4 == 0) return new bench_floor::TextFloor(QStringLiteral("Reading response"), QSize(300, 18));
        if (i % 4 == 1) return new bench_floor::TextFloor(QStringLiteral("HIST 101  ·  Sun, Mar 10"), QSize(300, 16));
        return new QPushButton(QStringLiteral("Ignore"));
      }, image);
    });
    goal_table::timed("80 labelled rows", [&] {
      paint_column_of(kRows, [&](int) { return labelled_row(texts, 2); }, image);
    });
  }
}
BENCHMARK(BM_ItemRowsColumn)->Iterations(20)->Unit(benchmark::kMillisecond);

// Page data of 5,000 items written here (2,500 linked, 500 ignored, the rest new), as the core
// answers it.
corebridge::Json big_page() {
  corebridge::Json data{{"new", corebridge::Json::array()}, {"linked", corebridge::Json::array()},
                        {"elsewhere", corebridge::Json::array()}, {"ignored", corebridge::Json::array()},
                        {"downloaded", true}, {"counts", {{"hidden", 12}}}};
  for (int i = 0; i < 5000; ++i) {
    const char* section = i < 2500 ? "linked" : i < 3000 ? "ignored" : "new";
    corebridge::Json item{{"key", "k" + std::to_string(i)}, {"title", "Reading response " + std::to_string(i)},
                          {"course", "HIST 101"}, {"kind", "assignment"}, {"due", "2030-03-10T17:00:00+00:00"},
                          {"state", section}};
    if (i < 2500) item["task"] = {{"title", "Reading response " + std::to_string(i)}, {"completed", false}};
    data[section].push_back(std::move(item));
  }
  return data;
}

// The same window with as many bare painted rows of two texts and their buttons.
void paint_floor_rows(int rows, int buttons_each, QWidget& window) {
  auto* holder = new QWidget(&window);
  auto* box = new QVBoxLayout(holder);
  for (int i = 0; i < rows; ++i) {
    box->addWidget(new bench_floor::TextFloor(QStringLiteral("Reading response"), QSize(300, 18)));
    box->addWidget(new bench_floor::TextFloor(QStringLiteral("HIST 101  ·  Sun, Mar 10"), QSize(300, 16)));
    for (int b = 0; b < buttons_each; ++b) box->addWidget(new QPushButton(QStringLiteral("Unlink")));
  }
  holder->setGeometry(0, 0, 340, 800);
  holder->show();
  benchmark::DoNotOptimize(window.grab());
  delete holder;
}

// Where the New section's Show more button stands in the column's sections.
int new_button_y(const ImportColumn& column) {
  for (int i = 0; i < column.sections->count(); ++i)
    if (auto* more = qobject_cast<QPushButton*>(column.sections->itemAt(i)->widget())) return more->y();
  return 0;
}

void BM_ColumnSections(benchmark::State& state) {
  FeedLibrary& lib = feed_library();
  imports_testing::TestImportsPage page(*lib.controller);
  const corebridge::Json feed = *lib.controller->feed(lib.id);
  const corebridge::Json data = big_page();
  corebridge::Json one_due = data;
  one_due["new"][3]["due"] = "2030-04-10T17:00:00+00:00";
  QWidget window;
  window.resize(1280, 800);
  window.show();
  for (auto _ : state) {
    auto column = std::make_unique<ImportColumn>(page, feed, &window);
    column->setGeometry(0, 0, 340, 800);
    // The page hands over the page data it read: copies are made outside the timings.
    corebridge::Json first = data, same = data, changed = one_due;
    goal_table::timed("first paint", [&] {
      column->set_data(feed, std::move(first), {});
      column->show();
      benchmark::DoNotOptimize(window.grab());
    });
    goal_table::timed("first paint floor", [&] { paint_floor_rows(80, 1, window); });
    goal_table::timed("bare ==", [&] { benchmark::DoNotOptimize(same == column->data); });
    goal_table::timed("unchanged", [&] { column->set_data(feed, std::move(same), {}); });
    goal_table::timed("one due", [&] {
      column->set_data(feed, std::move(changed), {});
      benchmark::DoNotOptimize(window.grab());
    });
    goal_table::timed("show more", [&] {
      column->show_more(Section::New);
      benchmark::DoNotOptimize(window.grab());
    });
    goal_table::timed("show more floor", [&] { paint_floor_rows(40, 1, window); });
    // Pages shown until 200 New rows stand, every one built as the idle fill builds them, the New
    // button scrolled to the middle of the view and the events of all that handled, as they are
    // by the time a person presses it.
    while (column->_limits[0] < 200) column->show_more(Section::New);
    column->_finish_rows();
    QCoreApplication::processEvents();
    column->scroll->verticalScrollBar()->setValue(new_button_y(*column) - column->scroll->viewport()->height() / 2);
    benchmark::DoNotOptimize(window.grab());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The press and what it holds the UI thread for before the next frame: the layout settled.
    goal_table::timed("show more after 200", [&] {
      column->show_more(Section::New);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      benchmark::DoNotOptimize(window.grab());
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(BM_ColumnSections)->Iterations(8)->Unit(benchmark::kMillisecond);

// The Imports page over imports of the same course, each of `items` assignments, in a library
// of its own.
struct PageLibrary {
  std::filesystem::path dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<imports::ImportsController> controller;
  std::unique_ptr<ImportsView> page;
  std::vector<std::string> ids;

  explicit PageLibrary(int imports, int items) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("orvane-bench-page-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const store::DatabasePathFn previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    store::set_database_path(previous);
    controller = std::make_unique<imports::ImportsController>(*store, imports::ControllerOptions{.max_imports = 3});
    const std::string ics = bench_course_feed(items);
    const char* const hosts[] = {"a.example", "b.example", "c.example"};
    for (const char* host : std::span(hosts, static_cast<std::size_t>(imports))) {
      const corebridge::Json answer = store->_quiet(
          "feeds.add", corebridge::Json{{"url", std::string("https://") + host + "/feeds/bench.ics"},
                                        {"max_feeds", 3}, {"now", imports::_now()}, {"ics", ics}});
      ids.push_back(answer["feed"]["id"].get<std::string>());
    }
    page = std::make_unique<ImportsView>(*controller);
    page->resize(1400, 900);
    page->show();
    page->_render_now();
  }
  ~PageLibrary() {
    page.reset();
    controller.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

// Every import's items as the page reads them, through the C interface, text out.
void bare_items(PageLibrary& lib) {
  for (const std::string& id : lib.ids) {
    corebridge::Json args{{"id", id}, {"now", imports::_now()}};
    args.update(lib.controller->_tz());
    benchmark::DoNotOptimize(lib.store->_core().call_text("feeds.items", args));
  }
}

void BM_ImportsPageRender(benchmark::State& state) {
  PageLibrary lib(3, 500);
  for (auto _ : state) {
    goal_table::timed("page render", [&] { lib.page->_render_now(); });
    goal_table::timed("three feeds.items", [&] { bare_items(lib); });
    // One run whose action fires ten change signals: still one draw.
    goal_table::timed("run, ten signals", [&] {
      lib.page->run([&] {
        for (int i = 0; i < 10; ++i) {
          emit lib.store->changed();
          lib.page->render();
        }
      });
    });
  }
}
BENCHMARK(BM_ImportsPageRender)->Iterations(15)->Unit(benchmark::kMillisecond);

// The same draw over one import of 5,000 assignments.
void BM_ImportsPageRenderLarge(benchmark::State& state) {
  PageLibrary lib(1, 5000);
  for (auto _ : state) {
    goal_table::timed("page render, 5,000", [&] { lib.page->_render_now(); });
    goal_table::timed("feeds.items, 5,000", [&] { bare_items(lib); });
  }
}
BENCHMARK(BM_ImportsPageRenderLarge)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ItemDecision(benchmark::State& state) {
  FeedLibrary& lib = feed_library();
  // Each timed call ignores an item that is not ignored; the two are taken back untimed.
  const corebridge::Json ours{{"id", lib.id}, {"key", lib.key}};
  const corebridge::Json anchor{{"id", lib.id}, {"key", lib.other_key}};
  for (auto _ : state) {
    goal_table::timed("ignore", [&] { lib.controller->ignore(lib.id, lib.key); });
    goal_table::timed("feeds.ignore", [&] { benchmark::DoNotOptimize(lib.store->_core().call_text("feeds.ignore", anchor)); });
    lib.store->_core().call_text("feeds.unignore", ours);
    lib.store->_core().call_text("feeds.unignore", anchor);
  }
}
BENCHMARK(BM_ItemDecision)->Iterations(100)->Unit(benchmark::kMillisecond);


// A Verify dates run over three courses: 301 to move, 200 moved, 100 gone and 49 not checked.
imports::VerifyReport large_report() {
  static const char* const courses[] = {"HIST 101", "CHEM 210", "Writing Seminar"};
  imports::VerifyReport report;
  report.checked = 52;
  report.linked = 601;
  const auto title = [](int i) { return "Assignment " + std::to_string(i + 1) + ": reading and response"; };
  for (int i = 0; i < 301; ++i)
    report.to_move.push_back({{"id", "f" + std::to_string(i % 3)}, {"key", "m" + std::to_string(i)},
                              {"task_id", "t" + std::to_string(i)}, {"title", title(i)},
                              {"due", "2030-03-10T17:00:00+00:00"}, {"calendar_due", "2030-03-12T23:59:00+00:00"},
                              {"feed_name", courses[i % 3]}});
  for (int i = 0; i < 200; ++i)
    report.moved.push_back({{"task_id", "u" + std::to_string(i)}, {"title", title(i)},
                            {"from", "2030-03-10T17:00:00+00:00"}, {"to", "2030-03-11T17:00:00+00:00"},
                            {"key", "n" + std::to_string(i)}, {"feed_name", courses[i % 3]}});
  for (int i = 0; i < 100; ++i) report.missing.push_back({{"title", title(i)}, {"feed_name", courses[i % 3]}});
  for (int i = 0; i < 49; ++i)
    report.failed.push_back({{"feed_name", "Club calendar " + std::to_string(i + 1)},
                             {"error", "Couldn't download calendar.example"}});
  return report;
}

constexpr int SHEET_WIDTH = 600;

// The sheet laid out at 600 px, its scrolled body at its full height: its rows, in order.
QList<dialogs::VerifyRow*> lay_out(dialogs::VerifyDatesDialog& sheet) {
  sheet.resize(SHEET_WIDTH, 700);
  sheet.show();
  sheet.layout()->activate();
  QWidget* body = sheet.scroll->widget();
  const int width = sheet.scroll->viewport()->width();
  body->resize(width, body->heightForWidth(width));
  body->layout()->activate();
  QList<dialogs::VerifyRow*> rows = body->findChildren<dialogs::VerifyRow*>();
  if (rows.size() != 649) throw std::runtime_error("the sheet does not hold 649 rows");
  return rows;
}

// The sheet built, laid out and every row painted once, into `image`; each step's time is kept
// as a part of the whole.
void paint_sheet(const imports::VerifyReport& report, QImage& image) {
  std::unique_ptr<dialogs::VerifyDatesDialog> sheet;
  goal_table::timed("review: built", [&] { sheet = std::make_unique<dialogs::VerifyDatesDialog>(nullptr, report); });
  QList<dialogs::VerifyRow*> rows;
  goal_table::timed("review: laid out", [&] { rows = lay_out(*sheet); });
  goal_table::timed("review: painted", [&] {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (dialogs::VerifyRow* row : rows) row->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  });
  goal_table::timed("review: closed", [&] { sheet.reset(); });
}

// A bare painted text for every text the rows paint, at the rows' text width, painted alike.
void paint_sheet_floor(const std::vector<QString>& texts, int width, QImage& image) {
  std::vector<std::unique_ptr<bench_floor::TextFloor>> floors;
  floors.reserve(texts.size());
  for (const QString& text : texts) floors.push_back(std::make_unique<bench_floor::TextFloor>(text, QSize(width, 18)));
  image.fill(Qt::transparent);
  QPainter painter(&image);
  for (const auto& floor : floors) floor->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.end();
  benchmark::DoNotOptimize(image.constBits());
}

void BM_VerifySheet(benchmark::State& state) {
  const imports::VerifyReport report = large_report();
  // The texts the rows paint, as they paint them, and the rows' width.
  std::vector<QString> texts;
  int width = 0;
  {
    dialogs::VerifyDatesDialog sheet(nullptr, report);
    for (const dialogs::VerifyRow* row : lay_out(sheet)) {
      width = row->width();
      texts.push_back(row->title_item().text().text());
      for (const PaintedTextItem* line : row->line_items()) texts.push_back(line->text().text());
    }
  }
  QImage image(SHEET_WIDTH, 120, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    goal_table::timed("review sheet", [&] { paint_sheet(report, image); });
    goal_table::timed("review floor", [&] { paint_sheet_floor(texts, width, image); });
  }
  state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_VerifySheet)->Iterations(10)->Unit(benchmark::kMillisecond);


// ---- a Sync of the goals' feed from the loopback TLS server -----------------------------------

std::size_t keep(char* data, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

std::string curl_alone(const std::string& url) {
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  cloud::http::use_trust(curl);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
  return body;
}

// sync() to changed, beside libcurl fetching the same text and the bare "feeds.sync" of it as
// "ics" through the C interface; each run serves the feed with one byte changed, so no cache
// of a parse answers.
void BM_SyncFromServer(benchmark::State& state) {
  FeedLibrary& lib = feed_library();
  auto server = test_backend::Gateway::alone();
  server->keep_log(false);
  cloud::http::trust_extra(test_backend::Gateway::authority_pem());
  std::string text = feed_for_today();
  const std::size_t changing = text.find("Reading for this week");
  const std::string url = server->tls_url() + "/sync.ics";
  const auto serve = [&](long n) {
    text[changing] = static_cast<char>('A' + n % 26);
    server->answer("/sync.ics", {.headers = {{"Content-Type", "text/calendar"}}, .body = text});
  };
  serve(0);
  corebridge::Json add{{"url", url}, {"max_feeds", 5}, {"now", imports::_now()}, {"ics", text}};
  add.update(lib.controller->_tz());
  std::string id;
  goal_table::timed("first feeds.add", [&] { id = lib.store->_call("feeds.add", add)["feed"]["id"].get<std::string>(); });
  corebridge::Json parse{{"now", imports::_now()}, {"ics", text}};
  parse.update(lib.controller->_tz());
  goal_table::timed("feeds.parse", [&] { benchmark::DoNotOptimize(corebridge::call_pure("feeds.parse", parse)); });
  long n = 1;
  for (auto _ : state) {
    serve(n++);
    goal_table::timed("sync", [&] {
      QEventLoop loop;
      QObject::connect(lib.controller.get(), &imports::ImportsController::changed, &loop, &QEventLoop::quit);
      if (!lib.controller->sync(id)) throw std::runtime_error("the sync did not start");
      loop.exec();
    });
    serve(n++);
    std::string body;
    goal_table::timed("libcurl", [&] { body = curl_alone(url); });
    corebridge::Json args{{"id", id}, {"now", imports::_now()}, {"ics", body}};
    args.update(lib.controller->_tz());
    goal_table::timed("bare feeds.sync", [&] { benchmark::DoNotOptimize(lib.store->_core().call_text("feeds.sync", args)); });
    // A part: the same sync with the body as the controller sends it, base64 text.
    serve(n++);
    feed_fetch::FetchResult fetched{curl_alone(url), std::nullopt, std::nullopt};
    corebridge::Json encoded{{"id", id}};
    goal_table::timed("base64", [&] { encoded.update(lib.controller->_feed_args(fetched)); });
    goal_table::timed("feeds.sync as ics_base64", [&] { benchmark::DoNotOptimize(lib.store->_core().call_text("feeds.sync", encoded)); });
    goal_table::timed("Store._call feeds.sync", [&] { benchmark::DoNotOptimize(lib.store->_call("feeds.sync", encoded)); });
  }
  lib.store->_call("feeds.remove", corebridge::Json{{"id", id}});
}
BENCHMARK(BM_SyncFromServer)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string us(double batch_ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f us", batch_ms * 1000.0 / BATCH);
  return buf;
}

void goal(const std::string& label, const std::string& name, const std::string& anchor_label,
          const std::string& anchor, const std::string& goal_text) {
  const double figure = goal_table::median_ms(name), floor = goal_table::median_ms(anchor);
  goal_table::row(label, us(figure), anchor_label + " " + us(floor), goal_table::times(floor > 0 ? figure / floor : 0),
                  goal_text);
}

void print_goals() {
  goal_table::header("Imports page texts, per call");
  goal("breakable, 1,000 chars with a 300-char address", "breakable", "toUcs4 + fromUcs4", "ucs4 round trip",
       "<= 3x, <= 50 us");
  goal("_due_text of one item", "_due_text", "one timefmt::format_due", "format_due", "<= 1.5x");
  goal_table::header("Link sheet, existing-task page over 10,000 tasks and 3 suggestions");
  goal_table::goal("first fill", "first fill", "keys made, sorted, 60 rows", "keys, sort, rows", "<= 1.5x, <= 50 ms");
  goal_table::goal("keystroke", "keystroke", "field text, search pass, 60 rows", "search, rows", "<= 1.5x, <= 5 ms");
  goal_table::header("Imports controller, per call");
  goal_table::goal("view() of the goals' feed import", "view", "feeds.items (text)", "feeds.items", "<= 1.4x");
  goal_table::goal("ignore(): held check and feeds.ignore", "ignore", "feeds.ignore (text)", "feeds.ignore", "<= 1.5x");
  goal_table::header("Import column header, per refresh");
  goal("tick: refresh_header(false)", "tick", "the same calls on bare widgets", "bare tick", "<= 2x, <= 0.5 ms");
  goal("restyle with nothing changed", "restyle", "the tick", "tick", "<= 1.5x");
  goal("every sheet set again (literal form)", "literal restyle", "the tick", "tick", "");
  goal_table::header("Item rows, built, laid out at 300 px and painted");
  goal_table::goal("New row", "new row", "2 texts + 2 buttons", "new floor", "<= 2x");
  goal_table::goal("New row as styled labels", "new labels", "2 texts + 2 buttons", "new floor", "");
  goal_table::goal("Linked row, four notes", "linked row", "6 texts + 4 buttons", "linked floor", "<= 2x");
  goal_table::goal("Linked row as styled labels", "linked labels", "6 texts + 4 buttons", "linked floor", "");
  goal_table::goal("80 New rows in a column", "80 rows", "160 texts + 160 buttons", "80 rows floor",
                   "trial 1.5-1.9x");
  goal_table::goal("80 rows as styled labels", "80 labelled rows", "160 texts + 160 buttons", "80 rows floor",
                   "trial 4.8-7.7x");
  goal_table::header("One import of 5,000 items: its column");
  goal_table::goal("first paint (80 rows)", "first paint", "80 bare rows", "first paint floor", "<= 2x");
  goal_table::goal("unchanged set_data", "unchanged", "bare == of the page data", "bare ==", "<= 1.5x");
  goal_table::goal("one due changed (79 rows reused)", "one due", "80 bare rows", "first paint floor", "");
  goal_table::goal("Show more (40 rows)", "show more", "40 bare rows", "show more floor", "<= 2x");
  goal_table::goal("Show more after 200 rows (40 more)", "show more after 200", "40 bare rows", "show more floor",
                   "<= 50 ms");
  goal_table::header("Imports page, three imports of 500 items");
  goal_table::goal("draw of an unchanged page", "page render", "three feeds.items (text)", "three feeds.items",
                   "<= 1.6x");
  goal_table::goal("run firing ten change signals", "run, ten signals", "one draw", "page render", "<= 1.1x");
  goal_table::goal("draw of one unchanged import of 5,000 items", "page render, 5,000", "its feeds.items (text)",
                   "feeds.items, 5,000", "");
  goal_table::header("Verify dates review, 650 entries built, laid out at 600 px and painted");
  goal_table::goal("the sheet (649 rows)", "review sheet", "as many bare painted texts", "review floor",
                   "<= 2x, < 300 ms");
  for (const char* part : {"review: built", "review: laid out", "review: painted", "review: closed"})
    goal_table::goal(part, part, "", "", "");
  goal_table::header("Sync of the goals' feed from the loopback TLS server");
  const double sync = goal_table::median_ms("sync");
  const double floor = goal_table::median_ms("libcurl") + goal_table::median_ms("bare feeds.sync");
  goal_table::row("sync() to changed", goal_table::ms(sync), "libcurl + feeds.sync (ics) " + goal_table::ms(floor),
                  goal_table::times(floor > 0 ? sync / floor : 0), "<= 1.4x");
  for (const char* part : {"libcurl", "bare feeds.sync", "base64", "feeds.sync as ics_base64", "Store._call feeds.sync",
                           "feeds.parse", "first feeds.add"}) {
    goal_table::row(part, goal_table::ms(goal_table::median_ms(part)), "", "", "");
  }
  feed_library_slot().reset();
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run_with_widgets(argc, argv, print_goals); }
