// Where the keyboard goes when its control goes, offscreen: a window of rows beside a sidebar,
// each case taking, hiding or disabling the focused control (or building its item anew) and
// reading where the keyboard settled once the change ran. The X server's road is the stacking
// test's; this is the rule itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

#include "widgets/key_focus.h"
#include "widgets/key_hand_back.h"

namespace {

// A window: a sidebar of two buttons (a region of its own) and a page of rows, each row a
// named item with two buttons, "a" and "b", and a last row "End" of one.
struct Rows {
  QWidget window;
  QWidget* side = new QWidget;
  QWidget* page = new QWidget;
  QVBoxLayout* rows = new QVBoxLayout(page);
  std::vector<QWidget*> row;

  Rows() {
    auto* across = new QHBoxLayout(&window);
    auto* side_column = new QVBoxLayout(side);
    for (const char* name : {"All tasks", "Calendar"}) side_column->addWidget(new QPushButton(name));
    side->setProperty(key_hand_back::REGION, true);
    key_hand_back::mark_page(page);
    across->addWidget(side);
    across->addWidget(page, 1);
    for (int i = 0; i < 4; ++i) row.push_back(add_row(QStringLiteral("row %1").arg(i), i));
    window.resize(500, 400);
    key_hand_back::keep(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget* add_row(const QString& name, int at) {
    auto* r = new QWidget;
    r->setProperty(key_hand_back::ITEM, QStringList{name});
    auto* line = new QHBoxLayout(r);
    for (const char* label : {"a", "b"}) {
      auto* b = new QPushButton(QString::fromLatin1(label));
      b->setObjectName(name + QLatin1Char('/') + QLatin1String(label));
      line->addWidget(b);
    }
    rows->insertWidget(at, r);
    return r;
  }
  // A second page, hidden, whose buttons Tab reaches in the other order than they read: Qt's
  // own pick from the first page is "lower".
  QWidget* add_page() {
    auto* other = new QWidget;
    key_hand_back::mark_page(other);
    auto* column = new QVBoxLayout(other);
    for (const char* name : {"lower", "upper"}) {
      auto* b = new QPushButton(QString::fromLatin1(name));
      column->insertWidget(0, b);
    }
    other->hide();
    window.layout()->addWidget(other);
    return other;
  }
  QWidget* stop(int r, const char* label) const {
    return window.findChild<QWidget*>(
        row[static_cast<std::size_t>(r)]->property(key_hand_back::ITEM).toStringList()[0] + QLatin1Char('/') +
        QLatin1String(label));
  }
  QString focus() const {
    QWidget* f = QApplication::focusWidget();
    return f ? (f->objectName().isEmpty() ? qobject_cast<QPushButton*>(f)->text() : f->objectName())
             : QString("nowhere");
  }
};

struct Case {
  const char* name;
  int row;
  const char* stop;
  std::function<void(Rows&)> change;
  const char* lands;
};

TEST(KeyHandBack, TheKeyboardGoesToWhatTakesThePlaceOfTheControlThatWent) {
  const Case cases[] = {
      {"a row deleted: the same stop of the row now in its place", 1, "b", [](Rows& w) { delete w.row[1]; }, "row 2/b"},
      {"the last row deleted: the row before", 3, "a", [](Rows& w) { delete w.row[3]; }, "row 2/a"},
      {"a row hidden: the row now in its place", 0, "a", [](Rows& w) { w.row[0]->hide(); }, "row 1/a"},
      {"the focused button disabled: the next in its row", 2, "a", [](Rows& w) { w.stop(2, "a")->setEnabled(false); },
       "row 2/b"},
      {"the row's last button disabled: the one before it", 2, "b", [](Rows& w) { w.stop(2, "b")->setEnabled(false); },
       "row 2/a"},
      {"the item built anew elsewhere: its same stop there", 1, "b",
       [](Rows& w) {
         delete w.row[1];
         w.row[1] = w.add_row(QStringLiteral("row 1"), 3);
       },
       "row 1/b"},
      {"every row gone: the page's nearest stop is none, never the sidebar", 0, "a",
       [](Rows& w) {
         for (QWidget* r : w.row) r->hide();
         auto* lone = new QPushButton(QStringLiteral("New row"));
         w.rows->addWidget(lone);
       },
       "New row"},
      {"placed by the change itself: kept", 1, "a",
       [](Rows& w) {
         QWidget* chosen = w.stop(3, "b");
         delete w.row[1];
         chosen->setFocus(Qt::OtherFocusReason);
       },
       "row 3/b"},
      {"cleared on purpose: left cleared", 1, "a", [](Rows& w) { w.stop(1, "a")->clearFocus(); }, "nowhere"},
      {"its page switched for another: that page's first stop, not Qt's pick along its chain", 2, "a",
       [](Rows& w) {
         QWidget* other = w.add_page();
         w.page->hide();
         other->show();
       },
       "upper"},
      {"its page showing another list in its place: that list's first stop", 2, "b",
       [](Rows& w) {
         key_hand_back::page_changes(w.page);
         for (QWidget* r : w.row) delete r;
         w.row = {w.add_row(QStringLiteral("other 0"), 0), w.add_row(QStringLiteral("other 1"), 1)};
       },
       "other 0/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rows w;
    w.stop(c.row, c.stop)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w.stop(c.row, c.stop));
    c.change(w);
    // The rule waits for the change to have run, and a page a few turns to show what it built.
    QTest::qWait(250);
    EXPECT_EQ(w.focus().toStdString(), c.lands);
  }
}

// A control disabled while it works (a sync, a check) lends the keyboard to its neighbour, and
// takes it back once enabled where the keyboard has not moved since: also when a sheet it
// opened meanwhile gives the keyboard back as it closes.
TEST(KeyHandBack, AControlDisabledWhileItWorksTakesTheKeyboardBackOnceEnabled) {
  struct Loan {
    const char* name;
    std::function<void(Rows&)> meanwhile;
    const char* lands;
  };
  const Loan cases[] = {
      {"untouched: back on it", [](Rows&) {}, "row 2/a"},
      {"moved on meanwhile: where it went", [](Rows& w) { w.stop(3, "b")->setFocus(Qt::TabFocusReason); }, "row 3/b"},
      {"a sheet opened and closed over it: back on it", [](Rows&) {}, "row 2/a"},
  };
  for (const Loan& c : cases) {
    SCOPED_TRACE(c.name);
    const bool sheet = std::string(c.name).find("sheet") != std::string::npos;
    Rows w;
    QWidget* worker = w.stop(2, "a");
    worker->setFocus(Qt::TabFocusReason);
    worker->setEnabled(false);
    QTest::qWait(250);
    ASSERT_EQ(w.focus().toStdString(), "row 2/b") << "lent to the next in its row";
    c.meanwhile(w);
    std::unique_ptr<QDialog> over;
    key_focus::Opener opener;
    if (sheet) {
      over = std::make_unique<QDialog>(&w.window);
      over->show();
      QApplication::setActiveWindow(over.get());
      ASSERT_TRUE(QTest::qWaitForWindowActive(over.get()));
    }
    worker->setEnabled(true);
    QTest::qWait(100);
    if (sheet) {
      over.reset();
      QApplication::setActiveWindow(&w.window);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
      opener.give_back();
    }
    EXPECT_EQ(w.focus().toStdString(), c.lands);
  }
}

}  // namespace
