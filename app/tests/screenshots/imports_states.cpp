// The Imports page's pieces, in each look and theme: the add-calendar column for a first and a
// further calendar, the add-calendar button's four looks four times as large and at its own size
// in a column's header, the rows' small link buttons, and feed text wrapped in a 300 px label.
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <filesystem>

#include "dialogs/imports/add_calendar_dialog.h"
#include "dialogs/confirm_dialog.h"
#include "dialogs/imports/link_dialog.h"
#include "dialogs/imports/rename_dialog.h"
#include "dialogs/imports/verify_dates_dialog.h"
#include "imports/imports_controller.h"
#include "tests/support/imports_test_page.h"
#include "tests/support/tab_focus.h"
#include "views/tasks/card_drag.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "views/imports/imports_view.h"
#include "widgets/press_cooldown.h"
#include "look/glass_card.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/imports/add_calendar_column.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/plain.h"
#include "windows/main_window.h"

namespace shots {

namespace {

// Builds the widget scenes for the Imports page and its sheets, then registers them by name with a
// lambda that makes the scene on demand. Scenes that need data get a controller over a fresh
// library file and are fed hand-made JSON feeds and items, or calendars from a stubbed download.
// The objects behind a scene hang on its widget, so the builders can drop their local helpers on
// return. Some scenes finish their work in timers after the build, and two entries carry a check
// that reads what the build left in a shared pointer, so build, settling and check must run in
// that order.
QString look_name(bool tahoe) { return tahoe ? QStringLiteral("glass") : QStringLiteral("minimal"); }

QLabel* picture(const QPixmap& pixmap) {
  auto* label = new QLabel;
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setPixmap(pixmap);
  return label;
}

// One look of the button over the window's background, four times as large.
QLabel* enlarged_face(bool hovered, bool down) {
  QImage image(AddCalendarButton::SIZE, AddCalendarButton::SIZE, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so the opaque background goes in before the face is
  // painted over it.
  image.fill(QColor(theme::current_tokens().bg));
  QPainter p(&image);
  AddCalendarButton::paint_face(p, hovered, down, theme::current_tokens());
  // The painter must be done with the image before the image is read and scaled below. The fast
  // transformation takes the nearest pixel, so one painted pixel becomes a crisp 4 x 4 block
  // instead of a blur.
  p.end();
  return picture(QPixmap::fromImage(image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// A stand-in header row of an import column: a name and the button at its own size.
GlassCard* header_card() {
  GlassCardOptions o;
  o.margins = QMargins(16, 12, 12, 12);
  auto* card = new GlassCard(nullptr, o);
  auto* row = new QHBoxLayout;
  // The name carries an ampersand and a tag, so the picture tells whether the header shows text as
  // typed or reads it as a mnemonic or markup.
  row->addWidget(plain::label(QStringLiteral("Canvas · R&D <b>x</b>"), {.size = 15, .weight = 700}));
  row->addStretch();
  row->addWidget(new AddCalendarButton);
  card->body()->addLayout(row);
  auto* links = new QHBoxLayout;
  links->setSpacing(4);
  // The first text holds an ellipsis character outside ASCII, which is why the strings go through
  // fromUtf8 rather than a Latin-1 conversion.
  for (const char* text : {"Link…", "Ignore", "Unlink", "Show 40 more"})
    links->addWidget(imports_view::_link_button(QString::fromUtf8(text)));
  links->addStretch();
  card->body()->addLayout(links);
  card->setFixedWidth(380);
  return card;
}

QWidget* pieces(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  row->setSpacing(16);
  // The flag goes straight to the column: true gives the one for a first calendar, false the one
  // for a further calendar. Their callback is empty, so pressing them does nothing here.
  for (const bool first : {true, false}) {
    auto* column = new AddCalendarColumn([] {}, first);
    column->setFixedSize(320, 440);
    row->addWidget(column, 0, Qt::AlignTop);
  }
  auto* side = new QVBoxLayout;
  side->setSpacing(10);
  side->addWidget(caption(QStringLiteral("Add-calendar button: rest, hovered, hovered and down, down (4x)")));
  auto* faces = new QHBoxLayout;
  faces->setSpacing(12);
  // The order must match the caption above: rest, hovered, hovered and down, down. The first pair
  // names its type and the braced ones after it take theirs from it.
  for (const auto& [hovered, down] : {std::pair{false, false}, {true, false}, {true, true}, {false, true}})
    faces->addWidget(enlarged_face(hovered, down));
  faces->addStretch();
  side->addLayout(faces);
  side->addWidget(caption(QStringLiteral("At its own size in a column's header, with the rows' link buttons")));
  side->addWidget(header_card());
  side->addStretch();
  row->addLayout(side);
  row->addStretch();
  w->resize(1260, 480);
  return w;
}

// Outlines its child's box, so a picture shows the label keeps inside 300 px.
class Bounds : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(QColor(theme::current_tokens().accent), 1, Qt::DashLine));
    // A 1 px pen is centred on its path, so the half-pixel inset puts the line fully on the
    // outermost pixels. In a box 302 px wide the vertical sides run at 0.5 and 301.5 and cover
    // pixel columns 0 and 301.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
};

QWidget* wrapped(bool tahoe) {
  const theme::ThemeTokens& t = theme::current_tokens();
  auto* w = new LookBackdrop(tahoe);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(8);
  // The three samples strain wrapping in different ways: one run with nowhere to break, a long run
  // inside a normal sentence, and joined emoji that must not be split, next to markup.
  const struct {
    const char* caption;
    QString text;
    plain::LabelStyle style;
  } shown[] = {
      {"A pasted address: one run without spaces",
       QStringLiteral("https://school.instructure.com/feeds/calendars/user_0123456789abcdefghijklmnopqrstuvwxyz.ics"),
       {.size = 12, .color = t.text_muted, .wrap = true}},
      {"A sentence with an address inside",
       QStringLiteral("Couldn't download school.instructure.com: see "
                      "https://status.instructure.com/incidents/9f8e7d6c5b4a39281706f5e4d3c2b1a0 for details."),
       {.size = 12, .color = t.danger, .wrap = true}},
      {"A title with emoji sequences in a long run, and markup shown as typed",
       QString::fromUtf8("Group\u2011project👨‍👩‍👧✋🏽🏴󠁧󠁢󠁥󠁮󠁧󠁿reviewdeadlineAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA <b>x</b><img src=x> R&D"),
       {.size = 14, .weight = 600, .wrap = true}},
  };
  for (const auto& s : shown) {
    column->addWidget(caption(QString::fromUtf8(s.caption)));
    // The outline stands 1 px outside the 300 px label.
    auto* box = new Bounds;
    box->setFixedWidth(302);
    auto* inside = new QVBoxLayout(box);
    // The margin of 1 px on both sides leaves 302 - 2 = 300 px for the label and keeps it off the
    // dashed outline.
    inside->setContentsMargins(1, 1, 1, 1);
    // The text passes through breakable before the label is made, and the finished label through
    // _shrinkable, so the picture covers both steps together.
    inside->addWidget(imports_view::_shrinkable(plain::label(imports_view::breakable(s.text), s.style)));
    column->addWidget(box);
  }
  column->addStretch();
  w->resize(480, 360);
  return w;
}

// A course item of a school calendar, due in two days at 23:59, and tasks the person has.
corebridge::Json course_item() {
  timefmt::AwareDateTime due = timefmt::now_local();
  // Flooring drops the time of day before the new one is added: on 10 March at 15:20 this gives 12
  // March at 23:59. Only the wall time changes, so the rest of the value stays as now_local gave
  // it.
  due.wall = date::floor<date::days>(due.wall) + date::days(2) + std::chrono::hours(23) + std::chrono::minutes(59);
  return {{"summary", "Essay 2: the causes of the Great War [HIST 101]"},
          {"title", "Essay 2: the causes of the Great War"},
          {"course", "HIST 101"},
          {"due", timefmt::to_iso(due)}};
}

dialogs::LinkOptions link_options() {
  // The default list g2 is one of the two lists that link_sheet hands to the dialog, so the preset
  // has an entry to match.
  dialogs::LinkOptions options{.default_genre_id = "g2", .default_minutes = 45};
  models::Task suggested;
  suggested.id = "s1";
  suggested.title = "Essay 2 draft <b>x</b>";
  suggested.due_at = timefmt::now_local();
  options.suggestions = {{suggested, 0.8}};
  // The tasks are given as a function that builds them when called. It returns 70 of them, ids t0
  // to t69 with titles Reading 1 to Reading 70, enough to make a long list.
  options.tasks = [] {
    std::vector<models::Task> tasks;
    for (int i = 0; i < 70; ++i) {
      models::Task t;
      t.id = "t" + std::to_string(i);
      t.title = "Reading " + std::to_string(i + 1);
      tasks.push_back(t);
    }
    return tasks;
  };
  return options;
}

// The link sheet's first page after Add with no name, or its list of the person's tasks, with
// `keyed` the keyboard on that list by Tab.
QWidget* link_sheet(bool tahoe, bool existing, bool keyed = false) {
  return float_scene(tahoe, {820, 700}, [existing, keyed](QWidget* scene) -> QWidget* {
    auto* d = new dialogs::LinkDialog(scene, course_item(),
                                      {list("g1", "Inbox", "#4A9FFF"), list("g2", "R&D", "#F06292")}, link_options());
    // One branch opens the list of present tasks. The other empties the title and then runs the
    // Add step, so the sheet is pictured with its answer to a missing name.
    if (existing) {
      d->_show_existing();
    } else {
      d->title_edit->clear();
      d->_add();
    }
    d->show();
    if (keyed) {
      // Qt gives keyboard focus to widgets of the active window, so the dialog is shown and made
      // active before Tab is simulated. The events are then processed so that the focus change has
      // taken effect when the scene is returned.
      QApplication::setActiveWindow(d);
      app_testing::focus_by_tab(d->results);
      QCoreApplication::processEvents();
    }
    return d;
  });
}

// A controller over a library file of its own that can say a download of an import runs
// without one running.
class ShotController : public imports::ImportsController {
 public:
  using imports::ImportsController::ImportsController;
  // The base class's destructor runs after this body. Emptying the set first means it meets no id
  // marked busy by hand, for which no download would ever finish.
  ~ShotController() override { _busy.clear(); }
  void mark_busy(const std::string& feed_id) { _busy.insert(feed_id); }
};

// Makes a store over a new file, imports-1.db, imports-2.db and so on, so scenes do not share
// data. The folder is static: it outlasts the stores' builders and is removed when the program
// ends.
store::Store* shot_library(QObject* owner) {
  static QTemporaryDir folder;
  static int n = 0;
  const std::string path = QDir(folder.path()).filePath(QStringLiteral("imports-%1.db").arg(++n)).toStdString();
  // The path function is global to the program. It is swapped just around the constructor and put
  // back at once, so stores made later elsewhere do not open this file. The lambda holds its own
  // copy of the path.
  const store::DatabasePathFn previous = store::set_database_path([path] { return std::filesystem::path(path); });
  auto* library = new store::Store(owner);
  store::set_database_path(previous);
  return library;
}

// The plain case of a feed: not held, synced 40 minutes ago, no error, aimed at list g2. Scenes
// take this object and overwrite single fields to reach the other states, so a field added here
// reaches them too.
corebridge::Json shot_feed(const std::string& id, const std::string& name) {
  timefmt::AwareDateTime synced = timefmt::now_local();
  synced.wall -= std::chrono::minutes(40);
  return {{"held", false},
          {"held_reason", nullptr},
          {"id", id},
          {"name", name},
          {"url", "https://school.instructure.com/feeds/calendars/user_SECRET.ics"},
          {"host", "school.instructure.com"},
          {"source", "school.instructure.com"},
          {"target_genre_id", "g2"},
          {"include_events", false},
          {"fetch", {{"fetched_at", timefmt::to_iso(synced)}, {"error", nullptr}}}};
}

// The page, the controller and the library of a scene, living with it.
struct ColumnScene {
  // Builders keep this struct as a local. It holds bare pointers and deletes nothing, because the
  // scene widget owns what they point to.
  explicit ColumnScene(QWidget* scene)
      : controller(new ShotController(*shot_library(scene), {.parent = scene})),
        page(new imports_testing::TestImportsPage(*controller, scene)) {
    // A child that was not hidden explicitly would appear together with the scene, on top of the
    // columns being pictured.
    page->hide();
  }
  ImportColumn* column(const corebridge::Json& feed) {
    auto* c = new ImportColumn(*page, feed);
    // The page data is an empty object, so the column comes out with its header and no items. The
    // size set below is a default that callers may replace.
    c->set_data(feed, corebridge::Json::object(),
                {list("g1", "Inbox", "#4A9FFF"), list("g2", "History & essays", "#F06292")});
    c->setFixedSize(320, 300);
    return c;
  }
  // Members are initialised in the order they are declared, and the page is built from
  // *controller, so the controller must stay first.
  ShotController* controller;
  imports_testing::TestImportsPage* page;
};

QWidget* column_header_states(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  ColumnScene scene(w);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(6);
  struct Shown {
    const char* caption;
    corebridge::Json feed;
  };
  // The empty name is part of this case: the header then has to fall back on the host.
  corebridge::Json failed = shot_feed("f2", "");
  failed["fetch"]["error"] = "Couldn't download school.instructure.com (HTTP 503)";
  corebridge::Json no_address = shot_feed("f3", "Biology <b>lab</b>");
  no_address["url"] = "";
  corebridge::Json cooling = shot_feed("f4", "Chemistry");
  // The cooldown is looked up by a key made from the feed's id, so this id must be the same f4 as
  // in the feed above. It is pressed before the loop below makes the column.
  press_cooldown::_press(imports_view::sync_cooldown_key(QStringLiteral("f4")));
  corebridge::Json busy = shot_feed("f5", "Physics");
  busy["fetch"]["error"] = "Couldn't download school.instructure.com";
  // Marks the id as busy without a download, again before the column is made. The stored error
  // stays in the feed, so the picture tells which of the two the header shows.
  scene.controller->mark_busy("f5");
  corebridge::Json held = shot_feed("f6", "Art history");
  held["held"] = true;
  held["held_reason"] = "This account allows 2 calendars, so this one is paused. Remove a calendar to use it.";
  const Shown shown[] = {
      {"Ready", shot_feed("f1", "HIST 101 · Fall term with a name too long for its column")},
      {"Failed (no name: the host)", failed},
      {"No address", no_address},
      {"Cooling down", cooling},
      {"Busy, a failure stored", busy},
      {"Held, its menu open", held},
  };
  int at = 0;
  ImportColumn* held_column = nullptr;
  for (const Shown& s : shown) {
    // Captions and columns take alternate grid rows, three to a line. For the fifth entry, at = 4,
    // the caption goes to row (4 / 3) * 2 = 2 and column 4 % 3 = 1, and its import column to row 3
    // beneath it.
    const int row = (at / 3) * 2;
    const int col = at % 3;
    grid->addWidget(caption(QString::fromUtf8(s.caption)), row, col);
    ImportColumn* c = scene.column(s.feed);
    grid->addWidget(c, row + 1, col, Qt::AlignTop);
    // The list must hold a held feed, because held_column is used without a null test after the
    // loop.
    if (s.feed["held"].get<bool>()) held_column = c;
    ++at;
  }
  // The held column's menu, pictured beside it while it runs.
  QPixmap menu_shot;
  // Stands in for the code that normally runs a menu and waits for a choice. It takes a picture
  // instead and returns null, as a menu closed without a choice does, so no action is carried out.
  const card_drag::MenuRunner previous = card_drag::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    menu.adjustSize();
    // Popping up lays the menu out as a real window, and the far negative position keeps it off
    // the screen. The first action is made active so that the highlight is in the picture;
    // value(0) gives null instead of failing if the menu has no actions.
    menu.popup(QPoint(-2000, -2000));
    menu.setActiveAction(menu.actions().value(0));
    menu_shot = menu.grab();
    menu.hide();
    return nullptr;
  });
  held_column->_open_menu();
  // The runner refers to menu_shot, a local of this function, so it has to be taken out before the
  // function returns.
  card_drag::set_menu_runner(previous);
  // Columns 0 to 2 belong to the six headers, so the menu's picture takes the free column 3 beside
  // them.
  grid->addWidget(caption(QStringLiteral("The held column's menu")), 0, 3);
  grid->addWidget(picture(menu_shot), 1, 3, Qt::AlignTop);
  w->resize(1300, 720);
  return w;
}

QWidget* column_ready(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  ColumnScene scene(w);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  corebridge::Json feed = shot_feed("r1", "HIST 101 · Fall");
  ImportColumn* c = scene.column(feed);
  c->setFixedSize(340, 320);
  row->addWidget(c);
  // The size follows from the column and the margins: 340 + 2 * 24 = 388 wide and 320 + 2 * 20 =
  // 360 high. Change them together.
  w->resize(388, 360);
  return w;
}

// Every kind of row in a 300 px column: New, Linked with four notes, done, elsewhere, Ignored,
// a title with markup, one long run, and an untitled item.
QWidget* row_gallery(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  ColumnScene scene(w);
  ImportColumn* column = scene.column(shot_feed("g1", "HIST 101"));
  column->setFixedSize(300, 1000);
  timefmt::AwareDateTime soon = timefmt::now_local();
  soon.wall = date::floor<date::days>(soon.wall) + date::days(2) + std::chrono::hours(23) + std::chrono::minutes(59);
  const std::string due = timefmt::to_iso(soon);
  // The same value is moved on by three days after it was written to due, so the moved date falls
  // three days after the first: due on the 12th, moved to the 15th.
  soon.wall += date::days(3);
  const std::string moved = timefmt::to_iso(soon);
  using corebridge::Json;
  const Json fresh{{"key", "n1"}, {"title", "Essay 2: the causes of the Great War"}, {"course", "HIST 101"},
                   {"kind", "assignment"}, {"due", due}, {"state", "new"}};
  // The last four fields bring one note each: the moved date, the new name, the changed
  // description and the item being gone from the calendar. The task keeps the old title and date
  // to compare with.
  const Json noted{{"key", "l1"}, {"title", "Reading response 4 (revised)"}, {"course", "HIST 101"},
                   {"kind", "assignment"}, {"due", due}, {"state", "linked"},
                   {"task", {{"title", "Reading response 4"}, {"due_at", due}, {"completed", false}}},
                   {"moved_due", moved}, {"renamed", true}, {"description_changed", true}, {"missing", true}};
  const Json done{{"key", "l2"}, {"title", "Quiz 3"}, {"kind", "assignment"}, {"due", due}, {"state", "done"},
                  {"task", {{"title", "Quiz 3"}, {"completed", true}}}};
  // Linked through another calendar, named in linked_by, and its task is completed, so this row
  // shows both facts at once.
  const Json elsewhere{{"key", "e1"}, {"title", "Lab safety"}, {"kind", "event"}, {"course", "CHEM 110"},
                       {"due", due}, {"state", "elsewhere"}, {"task", {{"title", "Lab safety"}, {"completed", true}}},
                       {"linked_by", {{"id", "f9"}, {"name", "Chemistry (old link)"}}}};
  // This item has a summary but no title field, unlike the other rows.
  const Json ignored{{"key", "i1"}, {"summary", "Office hours"}, {"kind", "event"}, {"due", due}, {"state", "ignored"}};
  const Json markup{{"key", "n2"}, {"title", "<b>x</b><img src=x> R&D"}, {"kind", "assignment"}, {"state", "new"}};
  // The parentheses matter: they ask for 60 copies of W, where braces would make a two-character
  // string.
  const Json long_run{{"key", "n3"}, {"title", std::string(60, 'W')}, {"kind", "assignment"}, {"state", "new"}};
  const Json untitled{{"key", "n4"}, {"title", ""}, {"kind", "assignment"}, {"state", "new"}};
  const std::pair<std::string, std::string> canvas{"Canvas", "Canvas"};
  // The rows come from the column's own row methods and go into its layout by hand. That works
  // because the column was given empty page data and has listed nothing itself.
  for (ItemRow* row : {column->_new_row(fresh), column->_linked_row(noted, canvas), column->_linked_row(done, canvas),
                       column->_elsewhere_row(elsewhere), column->_ignored_row(ignored), column->_new_row(markup),
                       column->_new_row(long_run), column->_new_row(untitled)})
    column->sections->addWidget(row);
  column->sections->addStretch(1);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  row->addWidget(column);
  w->resize(348, 1040);
  return w;
}

// `count` items of one state, titled `what` and a number.
corebridge::Json shot_items(const char* what, int count, const char* state) {
  // Keys count from 0 and titles from 1, so index 15 has the title ending in 16. Every third item
  // is an event: indexes 0 and 1 are assignments, 2 is an event. A count of 0 gives an empty
  // array, not null.
  corebridge::Json out = corebridge::Json::array();
  for (int i = 0; i < count; ++i)
    out.push_back({{"key", std::string(what) + std::to_string(i)},
                   {"title", std::string(what) + " " + std::to_string(i + 1)},
                   {"course", "HIST 101"},
                   {"kind", i % 3 == 2 ? "event" : "assignment"},
                   {"due", "2030-03-10T17:00:00+00:00"},
                   {"state", state}});
  return out;
}

// The scrolled columns of the last `column_places`, for its check.
std::array<QPointer<ImportColumn>, 2> scrolled_columns;

// A held column given page data (its area empty, only Remove offered), and a column scrolled
// halfway before and after a draw that changed one of its items.
QWidget* column_places(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  ColumnScene scene(w);
  using corebridge::Json;
  const std::vector<models::Genre> lists{list("g1", "Inbox", "#4A9FFF"), list("g2", "History & essays", "#F06292")};
  const Json data{{"new", shot_items("Reading response", 30, "new")},
                  {"linked", Json::array()},
                  {"elsewhere", Json::array()},
                  {"ignored", Json::array()},
                  {"downloaded", true},
                  {"counts", {{"hidden", 0}}}};
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(6);
  Json held = shot_feed("p1", "Art history");
  held["held"] = true;
  held["held_reason"] = "This account allows 2 calendars, so this one is paused. Remove a calendar to use it.";
  // The held column gets the same 30 new items as its neighbours, so an empty area in the picture
  // comes from the hold and not from a lack of data.
  auto* held_column = new ImportColumn(*scene.page, held);
  held_column->set_data(held, data, lists);
  held_column->setFixedSize(320, 560);
  grid->addWidget(caption(QStringLiteral("Held: nothing listed")), 0, 0);
  grid->addWidget(held_column, 1, 0, Qt::AlignTop);
  for (int i = 0; i < 2; ++i) {
    const Json feed = shot_feed(i == 0 ? "p2" : "p3", "HIST 101 · Fall");
    auto* c = new ImportColumn(*scene.page, feed);
    c->set_data(feed, data, lists);
    c->setFixedSize(320, 560);
    grid->addWidget(caption(i == 0 ? QStringLiteral("Scrolled halfway") : QStringLiteral("The same after a draw")), 0,
                    i + 1);
    grid->addWidget(c, 1, i + 1, Qt::AlignTop);
    // Remembered for places_check. The pointers turn null when a column is destroyed, and the next
    // build of this scene overwrites them, so the check has to follow its own build.
    scrolled_columns[i] = c;
    // Once laid out: halfway down; the second then draws data with one item renamed.
    QTimer::singleShot(20, c, [c, feed, data, lists, redraw = i == 1] {
      QScrollBar* bar = c->scroll->verticalScrollBar();
      // The bar has no range until the column is laid out, which is why this waits for the timer;
      // set during the build, the value would be clamped.
      bar->setValue(bar->maximum() / 2);
      if (!redraw) return;
      // Works on a copy, since the captured data is constant here. The renamed item is the
      // sixteenth of thirty, in the middle of the list, and set_data draws over a column that is
      // already scrolled.
      Json changed = data;
      changed["new"][15]["title"] = "Reading response 16, renamed";
      c->set_data(feed, changed, lists);
    });
  }
  w->resize(1060, 620);
  return w;
}

// Both scrolled columns stand halfway, the redrawn one where the first does.
QString places_check() {
  for (const QPointer<ImportColumn>& c : scrolled_columns) {
    if (!c) return QStringLiteral("a scrolled column is gone");
    const QScrollBar* bar = c->scroll->verticalScrollBar();
    // A maximum of 0 must fail on its own, because 0 is also half of 0 and a column without a
    // range would pass. The halving is the same integer division as in the timer: 301 gives 150 in
    // both. A restore still under way fails too, even at the right value.
    if (bar->maximum() <= 0 || bar->value() != bar->maximum() / 2 || c->_restoring)
      return QStringLiteral("a column is at %1 of %2, not halfway").arg(bar->value()).arg(bar->maximum());
  }
  return {};
}

// A column laid out from page data: New, Linked with a Show more, Linked elsewhere, Ignored
// folded or open, and the note on items not listed.
QWidget* column_sections(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  ColumnScene scene(w);
  using corebridge::Json;
  const auto& items = shot_items;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  row->setSpacing(16);
  // The two columns differ in whether Ignored is open. The 45 linked items are enough to bring the
  // Show more, and the hidden count of 7 is what the note reports.
  for (const bool open : {false, true}) {
    Json data{{"new", items("Reading response", 2, "new")},
              {"linked", items("Essay", 45, "linked")},
              {"elsewhere", items("Quiz", 1, "elsewhere")},
              {"ignored", items("Office hours", 2, "ignored")},
              {"downloaded", true},
              {"counts", {{"hidden", 7}}}};
    const Json feed = shot_feed(open ? "s2" : "s1", open ? "Ignored open" : "Ignored folded");
    auto* c = new ImportColumn(*scene.page, feed);
    // Set before set_data, so the first draw already knows whether to unfold the section.
    c->ignored_open = open;
    c->set_data(feed, data, {list("g1", "Inbox", "#4A9FFF"), list("g2", "History & essays", "#F06292")});
    c->setFixedSize(320, 900);
    if (open) {
      // Scrolled to the foot, where the Ignored rows and the note stand.
      QTimer::singleShot(0, c, [c] { c->scroll->verticalScrollBar()->setValue(c->scroll->verticalScrollBar()->maximum()); });
    }
    row->addWidget(c);
  }
  // Two columns of 320, the gap of 16 and the margins of 2 * 24 make 704; the height is 900 + 2 *
  // 20 = 940.
  w->resize(704, 940);
  return w;
}

// A controller over a library file of its own, living with `owner`; it downloads nothing here.
imports::ImportsController* idle_controller(QObject* owner) {
  return new imports::ImportsController(*shot_library(owner), {.parent = owner});
}

enum class AddState { empty, busy, failed };

QWidget* add_sheet(bool tahoe, bool change, AddState state) {
  return float_scene(tahoe, {760, 560}, [change, state](QWidget* scene) -> QWidget* {
    // Without a feed the dialog is the one for adding; with one it changes the address of that
    // calendar. The three fields here are what the sheet is given, with no full feed behind them.
    std::optional<corebridge::Json> feed;
    if (change) feed = corebridge::Json{{"id", "f1"}, {"name", "History"}, {"host", "school.instructure.com"}};
    auto* d = new dialogs::AddCalendarDialog(scene, *idle_controller(scene), feed);
    // The address goes in before the busy or failed state is set, so those two are pictured over a
    // filled field.
    if (state != AddState::empty) d->url->setText(QStringLiteral("https://school.instructure.com/feeds/calendars/user_8f3a.ics"));
    if (state == AddState::busy) d->_set_busy(true);
    if (state == AddState::failed) d->_show_error(QStringLiteral("This link doesn't lead to a calendar feed"));
    d->show();
    return d;
  });
}

QWidget* rename_sheet(bool tahoe) {
  return float_scene(tahoe, {640, 360}, [](QWidget* scene) -> QWidget* {
    // The name holds a tag to picture how the edit field treats it, and a middle dot written as an
    // escape.
    auto* d = new dialogs::RenameDialog(scene, QStringLiteral("History <b>x</b> \u00B7 Spring term"));
    d->show();
    return d;
  });
}

QWidget* remove_sheet(bool tahoe) {
  return float_scene(tahoe, {640, 400}, [](QWidget* scene) -> QWidget* {
    // The dialog is shown and not answered, and no calendar stands behind it, so nothing is
    // removed.
    auto* d = new dialogs::ConfirmDialog(
        scene, {.title = "Remove calendar",
                .message = "Remove \u201CHistory <b>x</b>\u201D?",
                .detail = "Its tasks stay in your lists. Adding the same calendar again brings its links back.",
                .confirm_label = "Remove"});
    d->show();
    return d;
  });
}

// Every section, with more to move than the sheet shows, the long and the marked-up among them.
imports::VerifyReport full_report() {
  imports::VerifyReport r{.checked = 3, .linked = 312};
  // Index 1 has a title with markup, index 2 a null due date and index 3 an empty calendar name;
  // the remaining entries are plain. These cases stay near the top so that they fall within the
  // visible part of a very long list.
  for (int i = 0; i < 301; ++i)
    r.to_move.push_back({{"id", "f1"}, {"key", "k" + std::to_string(i)}, {"title", i == 1 ? "Essay 2 <b>x</b><img src=x>" : "Reading response " + std::to_string(i + 1)},
                         {"due", i == 2 ? corebridge::Json() : corebridge::Json("2026-11-20T23:59:00+00:00")},
                         {"calendar_due", "2026-11-24T04:59:00Z"},
                         {"feed_name", i == 3 ? "" : "History"}});
  // The second entry has no title, so the sheet has to show a row without one.
  r.moved = {{{"title", "Quiz 4: the causes of the Great War and its long aftermath across Europe"}, {"from", "2026-11-18T17:00:00Z"},
              {"to", "2026-11-19T17:00:00Z"}, {"feed_name", "History"}},
             {{"from", "2027-01-10T17:00:00Z"}, {"to", "2027-01-12T17:00:00Z"}, {"feed_name", "Maths"}}};
  r.missing = {{{"title", "Lab report 3"}, {"feed_name", "Physics"}}};
  r.failed = {{{"feed_name", "Chemistry"}, {"error", "The calendar didn't answer in time. Try again later."}},
              {{"feed_name", "Art"}, {"error", "This calendar needs its address again. Choose Change URL in its options."}}};
  return r;
}

// A small course calendar for the page's pictures, different for each address.
std::string shot_calendar(const std::string& url) {
  const std::string course = url.substr(8, url.find('.') - 8);
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:" + course + "\r\n";
  const char* titles[] = {"Essay draft", "Reading response", "Lab report", "Quiz 3"};
  // The index is the last digit of the day, so the events fall on 10 to 13 March 2030; with ten or
  // more the date would be malformed. The course in the UID keeps the ids of different calendars
  // apart.
  for (int i = 0; i < 4; ++i)
    out += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "@" + course + "\r\nSUMMARY:" + titles[i] + " [" + course +
           "]\r\nDTSTART:2030031" + std::to_string(i) + "T170000Z\r\nEND:VEVENT\r\n";
  return out + "END:VCALENDAR\r\n";
}

// The page over a library holding `count` imports of a limit of `limit`, drawn.
QWidget* imports_page(bool tahoe, int count, int limit) {
  auto* w = new LookBackdrop(tahoe);
  auto* library = shot_library(w);
  // The fetch function answers at once with a made-up calendar, so adding goes its usual way
  // without the network. The limit of 5 leaves room for the three addresses below.
  auto* controller = new imports::ImportsController(
      *library, {.fetch = [](const std::string& url, const std::optional<std::string>&, const std::optional<std::string>&) {
                   return feed_fetch::FetchResult{shot_calendar(url), std::nullopt, std::nullopt};
                 },
                 .max_imports = 5,
                 .parent = w});
  const char* urls[] = {"https://history.example/cal.ics", "https://biology.example/cal.ics",
                        "https://physics.example/cal.ics"};
  // The count must not go above 3, the number of addresses. Adding goes on in the event loop, so
  // the inner loop runs it until one import is stored before the next begins.
  for (int i = 0; i < count; ++i) {
    controller->add(urls[i]);
    while (controller->adding() || controller->applying) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Lowered only after the imports are in. That is how three calendars come to stand under a limit
  // of two, which adding under that limit could not show.
  controller->set_max_imports(limit);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(24, 20, 24, 20);
  auto* page = new ImportsView(*controller);
  layout->addWidget(page);
  w->resize(count > 2 ? 1100 : 900, 640);
  page->render();
  return w;
}

// The window on its Imports page over `count` calendars of a limit of two (the rest held), at
// `width` px: the least width, the first width on a 1280 x 800 screen, and a wide one.
QWidget* imports_window(int count, int width) {
  // The callback fills the library for the window. The cast is unchecked and relies on
  // window_over_library returning a MainWindow.
  auto* w = static_cast<main_window::MainWindow*>(window_over_library([count](store::Store& library) {
    // A controller just for filling, destroyed when the callback returns. Its limit equals the
    // count, so the imports are not turned away; the limit of two belongs to the window shown
    // afterwards.
    imports::ImportsController adding(
        library, {.fetch =
                      [](const std::string& url, const std::optional<std::string>&, const std::optional<std::string>&) {
                        return feed_fetch::FetchResult{shot_calendar(url), std::nullopt, std::nullopt};
                      },
                  .max_imports = count});
    const char* courses[] = {"history",    "biology",   "physics", "chemistry",
                             "literature", "economics", "music",   "geography"};
    // The second test keeps the index inside the eight course names, so a larger count yields
    // eight calendars. The wait below also ensures that no work is pending when the controller is
    // destroyed.
    for (int i = 0; i < count && i < 8; ++i) {
      adding.add(std::string("https://") + courses[i] + ".example/cal.ics");
      while (adding.adding() || adding.applying) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }));
  w->resize(width, 760);
  w->show_imports();
  return w;
}

// `few`: three to move, so every section shows at once.
QWidget* verify_sheet(bool tahoe, bool nothing, bool few = false) {
  return float_scene(tahoe, {760, 820}, [nothing, few](QWidget* scene) -> QWidget* {
    imports::VerifyReport report = nothing ? imports::VerifyReport{.checked = 2, .linked = 14} : full_report();
    // Keeps the first three of the 301 entries, among them the one with markup and the one without
    // a due date. Use it with a full report: on an empty list resize would add blank entries
    // instead of cutting.
    if (few) report.to_move.resize(3);
    auto* d = new dialogs::VerifyDatesDialog(scene, report);
    if (!nothing) d->resize(560, 760);
    d->show();
    return d;
  });
}

}  // namespace

void add_imports_states(Registry& states) {
  // Two counts and three widths give six entries, with names such as window-imports-three-1040.
  for (const auto& [count, name] : {std::pair{3, "three"}, std::pair{8, "eight"}})
    for (const int width : {1040, 1126, 1600})
      states.push_back({QStringLiteral("window-imports-%1-%2").arg(QString::fromLatin1(name)).arg(width), false,
                        [count, width] { return imports_window(count, width); }, false, 300});
  // Scrolled to the row's far end: the bar and the notice stay where they were.
  auto scrolled = std::make_shared<QPointer<QWidget>>();
  states.push_back({QStringLiteral("window-imports-eight-1126-end"), false,
                    [scrolled] { return (*scrolled = imports_window(8, 1126)).data(); }, false, 300,
                    [scrolled]() -> QString {
                      auto* page = *scrolled ? (*scrolled)->findChild<ImportsView*>() : nullptr;
                      if (!page) return QStringLiteral("no Imports page");
                      // The events are processed right after the scroll, so the moved content is
                      // laid out and drawn when the check returns.
                      page->horizontalScrollBar()->setValue(page->horizontalScrollBar()->maximum());
                      QApplication::processEvents();
                      return QString();
                    }});
  // A copy without a backend: the same limit, no account to name.
  states.push_back({QStringLiteral("window-imports-three-1126-local"), false,
                    [] { return as_copy(local_copy(), [] { return imports_window(3, 1126); }); }, false, 300});
  // The second field is per_theme: this entry is repeated for the themes in the glass look, while
  // the entries with a look in their name further down cover both looks.
  states.push_back({"import-rows", true, [] { return row_gallery(true); }});
  states.push_back({"import-column-ready", true, [] { return column_ready(true); }});
  // For each look the inner loops make six add sheets, from add or change and the three states, as
  // in add-sheet-change-busy-glass. The lambdas capture by value because the loop variables are
  // gone when they run.
  for (const bool tahoe : {true, false}) {
    for (const bool change : {false, true})
      for (const auto& [state, name] : {std::pair{AddState::empty, "empty"}, {AddState::busy, "busy"}, {AddState::failed, "failed"}})
        states.push_back({QStringLiteral("add-sheet-") + (change ? "change-" : "add-") + name + "-" + look_name(tahoe), false,
                          [tahoe, change, state] { return add_sheet(tahoe, change, state); }});
    states.push_back({"rename-sheet-" + look_name(tahoe), false, [tahoe] { return rename_sheet(tahoe); }});
    states.push_back({"remove-sheet-" + look_name(tahoe), false, [tahoe] { return remove_sheet(tahoe); }});
    states.push_back({"verify-sheet-" + look_name(tahoe), false, [tahoe] { return verify_sheet(tahoe, false); }});
    states.push_back({"imports-page-empty-" + look_name(tahoe), false, [tahoe] { return imports_page(tahoe, 0, 2); }});
    // The two numbers are the count and the limit: two of three leaves room for another calendar,
    // while three of two in the next entry puts one over the limit.
    states.push_back({"imports-page-two-" + look_name(tahoe), false, [tahoe] { return imports_page(tahoe, 2, 3); }});
    states.push_back({"imports-page-over-limit-" + look_name(tahoe), false, [tahoe] { return imports_page(tahoe, 3, 2); }});
    states.push_back({"verify-sheet-nothing-" + look_name(tahoe), false, [tahoe] { return verify_sheet(tahoe, true); }});
    states.push_back({"verify-sheet-sections-" + look_name(tahoe), false, [tahoe] { return verify_sheet(tahoe, false, true); }});
  }
  for (const bool tahoe : {true, false}) {
    states.push_back({"imports-pieces-" + look_name(tahoe), true, [tahoe] { return pieces(tahoe); }});
    states.push_back(
        {"import-column-headers-" + look_name(tahoe), false, [tahoe] { return column_header_states(tahoe); }});
    states.push_back({"import-rows-" + look_name(tahoe), false, [tahoe] { return row_gallery(tahoe); }});
    // Shot once the rows below the fold are built too, as the column stands at rest.
    states.push_back({.name = "import-sections-" + look_name(tahoe),
                      .per_theme = false,
                      .build = [tahoe] { return column_sections(tahoe); },
                      .settle_ms = 400});
    // The settle time of 400 ms leaves room for the scene's 20 ms timers to scroll and redraw
    // before places_check looks at the columns.
    states.push_back({.name = "import-column-places-" + look_name(tahoe),
                      .per_theme = false,
                      .build = [tahoe] { return column_places(tahoe); },
                      .settle_ms = 400,
                      .check = places_check});
    states.push_back({"imports-wrapped-" + look_name(tahoe), false, [tahoe] { return wrapped(tahoe); }});
    states.push_back({"link-sheet-new-" + look_name(tahoe), false, [tahoe] { return link_sheet(tahoe, false); }});
    states.push_back(
        {"link-sheet-existing-" + look_name(tahoe), false, [tahoe] { return link_sheet(tahoe, true); }});
    states.push_back(
        {"link-sheet-existing-key-" + look_name(tahoe), false, [tahoe] { return link_sheet(tahoe, true, true); }});
  }
  states.push_back({.name = "import-sections", .per_theme = true, .build = [] { return column_sections(true); }, .settle_ms = 400});
}

}  // namespace shots
