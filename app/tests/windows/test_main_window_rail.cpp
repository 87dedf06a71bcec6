// The window over its real sidebar: a new list's row appears with its count and opens up, and
// the rail's requests reach the window's actions.
#include <QApplication>
#include <QTest>

#include "tests/windows/window_dialogs.h"
#include "tests/windows/window_test_support.h"
#include "views/sidebar/genre_rail.h"
#include "views/sidebar/genre_rail_paint.h"

namespace {

using window_testing::ScriptedDialogs;
using window_testing::WindowFixture;

class RealRail : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    parts_ = main_window::default_parts();
  }
  genre_rail::GenreRail& real_rail() { return *dynamic_cast<genre_rail::GenreRail*>(window->rail()); }
  int row_of(const std::string& id) {
    auto* list = real_rail().list();
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->data(genre_rail::ROLE_ID).toString() == QString::fromStdString(id)) return row;
    return -1;
  }
  ScriptedDialogs dialogs;
};

TEST_F(RealRail, ANewListsRowAppearsWithItsCountAndOpensUp) {
  open();
  ASSERT_NE(window->findChild<views::GenreRailBase*>(), nullptr);
  dialogs.genre_answer = project_dialogs::GenreDialog::ACCEPTED;
  window->add_genre();
  const auto made = store->genres().back();
  genre_rail::GenreRail& rail = real_rail();
  const int row = row_of(made.id);
  ASSERT_GE(row, 0);
  EXPECT_EQ(rail.list()->currentRow(), row);
  EXPECT_FALSE(rail.nav("all")->isChecked());
  EXPECT_EQ(rail.list()->item(row)->sizeHint().height(), 1);
  ASSERT_TRUE(rail.arrival_animation());

  // A task added meanwhile shows in the count, and the row goes on opening. Held still while
  // events run, so the clock does not move it on.
  rail.arrival_animation()->pause();
  rail.arrival_animation()->setCurrentTime(90);
  add(made.id, "Buy stamps");
  // The counts over every task come from the figures worker.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return rail.list()->item(row_of(made.id))->data(genre_rail::ROLE_COUNT).toInt() == 1; }, 5000));
  EXPECT_EQ(rail.list()->item(row_of(made.id))->sizeHint().height(), 21);
  rail.arrival_animation()->setCurrentTime(900);
  EXPECT_EQ(rail.list()->item(row_of(made.id))->sizeHint().height(), 34);
  EXPECT_FALSE(rail.list()->arrival);
}

TEST_F(RealRail, ChoicesReachTheWindow) {
  open();
  genre_rail::GenreRail& rail = real_rail();
  const std::string first = first_genre();
  rail.list()->setCurrentRow(row_of(first));
  EXPECT_EQ(window->selected_genre_id(), first);
  rail.nav("all")->click();
  EXPECT_EQ(window->selected_genre_id(), std::nullopt);
  EXPECT_TRUE(rail.nav("all")->isChecked());
  EXPECT_EQ(rail.list()->currentRow(), -1);
  rail.nav("calendar")->click();
  EXPECT_TRUE(rail.nav("calendar")->isChecked());
  EXPECT_FALSE(rail.nav("all")->isChecked());
}

}  // namespace
