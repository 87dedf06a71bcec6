// The sheet that plays the help video (built only with media playback). It starts playing at
// once; every way of closing it stops the player first, and a closed sheet deletes itself.
#pragma once

#include <QDialog>
#include <QMediaPlayer>

#include "widgets/help_video.h"

class QAudioOutput;
class QLabel;
class QPushButton;
class QVideoWidget;

class HelpVideoDialog : public QDialog {
  Q_OBJECT
 public:
  explicit HelpVideoDialog(QWidget* parent = nullptr, const QString& url = help_video::VIDEO_URL);

  void done(int result) override;

  QLabel* status;
  QVideoWidget* video;
  QMediaPlayer* player;
  QAudioOutput* audio;
  QPushButton* toggle;
  QPushButton* close_button;

 private:
  void _toggle();
  void _loaded(QMediaPlayer::MediaStatus media_status);
  void _replay();
  void _failed();
  // The toggle's click goes to exactly one of _toggle and _replay.
  void _wire_toggle(void (HelpVideoDialog::*slot)());

  // A failure stays in the status line until the user acts: Qt's FFmpeg backend reports a
  // refused connection and then "loaded", which would wipe the text at once.
  bool failed_ = false;
};

namespace help_video {

// Before the first player: Qt 6.4's default GStreamer backend crashes building a player where
// GStreamer's plug-ins are missing, so FFmpeg is asked for unless a backend is named.
void _choose_backend();

}  // namespace help_video
