/*
 * Drives the new-project sheet through its real fields with simulated typing and pasting, then
 * reads what it would hand on from values(). The tests cover when Next is enabled, how a long
 * pasted name is cut, which list is preselected and how typed effort becomes minutes. They share
 * three lists from the fixture, and each case builds its own sheet so that no input carries over.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/new_project_dialog.h"
#include "rules/code_points.h"
#include "tests/look/look_test_support.h"
#include "widgets/forms/round_combo.h"
#include "widgets/forms/time_field.h"

namespace {

using new_project_dialog::NewProjectDialog;

models::Genre genre(const char* id, const char* name) {
  models::Genre g;
  g.id = id;
  g.name = name;
  g.color = "#4A9FFF";
  return g;
}

class NewProjectSheet : public look_test::LookTest {
 protected:
  // "a" comes first, so it is the list expected whenever the wanted one cannot be used.
  std::vector<models::Genre> lists{genre("a", "Home"), genre("b", "Work"), genre("c", "Study")};
};

TEST_F(NewProjectSheet, PlansOnlyANameThatIsNotBlank) {
  NewProjectDialog d(nullptr, lists);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("New project"));
  EXPECT_EQ(d.name_field()->placeholderText(), QStringLiteral("Project name"));
  EXPECT_FALSE(d.next_button()->isEnabled());
  EXPECT_TRUE(d.next_button()->isDefault());
  d.show();
  QTest::keyClicks(d.name_field(), "   ");
  EXPECT_FALSE(d.next_button()->isEnabled());
  QTest::keyClick(d.name_field(), Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());  // Return does nothing while disabled
  // 0 is the result a QDialog starts with, so Return has not ended the sheet either way.
  EXPECT_EQ(d.result(), 0);
  QTest::keyClicks(d.name_field(), "Big  essay ");
  EXPECT_TRUE(d.next_button()->isEnabled());
  // The field now holds the three earlier blanks as well. Both ends are trimmed, while the double
  // blank inside the name stays.
  EXPECT_EQ(d.values().title, "Big  essay");
  d.name_field()->clear();
  EXPECT_FALSE(d.next_button()->isEnabled());
}

TEST_F(NewProjectSheet, KeepsAThousandCodePointsOfAPastedName) {
  NewProjectDialog d(nullptr, lists);
  // The emoji takes two QChars, so a limit counted in QChars would keep only 500 of them. 1000
  // code points of it are 2000 QChars.
  for (const QString& piece : {QStringLiteral("x"), QStringLiteral("\U0001F600")}) {
    d.name_field()->clear();
    QApplication::clipboard()->setText(piece.repeated(1200));
    d.name_field()->paste();
    EXPECT_EQ(code_points::count(d.name_field()->text()), 1000);
    // A high surrogate at the end would mean that the cut had split a pair.
    EXPECT_FALSE(d.name_field()->text().back().isHighSurrogate());
  }
}

TEST_F(NewProjectSheet, PreselectsTheWindowsListOrTheFirst) {
  // An unknown id, no id and an empty id all fall back to the first list.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"c", "c"}, {"zzz", "a"}, {std::nullopt, "a"}, {"", "a"}};
  for (const auto& [wanted, chosen] : cases) {
    NewProjectDialog d(nullptr, lists, wanted);
    EXPECT_EQ(d.values().genre_id, chosen) << wanted.value_or("none");
  }
  // Without any list the sheet still opens and gives an empty id.
  NewProjectDialog none(nullptr, {});
  EXPECT_EQ(none.values().genre_id, "");
}

TEST_F(NewProjectSheet, ReadsTheEffortInMinutesAndBareNumbersAsHours) {
  // The untouched field stands at 240 minutes. A bare number is taken as hours, so "1.5" gives 1.5
  // × 60 = 90, while a written unit wins: "45m" is 45.
  const std::pair<const char*, std::int64_t> cases[] = {{nullptr, 240}, {"3", 180}, {"1.5", 90}, {"45m", 45}};
  for (const auto& [typed, minutes] : cases) {
    NewProjectDialog d(nullptr, lists);
    if (typed) {
      QLineEdit* edit = d.effort_field()->edit();
      // Selecting the old text lets the typed one replace it, and Return commits it before
      // values() is read.
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(d.values().minutes, minutes) << (typed ? typed : "unchanged");
  }
}

}  // namespace
