// Short looping clips that show what an appearance setting does: which settings have one, where
// each clip lies and whether it can be played; the rounded view of a clip's frames; the
// "Preview" link beside a setting and the popover it opens under itself to play the clip.
// Nothing is read from a clip until its link is clicked, and a setting whose clip is missing, or
// a Qt without WebP playback, offers no link at all.
#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QMovie;

namespace setting_preview {

struct Preview {
  QString name;
  QString title;    // names the setting: the link's and the popover's accessible names
  QString caption;  // shown under the playing clip
};

// The five previews, in their order.
const std::vector<Preview>& PREVIEWS();
// The preview of that exact name, or nullptr.
const Preview* find(const QString& name);

// The size every clip is shown at, in logical pixels.
inline constexpr QSize CLIP_SIZE(480, 300);

// "preview-<name>.webp" in the resources folder, whether or not it exists. Callers pass only
// names of PREVIEWS.
QString preview_path(const QString& name);
// Qt's image reader reads WebP and its movie player plays it; asked anew at every call.
bool can_play_webp();
// A known name, its clip a regular file (a link to one counts) and WebP playable, tested in that
// order; no clip data is read.
bool available(const QString& name);

// What available() asks of the disk and of Qt; tests put fakes in its place.
struct Probe {
  std::function<bool(const std::filesystem::path&)> is_regular_file;
  std::function<QList<QByteArray>()> image_formats;
  std::function<QList<QByteArray>()> movie_formats;
};
Probe& _probe();
// The real disk and Qt again.
void _reset_probe();

// Where a popover of `size` wanted at `spot` on the screen (under its anchor) stands: kept 4 px
// inside `across` from side to side and inside `down` from top to bottom; where it would run past
// the bottom it stands as low as `down` lets it, never flipped above its anchor, so the heading of
// what it explains stays in sight. An invalid rect keeps nothing on its axis.
QPoint _place(QPoint spot, QSize size, const QRect& across, const QRect& down);
// What a popover opened from a sheet stays inside, as `_place` takes it: across, the sheet where
// the popover with its margins fits, else the window the sheet stands over; down, that window;
// each within the screen's free area, and the screen's free area where neither holds it. A
// window that is no sheet serves as both.
std::pair<QRect, QRect> _bounds(const QRect& sheet, const QRect& window, QSize size, std::optional<QRect> available);
// The screen place of a popover of `size` wanted at `spot` in `anchor`'s own coordinates, kept
// inside the anchor's sheet and the window under it (_place, _bounds).
QPoint hang_from(const QWidget* anchor, QPoint spot, QSize size);

}  // namespace setting_preview

// The current frame of a movie, stretched over a fixed 480 × 300 rounded rect; the theme's
// surface before a frame exists. The view neither owns nor drives the movie.
class MovieView : public QWidget {
  Q_OBJECT
 public:
  static constexpr double RADIUS = 12.0;

  explicit MovieView(QMovie* movie, QWidget* parent = nullptr);

  QMovie* const movie;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A rounded card that plays a setting's clip above its caption. A popup: it closes on Esc or a
// click outside, stops its clip when hidden and deletes itself when closed.
class PreviewPopover : public QFrame {
  Q_OBJECT
 public:
  // `name` is a name of PREVIEWS; another gives a card without a clip or caption.
  explicit PreviewPopover(const QString& name, QWidget* parent = nullptr);

  // Hangs under `anchor`, inside its sheet and the window under that (as low in the window as it
  // fits where there is no room under the anchor), shows, then starts the clip.
  void show_under(QWidget* anchor);

  const QString name;
  QMovie* movie;
  MovieView* view;
  QLabel* caption;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

// The flat "Preview" link: a play triangle and the word in the accent colour.
class PreviewButton : public QAbstractButton {
  Q_OBJECT
 public:
  // `name` is a name of PREVIEWS.
  explicit PreviewButton(const QString& name, QWidget* parent = nullptr);

  // The popover showing now: the open one again, or a new one under the button.
  PreviewPopover* open_preview();

  const QString name;
  // The popover opened last, until it is destroyed.
  QPointer<PreviewPopover> popover;

 signals:
  void opened(PreviewPopover* popover);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

namespace setting_preview {

// A link for `name`, or nullptr when the name is empty or the preview is not available.
PreviewButton* preview_button(const QString& name, QWidget* parent = nullptr);

}  // namespace setting_preview
