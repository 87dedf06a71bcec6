// A line or paragraph of plain text that changes with a soft crossfade: the old text fades out,
// then the new one fades in, optionally after a delay and rising a few pixels into place.
// text() answers the new text at once; only the look takes a moment. Two labels made by the
// page's own factory draw the texts, so they look like the page's other labels; this widget
// adds no look of its own. The reported height follows the taller text while both show.
#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <functional>

namespace login_parts {

struct FadeOptions {
  int delay = 0;     // ms before the old text starts to fade
  int rise = 0;      // px the new text rises into place, at most RISE_ROOM
  bool fade = true;  // false: the text changes at once (words that tick rather than step)
};

class FadeText : public QWidget {
 public:
  // Milliseconds of one crossfade, not counting its delay; owners time their own re-fit by it.
  static constexpr int FADE_MS = 360;
  // The largest rise, and the room left below the text in every height reported.
  static constexpr int RISE_ROOM = 6;

  // `make_label` returns a new label at each call; `min_lines` (0: none) keeps room for that many
  // lines of the first label's font.
  explicit FadeText(const std::function<QLabel*()>& make_label, int min_lines = 0);

  // Both labels in creation order, whichever is in front.
  QList<QLabel*> labels() const { return {labels_[0], labels_[1]}; }
  bool fading() const { return !anim_.isNull(); }
  QString text() const { return labels_[front_]->text(); }
  // The change that runs; empty at rest.
  QPointer<QVariantAnimation> animation() const { return anim_; }

  // Animated only on a visible widget with `fade` set; the same text again changes nothing.
  void setText(const QString& text, FadeOptions options = {});
  // Ends a running change in its end state.
  void finish_now() { _finish(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  friend struct FadeTextTestAccess;

  void _tick(const QVariant& value);
  void _apply();
  void _finish();
  void _place(double rise = 0.0);
  QList<QLabel*> _shown() const;
  static int _height_of(const QLabel* label, int width);

  std::array<QLabel*, 2> labels_{};
  int front_ = 0;
  int min_lines_ = 0;
  double progress_ = 1.0;  // linear, across delay and fade
  double delay_ = 0.0;     // the share of the change that is delay
  int rise_ = 0;
  QPointer<QVariantAnimation> anim_;
};

}  // namespace login_parts
