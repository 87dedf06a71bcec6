// The name page: a new page, Continue following the field, the names it reports, Return, Sign
// out, Esc and the keyboard, and the field's fixed look whatever the theme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/name_page.h"

namespace {

// make() must run before type() or any use of page_, which is null until then. The window owns the
// page as its Qt parent, so page_ is a borrowed pointer, and a second make() in one test would
// delete the page that earlier references still name.
class NamePageTest : public widget_test::MotionTest {
 protected:
  NamePage& make() {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    page_ = new NamePage(window_.get());
    page_->resize(window_->size());
    window_->show();
    // Keyboard focus is held only inside the active window, so the hasFocus() checks depend on
    // this call.
    QApplication::setActiveWindow(window_.get());
    return *page_;
  }
  // The text as typed or pasted: through the field's own limit.
  void type(const QString& text) {
    // insert() adds at the cursor and keeps what is there, so the field is emptied first and each
    // call replaces the whole text.
    page_->field->clear();
    page_->field->insert(text);
  }
  std::unique_ptr<QWidget> window_;
  NamePage* page_ = nullptr;
};

TEST_F(NamePageTest, NewPageIsEmptyWithContinueOff) {
  NamePage& page = make();
  EXPECT_EQ(page.field->text(), QString());
  EXPECT_EQ(page.field->placeholderText(), QStringLiteral("Your name"));
  EXPECT_EQ(page.field->objectName(), QStringLiteral("gateName"));
  EXPECT_EQ(page.field->accessibleName(), QStringLiteral("Your name"));
  EXPECT_EQ(page.objectName(), QStringLiteral("NamePage"));
  EXPECT_EQ(page.title->text(), QStringLiteral("What should we call you?"));
  EXPECT_EQ(page.note->text(), QStringLiteral("You can't change this later."));
  EXPECT_EQ(page.note->textFormat(), Qt::PlainText);
  EXPECT_FALSE(page.continue_button->isEnabled());
  EXPECT_TRUE(page.sign_out_button->isEnabled());
  EXPECT_EQ(page.continue_button->objectName(), QStringLiteral("gatePrimary"));
  EXPECT_EQ(page.sign_out_button->objectName(), QStringLiteral("gateGhost"));
  // Showing the page put the keyboard in the field.
  EXPECT_TRUE(page.field->hasFocus());

  // One letter and one Backspace take the field from empty to filled and back, so Continue is
  // checked switching off as well as on.
  QTest::keyClick(page.field, Qt::Key_A);
  EXPECT_TRUE(page.continue_button->isEnabled());
  QTest::keyClick(page.field, Qt::Key_Backspace);
  EXPECT_FALSE(page.continue_button->isEnabled());
}

TEST_F(NamePageTest, NamesAsTyped) {
  NamePage& page = make();
  const QString good = QStringLiteral("Ada Lovelace");
  // A character beyond U+FFFF takes two QString units, a surrogate pair.
  const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
  const QString fifty_nine = QString(59, QLatin1Char('a'));
  // The field keeps the raw text while name() returns the cleaned one. Outer blanks go and inner
  // runs, tabs and newlines included, become one space. A zero-width space, a direction override
  // or an escape character is not stripped but makes the whole name empty, which also turns
  // Continue off.
  const struct {
    QString typed;
    QString name;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"  Ada   Lovelace ", good},
      {good + QChar(0x200B), ""},
      {QStringLiteral("Ada ") + QChar(0x202E) + QStringLiteral("Lovelace"), ""},
      {QChar(0x1B) + good, ""},
      {QStringLiteral("Ada\tLovelace\n"), good},
      {QString(60, QLatin1Char('b')), QString(60, QLatin1Char('b'))},
      {fifty_nine + emoji, fifty_nine + emoji},
  };
  // All rows share one page, so Continue has to follow the text from whatever state the row before
  // left it in.
  for (const auto& c : cases) {
    type(c.typed);
    EXPECT_EQ(page.field->text(), c.typed) << c.typed.toStdString();
    EXPECT_EQ(page.name(), c.name) << c.typed.toStdString();
    EXPECT_EQ(page.continue_button->isEnabled(), !c.name.isEmpty()) << c.typed.toStdString();
  }
  // The limit counts characters, not QString units: 59 letters and one emoji are 60 characters but
  // 59 + 2 = 61 units, and the last row was still kept whole.
  EXPECT_EQ((fifty_nine + emoji).size(), 61);
  // At the limit a 61st character typed is refused.
  type(QString(60, QLatin1Char('b')));
  QTest::keyClick(page.field, Qt::Key_C);
  EXPECT_EQ(page.field->text(), QString(60, QLatin1Char('b')));
}

TEST_F(NamePageTest, ReturnAndContinueReportTheCleanedName) {
  NamePage& page = make();
  QSignalSpy submitted(&page, &NamePage::submitted);
  type(QStringLiteral("   "));
  QTest::keyClick(page.field, Qt::Key_Return);
  // A name that cleans to nothing is not submitted, and the text and the focus stay so that the
  // user can go on typing.
  EXPECT_EQ(submitted.count(), 0);
  EXPECT_EQ(page.field->text(), QStringLiteral("   "));
  EXPECT_TRUE(page.field->hasFocus());

  type(QStringLiteral("  Ada   Lovelace "));
  QTest::keyClick(page.field, Qt::Key_Return);
  QTest::mouseClick(page.continue_button, Qt::LeftButton);
  QTest::mouseClick(page.continue_button, Qt::LeftButton);
  // One Return and two clicks give three signals: submitting neither empties the field nor turns
  // Continue off, so a receiver has to cope with repeats.
  ASSERT_EQ(submitted.count(), 3);
  for (const auto& args : submitted) EXPECT_EQ(args.front().toString(), QStringLiteral("Ada Lovelace"));
  EXPECT_EQ(page.field->text(), QStringLiteral("  Ada   Lovelace "));

  page.prepare();
  EXPECT_EQ(page.field->text(), QString());
  EXPECT_FALSE(page.continue_button->isEnabled());
}

TEST_F(NamePageTest, SignOutWhateverTheFieldAndEscDoesNothing) {
  NamePage& page = make();
  QSignalSpy out(&page, &NamePage::sign_out_requested);
  QSignalSpy submitted(&page, &NamePage::submitted);
  for (const QString& text : {QString(), QStringLiteral("Ada")}) {
    type(text);
    QTest::mouseClick(page.sign_out_button, Qt::LeftButton);
    EXPECT_EQ(page.field->text(), text);
  }
  EXPECT_EQ(out.count(), 2);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // A new key event starts out accepted. Clearing the flag makes the check below mean that a
  // receiver took Esc.
  esc.setAccepted(false);
  QApplication::sendEvent(&page, &esc);
  EXPECT_TRUE(esc.isAccepted());
  EXPECT_EQ(page.field->text(), QStringLiteral("Ada"));
  EXPECT_EQ(submitted.count(), 0);
}

TEST_F(NamePageTest, FieldLooksTheSameWhateverTheTheme) {
  NamePage& page = make();
  // The focus ring is part of both reference pictures, so the field must hold the keyboard before
  // they are grabbed.
  ASSERT_TRUE(page.field->hasFocus());
  QColor placeholder = page.field->palette().color(QPalette::PlaceholderText);
  EXPECT_EQ(placeholder, QColor(0xF5, 0xF5, 0xF7, 128));
  const QImage empty = page.field->grab().toImage();
  const QImage before = page.grab().toImage();
  // The focus ring: the light blue on the field's left edge.
  const QColor edge = empty.pixelColor(0, empty.height() / 2);
  // On a grey edge red and blue are equal and the difference is 0, so a gap above 60 needs a
  // clearly blue ring.
  EXPECT_GT(edge.blue() - edge.red(), 60) << edge.name().toStdString();
  for (bool tahoe : {false, true})
    for (const char* id : {"honey", "ember"}) {
      theme::set_tahoe(tahoe);
      theme::apply_theme(qApp, QString::fromLatin1(id));
      // The page is told last, once the look and the application's theme are both in place.
      page.apply_theme();
      EXPECT_EQ(page.field->palette().color(QPalette::PlaceholderText), placeholder);
      EXPECT_EQ(look_test::worst_gap(page.field->grab().toImage(), empty), 0) << id << tahoe;
      EXPECT_EQ(look_test::worst_gap(page.grab().toImage(), before), 0) << id << tahoe;
    }
}

}  // namespace
