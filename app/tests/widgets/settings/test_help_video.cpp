// The help video: the browser when playback is missing, the sheet's parts, the toggle by the
// player's state, the replay after the end, a failure that stays shown, and closing.
#include <gtest/gtest.h>

#include <QAudioOutput>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVideoWidget>

#include "look/theme.h"
#include "tests/support/app_test_support.h"
#include "tests/support/url_catcher.h"
#include "widgets/settings/help_video.h"
#include "widgets/settings/help_video_dialog.h"
#include "widgets/sheet.h"

namespace {

// Tests the help video by two routes: show_help_video, which opens either the browser or the sheet
// from the loaded module, and a HelpVideoDialog built directly with these hooks. The direct tests
// play a refused address or none, and emit the player's mediaStatusChanged by hand to act out
// loading, loaded and ended without any real media. The fixture records what would go to the
// browser and sets the site's host, on which the expected address VIDEO depends.
const help_video::Hooks HOOKS{&sheet::as_sheet, &help_video::open_in_browser};

// Nothing listens on the discard port here: the player's connection is refused.
const QString REFUSED = QStringLiteral("http://127.0.0.1:9/video/canvas-import.mp4");

class HelpVideo : public ::testing::Test {
 protected:
  // Drops the check a test has put in, so that the next one asks about playback for real.
  void TearDown() override { help_video::_set_playback_check({}); }
  // Finds a button anywhere below the dialog by its exact text, or gives null, which callers must
  // assert on before clicking. It takes a plain QDialog so that it also serves the module's sheet,
  // whose own class the test cannot name.
  QPushButton* button(QDialog& d, const QString& text) {
    for (auto* b : d.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // Both schemes are caught, so an opening is recorded here instead of starting a browser.
  app_testing::UrlCatcher browser_{{QStringLiteral("https"), QStringLiteral("http")}};
  app_testing::ScopedSite site_{"orvane.test"};
};

// The host must match the one site_ sets, as the program builds its address from the site.
const QUrl VIDEO(QStringLiteral("https://orvane.test/video/canvas-import.mp4"));

// First in this file: the first player of the process picks the media backend.
TEST_F(HelpVideo, ABuildWithoutANamedBackendTakesFfmpeg) {
  // A value inherited from the environment would hide whether the dialog names the backend itself.
  qunsetenv("QT_MEDIA_BACKEND");
  HelpVideoDialog dialog(HOOKS, nullptr, REFUSED);
  EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), "ffmpeg");
  EXPECT_TRUE(dialog.player->isAvailable());
}

TEST_F(HelpVideo, WithoutPlaybackTheBrowserOpensAndNoSheet) {
  help_video::_set_playback_check([] { return false; });
  QWidget parent;
  help_video::show_help_video(&parent);
  ASSERT_EQ(browser_.opened.size(), 1);
  EXPECT_EQ(browser_.opened[0], VIDEO);
  // The refusal has to come before a dialog is built: not even a hidden one may be left under the
  // parent.
  EXPECT_TRUE(parent.findChildren<QDialog*>().isEmpty());
}

// Through the module the program loads: its own copy of the sheet's class, so the test knows
// the sheet by Qt's classes alone.
TEST_F(HelpVideo, WithPlaybackTheModulesSheetOpensOverTheWindow) {
  // Asks the real check first, so a machine without working playback fails here with a clear
  // reason and not further down for lack of a sheet.
  EXPECT_TRUE(help_video::playback_available()) << "the module loads and FFmpeg plays here";
  QWidget parent;
  parent.resize(900, 700);
  parent.show();
  help_video::show_help_video(&parent);
  const auto dialogs = parent.findChildren<QDialog*>();
  // Needed before front(), which is undefined on an empty list.
  ASSERT_EQ(dialogs.size(), 1);
  QDialog* d = dialogs.front();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(d->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(browser_.opened.isEmpty());
  auto* player = d->findChild<QMediaPlayer*>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->source(), VIDEO);
  // The sheet names itself above the blurb.
  QLayout* column = d->layout();
  auto* heading = qobject_cast<QLabel*>(column->itemAt(0)->widget());
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->objectName(), "sheetHeading");
  EXPECT_EQ(heading->text(), "Add your Canvas calendar");
  auto* blurb = qobject_cast<QLabel*>(column->itemAt(1)->widget());
  ASSERT_NE(blurb, nullptr);
  EXPECT_EQ(blurb->text(), help_video::BLURB);
  auto* video = qobject_cast<QVideoWidget*>(column->itemAt(2)->widget());
  ASSERT_NE(video, nullptr);
  EXPECT_GE(video->minimumHeight(), 380);
  QPushButton* open = button(*d, "Open in browser");
  ASSERT_NE(open, nullptr);
  open->click();
  ASSERT_EQ(browser_.opened.size(), 1) << "the module calls back into the program's browser";
  // Rejecting only posts the deletion, so the pointer turns null after the deferred events are
  // sent below.
  QPointer<QDialog> guard(d);
  d->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

TEST_F(HelpVideo, TheStatusReadsLoadingUntilTheMediaLoaded) {
  // No address: the player reports nothing by itself.
  HelpVideoDialog d(HOOKS, nullptr, QString());
  EXPECT_EQ(d.status->text(), "Loading…");
  EXPECT_EQ(d.toggle->text(), "Pause");
  EXPECT_EQ(d.close_button->objectName(), "primary");
  // None of these five counts as loaded. InvalidMedia and NoMedia are among them, so a status
  // alone never brings up the failure text here.
  for (auto status : {QMediaPlayer::LoadingMedia, QMediaPlayer::StalledMedia, QMediaPlayer::BufferingMedia,
                      QMediaPlayer::InvalidMedia, QMediaPlayer::NoMedia}) {
    // Signals are public members in Qt, so the test can emit the player's own and reach the
    // dialog's handler without a backend.
    d.player->mediaStatusChanged(status);
    EXPECT_EQ(d.status->text(), "Loading…") << status;
  }
  d.player->mediaStatusChanged(QMediaPlayer::BufferedMedia);
  EXPECT_EQ(d.status->text(), "");
  // The text is already empty after BufferedMedia; filling it again shows that LoadedMedia clears
  // it by itself.
  d.status->setText("x");
  d.player->mediaStatusChanged(QMediaPlayer::LoadedMedia);
  EXPECT_EQ(d.status->text(), "");
}

TEST_F(HelpVideo, TheToggleFollowsThePlayersStateAndTheEndOffersAReplay) {
  HelpVideoDialog d(HOOKS, nullptr, REFUSED);
  d.player->play();
  // The rest counts clicks from a playing state, so another start would make each later check
  // meaningless.
  ASSERT_EQ(d.player->playbackState(), QMediaPlayer::PlayingState);
  d.toggle->click();
  EXPECT_EQ(d.player->playbackState(), QMediaPlayer::PausedState);
  EXPECT_EQ(d.toggle->text(), "Play");
  d.toggle->click();
  EXPECT_EQ(d.player->playbackState(), QMediaPlayer::PlayingState);
  EXPECT_EQ(d.toggle->text(), "Pause");
  // The state decides, not the text.
  d.player->stop();
  // The button still reads "Pause" from the click before, yet the player is stopped: a toggle
  // going by its text would pause, this one has to play.
  d.toggle->click();
  EXPECT_EQ(d.player->playbackState(), QMediaPlayer::PlayingState);
  EXPECT_EQ(d.toggle->text(), "Pause");

  // Emitted by hand, this changes the button but not the player, which goes on playing.
  d.player->mediaStatusChanged(QMediaPlayer::EndOfMedia);
  EXPECT_EQ(d.toggle->text(), "Replay");
  // Takes the player out of playing, so the next click has something to start. If that click both
  // replayed and toggled, it would end paused with the text "Play".
  d.player->pause();
  d.toggle->click();
  EXPECT_EQ(d.toggle->text(), "Pause") << "one click replays, and does not toggle too";
  EXPECT_EQ(d.player->playbackState(), QMediaPlayer::PlayingState);
  EXPECT_EQ(d.player->position(), 0);
  // The replay is used up by one click; from here the button pauses and plays as before.
  d.toggle->click();
  EXPECT_EQ(d.toggle->text(), "Play");
  EXPECT_EQ(d.player->playbackState(), QMediaPlayer::PausedState);
}

TEST_F(HelpVideo, AnotherAddressPlaysWhileTheButtonOpensTheVideo) {
  HelpVideoDialog d(HOOKS, nullptr, REFUSED);
  EXPECT_EQ(d.player->source(), QUrl(REFUSED));
  QPushButton* open = button(d, "Open in browser");
  ASSERT_NE(open, nullptr);
  // The refusal may arrive at any time, so the state is compared with the one just before the
  // click and not with a fixed value.
  const auto state = d.player->playbackState();
  open->click();
  ASSERT_EQ(browser_.opened.size(), 1);
  EXPECT_EQ(browser_.opened[0], VIDEO);
  EXPECT_EQ(d.player->playbackState(), state) << "playback goes on";
}

TEST_F(HelpVideo, ARefusedStreamKeepsItsFailureUntilTheToggle) {
  HelpVideoDialog d(HOOKS, nullptr, REFUSED);
  // The refusal comes from the backend through the event loop, so the test keeps events running
  // for up to ten seconds until the text shows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.status->text() == help_video::FAILED; }, 10000));
  // The backend reports "loaded" after a refusal: the text stays.
  QTest::qWait(300);
  // Emitted once more by hand, so the case is covered even if the backend sent no such report
  // during the wait.
  d.player->mediaStatusChanged(QMediaPlayer::LoadedMedia);
  EXPECT_EQ(d.status->text(), help_video::FAILED);
  EXPECT_EQ(d.toggle->text(), "Pause") << "the toggle keeps its text";
  // The click lifts the hold on the failure text; the same status that was ignored three lines
  // earlier now clears it.
  d.toggle->click();
  d.player->mediaStatusChanged(QMediaPlayer::LoadedMedia);
  EXPECT_EQ(d.status->text(), "") << "after the user acts, a new load clears it";
}

TEST_F(HelpVideo, ClosingStopsThePlayerAndDeletesTheSheet) {
  QWidget parent;
  parent.show();
  // The unary plus turns each lambda into a plain function pointer. Three lambdas have three
  // different types, and the braced list needs one.
  for (auto close : {+[](QDialog* d) { d->reject(); }, +[](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
                     +[](QDialog* d) { d->accept(); }}) {
    QPointer<HelpVideoDialog> d = new HelpVideoDialog(HOOKS, &parent, REFUSED);
    d->show();
    d->player->play();
    QList<QMediaPlayer::PlaybackState> states;
    // Connected after play(), so the list holds only the changes that closing causes. The lambda
    // refers to `states`, so the sheet must be deleted before the end of this round, which the
    // deferred events below see to.
    QObject::connect(d->player, &QMediaPlayer::playbackStateChanged, [&](auto s) { states.push_back(s); });
    close(d);
    // An empty list would mean that closing left the player alone, and back() may not be called on
    // one.
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.back(), QMediaPlayer::StoppedState);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
  }
}

}  // namespace
