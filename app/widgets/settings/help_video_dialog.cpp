/*
 * Builds the sheet that streams the video and keeps its one toggle button in step with playback.
 * Two C entry points lead here: one tries out a short-lived player, the other allocates the
 * dialog. The constructor connects the player's signals, then sets the source and plays. From then
 * on clicks go to _toggle until the video ends, and to _replay for the one click after that, while
 * failed_ decides whether a loaded status may clear the status line.
 */
#include "widgets/settings/help_video_dialog.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace help_video {

void _choose_backend() {
  // This changes the environment of the whole process. A value already there is kept, so the
  // second call, from the constructor, changes nothing.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

}  // namespace help_video

bool orvane_help_video_available() {
  help_video::_choose_backend();
  QMediaPlayer probe;
  return probe.isAvailable();
}

QDialog* orvane_help_video_make(const help_video::Hooks* hooks, QWidget* parent, const QString* url) {
  // Both pointers are read only during construction: the address is turned into a QUrl and the
  // browser function is copied into its lambda. The caller's string may therefore be a local.
  return new HelpVideoDialog(*hooks, parent, *url);
}

HelpVideoDialog::HelpVideoDialog(const help_video::Hooks& hooks, QWidget* parent, const QString& url) : QDialog(parent) {
  hooks.as_sheet(this);
  setAttribute(Qt::WA_DeleteOnClose);
  help_video::_choose_backend();
  audio = new QAudioOutput(this);
  player = new QMediaPlayer(this);
  // Made without a parent; adding it to the column below hands it to the dialog.
  video = new QVideoWidget;
  setWindowTitle(help_video::TITLE);
  resize(760, 560);

  // The style's margins and spacing: the layout sets none of its own.
  auto* column = new QVBoxLayout(this);
  auto* blurb = new QLabel(help_video::BLURB);
  blurb->setTextFormat(Qt::PlainText);
  column->addWidget(blurb);
  video->setMinimumHeight(380);
  column->addWidget(video, 1);

  auto* buttons = new QHBoxLayout;
  toggle = new QPushButton(QStringLiteral("Pause"));
  auto* browser_button = new QPushButton(QStringLiteral("Open in browser"));
  status = new QLabel(QStringLiteral("Loading…"));
  status->setTextFormat(Qt::PlainText);
  close_button = new QPushButton(QStringLiteral("Close"));
  close_button->setObjectName(QStringLiteral("primary"));
  close_button->setCursor(Qt::PointingHandCursor);
  buttons->addWidget(toggle);
  buttons->addWidget(browser_button);
  buttons->addStretch(1);
  buttons->addWidget(status);
  buttons->addWidget(close_button);
  column->addLayout(buttons);

  player->setAudioOutput(audio);
  player->setVideoOutput(video);
  connect(player, &QMediaPlayer::errorOccurred, this, [this] { _failed(); });
  connect(player, &QMediaPlayer::mediaStatusChanged, this, &HelpVideoDialog::_loaded);
  _wire_toggle(&HelpVideoDialog::_toggle);
  connect(browser_button, &QPushButton::clicked, this, [open = hooks.open_in_browser] { open(); });
  connect(close_button, &QPushButton::clicked, this, &QDialog::reject);

  // Set only after the connections above, so an error or status reported early still reaches its
  // slot.
  player->setSource(QUrl(url));
  player->play();
}

void HelpVideoDialog::done(int result) {
  // Close, Escape and the window's own close button all end in done, so one stop here covers them.
  player->stop();
  QDialog::done(result);
}

void HelpVideoDialog::_wire_toggle(void (HelpVideoDialog::*slot)()) {
  // Drops every receiver of the click, whichever slot was wired, so one press cannot run both
  // _toggle and _replay.
  disconnect(toggle, &QPushButton::clicked, nullptr, nullptr);
  connect(toggle, &QPushButton::clicked, this, slot);
}

void HelpVideoDialog::_toggle() {
  failed_ = false;
  if (player->playbackState() == QMediaPlayer::PlayingState) {
    player->pause();
    toggle->setText(QStringLiteral("Play"));
  } else {
    player->play();
    toggle->setText(QStringLiteral("Pause"));
  }
}

void HelpVideoDialog::_loaded(QMediaPlayer::MediaStatus media_status) {
  if (media_status == QMediaPlayer::LoadedMedia || media_status == QMediaPlayer::BufferedMedia) {
    if (!failed_) status->clear();
  } else if (media_status == QMediaPlayer::EndOfMedia) {
    toggle->setText(QStringLiteral("Replay"));
    _wire_toggle(&HelpVideoDialog::_replay);
  }
}

void HelpVideoDialog::_replay() {
  failed_ = false;
  // Puts the click back on _toggle, so the next press pauses instead of starting over.
  _wire_toggle(&HelpVideoDialog::_toggle);
  toggle->setText(QStringLiteral("Pause"));
  player->setPosition(0);
  player->play();
}

void HelpVideoDialog::_failed() {
  failed_ = true;
  status->setText(help_video::FAILED);
}
