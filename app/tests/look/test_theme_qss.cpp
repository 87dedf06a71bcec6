// The application style sheet and its glyph files: the text against a golden copy, the glyphs
// drawn once, drawn again when damaged, and kept where no other user can plant them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <test_locations.h>

#include "look/theme.h"
#include "look/theme_qss.h"
#include "tests/look/look_test_support.h"

namespace {

using look_test::LookTest;

const theme::ThemeTokens& moon() { return theme::THEMES().front(); }

// Every rule of the sheet, counted once here for the tests below.
constexpr size_t kRuleCount = 117;

struct stat stat_of(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

class ThemeQss : public LookTest {
 protected:
  QString check() const { return glyphs() + "/velora-check-101018.png"; }
  QString chevron() const { return glyphs() + "/velora-chevron-A1A1AA.png"; }
};

TEST_F(ThemeQss, WholeSheetOfMoonlightMatchesTheGoldenCopy) {
  QString sheet = theme::build_qss(moon());
  sheet.replace(glyphs(), QStringLiteral("@GLYPHS@"));
  QFile golden(QStringLiteral(ORVANE_TEST_GOLDEN_DIR "/moonlight.qss"));
  // After a deliberate change of the sheet: ORVANE_UPDATE_GOLDEN=1 writes the new copy, to be
  // read through before it is committed.
  if (qEnvironmentVariableIsSet("ORVANE_UPDATE_GOLDEN")) {
    ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
    golden.write(sheet.toUtf8());
    golden.close();
  }
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(sheet.toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
}

TEST_F(ThemeQss, EveryRuleIsThereAndThePrimaryButtonWearsAccentOnBg) {
  const auto rules = theme::qss_rules(moon());
  ASSERT_EQ(rules.size(), kRuleCount);
  EXPECT_EQ(rules[34].selector, "QPushButton#primary");
  EXPECT_TRUE(theme::qss_text({rules[34]}).contains("    background: #8FB8FF;\n    color: #101018;\n"));
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    const auto r = theme::qss_rules(t)[34];
    EXPECT_EQ(r.declarations[0], "background: " + t.accent);
    EXPECT_EQ(r.declarations[1], "color: " + t.bg);
  }
  EXPECT_TRUE(theme::build_qss(moon()).contains("background: rgba(143, 184, 255, 0.220);"));
}

TEST_F(ThemeQss, TheLookDoesNotChangeTheSheet) {
  theme::set_tahoe(true);
  QString glass = theme::build_qss(moon());
  theme::set_tahoe(false);
  EXPECT_EQ(theme::build_qss(moon()), glass);
}

TEST_F(ThemeQss, GlyphsAreNamedByColourAndDrawnAsTheirPolyline) {
  QString sheet = theme::build_qss(moon());
  EXPECT_TRUE(sheet.contains("image: url(\"" + check() + "\")"));
  EXPECT_TRUE(sheet.contains("image: url(\"" + chevron() + "\")"));
  QImage img(check());
  ASSERT_EQ(img.size(), QSize(48, 48));
  EXPECT_EQ(img.pixelColor(21, 33), QColor("#101018"));  // a point of the check mark
  EXPECT_EQ(img.pixelColor(2, 2).alpha(), 0);
  // The case of the digits is kept: another file, the same picture.
  QString lower = theme::_check_icon("#abcdef");
  QString upper = theme::_check_icon("#ABCDEF");
  EXPECT_NE(lower, upper);
  EXPECT_EQ(QImage(lower), QImage(upper));
}

TEST_F(ThemeQss, ASecondBuildDrawsNothing) {
  QString first = theme::build_qss(moon());
  const struct stat before = stat_of(check());
  EXPECT_EQ(theme::build_qss(moon()), first);
  const struct stat after = stat_of(check());
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(ThemeQss, ADeletedTruncatedOrStrangeGlyphIsDrawnAgain) {
  theme::build_qss(moon());
  QFile full(check());
  ASSERT_TRUE(full.open(QIODevice::ReadOnly));
  const QByteArray good = full.readAll();
  full.close();

  auto damage = [&](const QByteArray& bytes) {
    QFile f(check());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  // Gone, cut short by a crash, empty, or an image of another size.
  QFile::remove(check());
  theme::build_qss(moon());
  EXPECT_EQ(QImage(check()).size(), QSize(48, 48));
  damage(good.left(good.size() / 2));
  theme::build_qss(moon());
  EXPECT_EQ(QImage(check()).size(), QSize(48, 48));
  damage(QByteArray());
  theme::build_qss(moon());
  EXPECT_EQ(QImage(check()).size(), QSize(48, 48));
  QImage(16, 16, QImage::Format_ARGB32).save(check(), "PNG");
  theme::build_qss(moon());
  EXPECT_EQ(QImage(check()).size(), QSize(48, 48));
  // No temporary file is left behind.
  EXPECT_EQ(QDir(glyphs()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ThemeQss, FolderIsPrivateAndFilesAreOwnerOnly) {
  // A folder left open by someone is narrowed first.
  ASSERT_TRUE(QDir().mkpath(glyphs()));
  ::chmod(QFile::encodeName(glyphs()).constData(), 0755);
  theme::build_qss(moon());
  EXPECT_EQ(stat_of(glyphs()).st_mode & 07777, 0700u);
  EXPECT_EQ(stat_of(check()).st_mode & 07777, 0600u);
  EXPECT_EQ(stat_of(chevron()).st_mode & 07777, 0600u);
}

TEST_F(ThemeQss, APlantedLinkIsReplacedNotFollowed) {
  ASSERT_TRUE(QDir().mkpath(glyphs()));
  const QString victim = tmp_.path() + "/victim.txt";
  {
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me");
  }
  ASSERT_TRUE(QFile::link(victim, check()));
  theme::build_qss(moon());
  EXPECT_TRUE(S_ISREG(stat_of(check()).st_mode));
  EXPECT_EQ(QImage(check()).size(), QSize(48, 48));
  QFile v(victim);
  ASSERT_TRUE(v.open(QIODevice::ReadOnly));
  EXPECT_EQ(v.readAll(), "keep me");
}

TEST_F(ThemeQss, AFolderThatIsALinkIsNotUsed) {
  const QString elsewhere = tmp_.path() + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  ASSERT_TRUE(QFile::link(elsewhere, glyphs()));
  QString sheet = theme::build_qss(moon());
  EXPECT_TRUE(sheet.contains(check()));
  EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(ThemeQss, AnUnwritableFolderStillGivesTheFullSheet) {
  // The folder's name is taken by a plain file: nothing can be written there, by anyone.
  {
    QFile blocker(glyphs());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  QString sheet = theme::build_qss(moon());
  EXPECT_EQ(theme::qss_rules(moon()).size(), kRuleCount);
  EXPECT_TRUE(sheet.contains("image: url(\"" + check() + "\")"));
  EXPECT_FALSE(QFile::exists(check()));
}

TEST_F(ThemeQss, AFolderOfAnotherUserIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
  ASSERT_TRUE(QDir().mkpath(glyphs()));
  ASSERT_EQ(::chown(QFile::encodeName(glyphs()).constData(), 65534, 65534), 0);
  theme::build_qss(moon());
  EXPECT_FALSE(QFile::exists(check()));
}

TEST_F(ThemeQss, WithoutARuntimeFolderTheUsersCacheFolderServes) {
  qunsetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_CACHE_HOME", (tmp_.path() + "/cache").toUtf8());
  EXPECT_EQ(theme::glyph_dir(), tmp_.path() + "/cache/orvane-glyphs");
  theme::build_qss(moon());
  EXPECT_EQ(QImage(tmp_.path() + "/cache/orvane-glyphs/velora-check-101018.png").size(), QSize(48, 48));
  qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
