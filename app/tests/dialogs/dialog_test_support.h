// What the sheets' tests share: a shown window to hang sheets from, answering the modal window
// that opens from a poll (a sheet's exec() runs its own loop), the texts of the warnings a step
// showed, a fixed clock and zone, and preferences of the test's choosing.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "look/theme.h"
#include "seam/models.h"
#include "tests/look/look_test_support.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/system/test_prefs_support.h"

namespace dialog_testing {

// Polls until a visible modal window other than `except` is up, then runs `answer` on it once.
inline void when_modal(std::function<void(QWidget*)> answer, QWidget* except = nullptr) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, except] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == except || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    answer(modal);
  });
  poll->start();
}

// Runs `step` and answers every message box it opens with its default button; answers their
// texts in order.
inline std::vector<QString> warnings_of(const std::function<void()>& step) {
  std::vector<QString> texts;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&texts] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    texts.push_back(box->text());
    box->accept();
  });
  poll.start();
  step();
  return texts;
}

// The texts of a dialog's labels, top to bottom as built.
inline std::vector<QString> label_texts(const QWidget* dialog) {
  std::vector<QString> out;
  for (const QLabel* label : dialog->findChildren<QLabel*>())
    if (!label->text().isEmpty()) out.push_back(label->text());
  return out;
}

// A shown window in the minimal look to hang sheets from, preferences read from `prefs`, and
// the clock and zone fixed.
class SheetTest : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    theme::set_tahoe(false);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  QWidget window;
  std::map<std::string, std::string> prefs;
  prefs_testing::ScopedReader reader{[this](const std::string& key) -> std::optional<std::string> {
    const auto it = prefs.find(key);
    if (it == prefs.end()) return std::nullopt;
    return it->second;
  }};
  timefmt_testing::ScopedTz tz{"UTC"};
  std::optional<timefmt_testing::ScopedClock> clock{std::in_place, "2026-03-04T12:00:00+00:00"};
};

inline models::Genre genre(const char* id, const char* name, const char* color = "#4A9FFF") {
  models::Genre g;
  g.id = id;
  g.name = name;
  g.color = color;
  return g;
}

inline timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

}  // namespace dialog_testing
