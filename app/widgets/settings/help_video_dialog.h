// The sheet that plays the help video. It lives in a module of its own (liborvane_help_video),
// which alone links Qt Multimedia and is loaded at the first "Watch": the program starts without
// the media libraries, and a computer where they cannot load only loses this sheet. The module
// sees nothing of the application but Qt and the two calls it is handed.
#pragma once

#include <QDialog>
#include <QMediaPlayer>

#include "widgets/settings/help_video.h"

class QAudioOutput;
class QLabel;
class QPushButton;
class QVideoWidget;

namespace help_video {

// Before the first player: Qt 6.4's default GStreamer backend crashes building a player where
// GStreamer's plug-ins are missing, so FFmpeg is asked for unless a backend is named.
void _choose_backend();

}  // namespace help_video

// Starts playing `url` at once; every way of closing stops the player first, and a closed sheet
// deletes itself.
class HelpVideoDialog : public QDialog {
  Q_OBJECT
 public:
  HelpVideoDialog(const help_video::Hooks& hooks, QWidget* parent = nullptr,
                  const QString& url = help_video::video_url());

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

extern "C" {
// A player can be built here and works.
Q_DECL_EXPORT bool orvane_help_video_available();
Q_DECL_EXPORT QDialog* orvane_help_video_make(const help_video::Hooks* hooks, QWidget* parent, const QString* url);
}
