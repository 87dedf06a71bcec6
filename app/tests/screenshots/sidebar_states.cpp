// The sidebar: its painted rows (selected, hovered, under a dragged task, with the menu ring, a
// new list arriving) and buttons in each look; the whole rail with All tasks, a list and a page
// chosen, half-way through its entrance and 400 ms into an arrival in every theme; the row menu.
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "tests/screenshots/screenshot_states.h"
#include "views/sidebar/genre_rail.h"
#include "views/sidebar/genre_rail_paint.h"

namespace shots {

namespace {

using genre_rail::GenreList;
using genre_rail::GenreRail;
using genre_rail::NavButton;
using genre_rail::NewListButton;

// The ids are shared by hand: counts() keys its numbers by them, and rail_at() and row_menu() pass
// "study", "reading" and "work" as the chosen list, so an id changed here has to change there too.
std::vector<models::Genre> lists() {
  return {list("work", "Work", "#81C784"), list("home", "Home", "#F06292"), list("study", "Study", "#64B5F6"),
          list("errands", "Errands", "#FFB74D"), list("reading", "Reading", "#BA68C8"),
          list("long", "A list name far too long to fit", "#4DD0E1")};
}

// The std::nullopt key holds the number that belongs to no single list; it is a number of its own,
// not the sum of the others (7 + 1 + 12 + 128 is 148). "errands" and "reading" are left out, so
// the rail also gets lists without an entry.
views::OpenCounts counts() {
  return {{std::nullopt, 23}, {std::string("work"), 7}, {std::string("home"), 1}, {std::string("study"), 12},
          {std::string("long"), 128}};
}

// Ends every easing at once, so the picture shows where the motion goes.
void settle_rail(GenreRail& rail) {
  // Qt clamps the time to the animation's length, so 200 lands on the end for an animation of up
  // to 200 ms; a longer one would stay part-way. The list's glide has no such jump here: it is
  // stepped by hand until it reports itself inactive, so the loop ends only because the steps
  // bring the glide to rest.
  for (NavButton* b : rail.nav_buttons())
    if (b->on_animation()) b->on_animation()->setCurrentTime(200);
  while (rail.list()->glide()->isActive()) rail.list()->_step();
}

// Uses a bare GenreList with the rail's delegate instead of a whole GenreRail, so each row state
// can be written straight into the list's fields, with no pointer, drag or timer needed to reach
// it.
QWidget* pieces(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(560, 330);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(24);

  auto* rows = new GenreList;
  // A view does not own its delegate, so the list is made its parent and deletes it.
  rows->setItemDelegate(new genre_rail::RailDelegate(rows));
  rows->setSpacing(1);
  rows->setFrameShape(QFrame::NoFrame);
  rows->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
  // A viewport fills its own background by default, which would cover the backdrop behind the
  // rows.
  rows->viewport()->setAutoFillBackground(false);
  rows->setFixedWidth(240);
  // The order matters: the drop and the menu ring are set by row number further down, the other
  // states by id. The last two entries try a row with an empty id and colour, and a colour text
  // that names no colour.
  const std::vector<std::pair<models::Genre, int>> data = {
      {list("work", "Work (selected)", "#81C784"), 7},   {list("home", "Home (hovered)", "#F06292"), 1},
      {list("study", "Study (drop)", "#64B5F6"), 12},    {list("errands", "Errands (menu)", "#FFB74D"), 0},
      {list("reading", "Reading (arriving)", "#BA68C8"), 0}, {list("long", "A list name far too long to fit", "#4DD0E1"), 128},
      {list("", "No list id", ""), 3},                   {list("bad", "Unreadable colour", "teal-ish"), 2}};
  for (const auto& [g, n] : data) {
    auto* item = new QListWidgetItem(QString::fromStdString(g.name));
    item->setData(genre_rail::ROLE_ID, QString::fromStdString(g.id));
    item->setData(genre_rail::ROLE_COLOR, QString::fromStdString(g.color));
    item->setData(genre_rail::ROLE_COUNT, n);
    item->setSizeHint(QSize(0, genre_rail::ROW_HEIGHT));
    rows->addItem(item);
  }
  rows->setCurrentRow(0);
  rows->select_level["work"] = 1.0;
  rows->hover_level["home"] = 0.8;
  // Rows count from 0 in `data`: 2 is "study" and 3 is "errands", matching the words in their
  // names.
  rows->drop_row = 2;
  rows->menu_row = 3;
  // The arrival is kept as a fraction of its whole length, so 400 ms is divided by ARRIVAL_MS. The
  // 400.0 keeps the division from being cut to a whole number.
  rows->arrival = std::make_pair(QStringLiteral("reading"), 400.0 / genre_rail::ARRIVAL_MS);
  row->addWidget(rows);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(1);
  const std::pair<const char*, const char*> nav[] = {
      {"All tasks", "grid"}, {"Calendar", "calendar"}, {"Projects", "steps"}, {"Insights", "bars"}, {"Imports", "feed"}};
  for (const auto& [text, icon] : nav) {
    auto* b = new NavButton(QString::fromLatin1(text), QString::fromLatin1(icon));
    b->setFixedWidth(200);
    buttons->addWidget(b);
    if (QString::fromLatin1(icon) == "grid") {
      b->setChecked(true);
      // Comes after setChecked, because the animation is used here without a null check and must
      // exist by now. Its end shows the button fully on.
      b->on_animation()->setCurrentTime(200);
      b->set_count(23);
    }
    if (QString::fromLatin1(icon) == "steps") b->hover().set(1.0);
  }
  buttons->addSpacing(12);
  // 0 is at rest, 1 hovered, 2 held down; setDown shows the press without a click being sent.
  for (int state = 0; state < 3; ++state) {
    auto* n = new NewListButton;
    n->setFixedWidth(200);
    if (state == 1) n->hover().set(1.0);
    if (state == 2) n->setDown(true);
    buttons->addWidget(n);
  }
  buttons->addStretch(1);
  row->addLayout(buttons);
  return w;
}

enum class Moment { all, list_chosen, page, entrance, arrival };

GenreRail* rail_at(Moment moment, QWidget* host) {
  auto* rail = new GenreRail(host);
  rail->setFixedHeight(560);
  const auto genres = lists();
  switch (moment) {
    case Moment::all: rail->set_genres(genres, std::nullopt, counts()); break;
    case Moment::list_chosen: rail->set_genres(genres, std::string("study"), counts()); break;
    case Moment::page:
      rail->set_home("calendar");
      rail->set_genres(genres, std::nullopt, counts());
      rail->set_calendar_active(true);
      break;
    // Both start from the same settled rail; rails() sets them apart once they are shown.
    case Moment::entrance:
    case Moment::arrival: rail->set_genres(genres, std::string("reading"), counts()); break;
  }
  // Has to follow the switch: an easing started after it would be caught part-way in the picture.
  settle_rail(*rail);
  return rail;
}

QWidget* rails(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  // Five rails of 224 and four gaps of 16 make 1120 + 64 = 1184 pixels. Another Moment in the loop
  // needs both counts raised.
  w->resize(5 * 224 + 4 * 16, 560);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  std::vector<GenreRail*> made;
  // The order is relied on below, where made[3] is the entrance and made[4] the arrival.
  for (Moment m : {Moment::all, Moment::list_chosen, Moment::page, Moment::entrance, Moment::arrival}) {
    made.push_back(rail_at(m, w));
    row->addWidget(made.back());
  }
  // The entrance and the arrival need a shown rail; each is held where the picture wants it.
  w->show();
  QApplication::processEvents();
  GenreRail* entering = made[3];
  entering->prepare_entrance();
  entering->play_entrance();
  if (auto a = entering->entrance_animation()) {
    // Paused first, so the event loop cannot move the animation on from the time set next.
    a->pause();
    a->setCurrentTime(a->duration() / 2);
  }
  GenreRail* arriving = made[4];
  arriving->animate_arrival("reading");
  if (auto a = arriving->arrival_animation()) {
    a->pause();
    a->setCurrentTime(400);
  }
  return w;
}

QWidget* row_menu() {
  auto* w = new LookBackdrop(true);
  w->resize(420, 560);
  auto* rail = new GenreRail(w);
  rail->setFixedHeight(560);
  rail->set_genres(lists(), std::string("work"), counts());
  settle_rail(*rail);
  w->show();
  QApplication::processEvents();
  // The menu is shown and laid over the scene from inside its own turn, while the ring is on.
  QPixmap scene;
  // The runner is set on the class, not on this rail, so the previous one is put back after the
  // event. It captures locals by reference and must not outlive this call. popup() returns at
  // once, where exec() would block, and the null result means no action was chosen.
  const auto previous = GenreRail::set_menu_runner([&](QMenu& menu, const QPoint& at) -> QAction* {
    menu.popup(at);
    lay_over(w, &menu, 80);
    scene = w->grab();
    return nullptr;
  });
  auto* list = rail->list();
  const QPoint inside = list->visualItemRect(list->item(2)).center();
  const QPoint global = list->viewport()->mapToGlobal(inside);
  // The event wants its position in the rail's coordinates, while the row's centre is in the
  // viewport's, so the point goes through global coordinates.
  QContextMenuEvent event(QContextMenuEvent::Mouse, rail->mapFromGlobal(global), global);
  // sendEvent delivers before it returns, so `scene` is filled when the label below takes it. That
  // label then covers the live rail, which no longer has its menu.
  QApplication::sendEvent(rail, &event);
  GenreRail::set_menu_runner(previous);
  auto* cover = new QLabel(w);
  cover->setPixmap(scene);
  cover->setGeometry(w->rect());
  cover->show();
  return w;
}

}  // namespace

void add_sidebar_states(Registry& states) {
  states.push_back({"sidebar_pieces_glass", false, [] { return pieces(true); }});
  states.push_back({"sidebar_pieces_minimal", false, [] { return pieces(false); }});
  states.push_back({"sidebar_rails", true, [] { return rails(true); }});
  states.push_back({"sidebar_rails_minimal", false, [] { return rails(false); }});
  states.push_back({"sidebar_menu", false, [] { return row_menu(); }});
}

}  // namespace shots
