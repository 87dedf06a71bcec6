// The standard messages as sheets: icon, buttons and default per function, plain text, and the
// ordinary dialog a box without a parent stays. Each box is answered from a timer once it runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/look/look_test_support.h"
#include "widgets/sheet.h"
#include "widgets/sheet_messages.h"

namespace {

class SheetMessages : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    window_.resize(500, 400);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  // Runs `answer` on the box as soon as it is the modal window; records that it ran.
  void when_shown(std::function<void(QMessageBox*)> answer) {
    answered_ = false;
    auto* poll = new QTimer(&window_);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      poll->deleteLater();
      poll->stop();
      answered_ = true;
      answer(box);
    });
    poll->start();
  }
  QWidget window_;
  bool answered_ = false;
};

TEST_F(SheetMessages, EachFunctionGivesItsIconAndButtons) {
  using Fn = std::function<sheet::Button(QWidget*, const QString&, const QString&)>;
  struct Case {
    const char* name;
    Fn call;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };
  const Case cases[] = {
      {"information", [](QWidget* p, const QString& a, const QString& b) { return sheet::information(p, a, b); },
       QMessageBox::Information, QMessageBox::Ok},
      {"warning", [](QWidget* p, const QString& a, const QString& b) { return sheet::warning(p, a, b); },
       QMessageBox::Warning, QMessageBox::Ok},
      {"critical", [](QWidget* p, const QString& a, const QString& b) { return sheet::critical(p, a, b); },
       QMessageBox::Critical, QMessageBox::Ok},
      {"question", [](QWidget* p, const QString& a, const QString& b) { return sheet::question(p, a, b); },
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMessageBox::Icon icon{};
    QMessageBox::StandardButtons buttons;
    bool sheet_like = false, plain = false, no_default = false;
    QString shown_text;
    when_shown([&](QMessageBox* box) {
      icon = box->icon();
      buttons = box->standardButtons();
      sheet_like = box->windowFlags().testFlag(Qt::FramelessWindowHint) && box->property("sheet").toBool();
      plain = box->textFormat() == Qt::PlainText;
      no_default = box->defaultButton() == nullptr;
      for (QLabel* l : box->findChildren<QLabel*>()) {
        if (l->text() != QStringLiteral("<b>x</b>")) continue;
        shown_text = l->text();
        plain = plain && l->textFormat() == Qt::PlainText;
      }
      box->button(buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    const sheet::Button got = c.call(&window_, QStringLiteral("Import"), QStringLiteral("<b>x</b>"));
    ASSERT_TRUE(answered_);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_TRUE(sheet_like);
    EXPECT_TRUE(plain) << "markup shows as characters";
    EXPECT_EQ(shown_text, QStringLiteral("<b>x</b>"));
    EXPECT_TRUE(no_default);
    EXPECT_EQ(got, c.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok);
  }
}

TEST_F(SheetMessages, ReturnPressesTheGivenDefault) {
  when_shown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
  const sheet::Button got = sheet::question(&window_, QStringLiteral("Delete list?"),
                                            QStringLiteral("Its tasks go too."), QMessageBox::Yes | QMessageBox::No,
                                            QMessageBox::No);
  ASSERT_TRUE(answered_);
  EXPECT_EQ(got, QMessageBox::No);
}

TEST_F(SheetMessages, WithoutAParentItIsAnOrdinaryDialog) {
  bool framed = false;
  QString title;
  when_shown([&](QMessageBox* box) {
    framed = !box->windowFlags().testFlag(Qt::FramelessWindowHint) && !box->property("sheet").isValid();
    title = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(sheet::information(nullptr, QStringLiteral("Export"), QStringLiteral("Done.")), QMessageBox::Ok);
  ASSERT_TRUE(answered_);
  EXPECT_TRUE(framed);
  EXPECT_EQ(title, QStringLiteral("Export"));
}

TEST_F(SheetMessages, AParentFreedWhileTheBoxRunsTakesTheBoxAlong) {
  auto* owner = new QWidget(&window_);
  when_shown([owner](QMessageBox*) { delete owner; });
  EXPECT_EQ(sheet::warning(owner, QStringLiteral("Gone"), QStringLiteral("The view was rebuilt.")),
            QMessageBox::NoButton);
  EXPECT_TRUE(answered_);
}

TEST_F(SheetMessages, InstallingTwiceChangesNothing) {
  sheet::install_message_sheets();
  EXPECT_TRUE(sheet::message_sheets_installed());
  sheet::install_message_sheets();
  EXPECT_TRUE(sheet::message_sheets_installed());
}

}  // namespace
