// The rolling change of a label's or pill button's text: the widget holds the new text at once,
// and while it is on screen a short-lived Roll paints it in place of its own painting, the old
// text sliding out and fading as the new one slides in from the other side.
#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>

class QAbstractButton;
class QEvent;
class QLabel;
class QWidget;

namespace widgets::onboarding {

struct RollOptions {
  bool up = true;        // the old text leaves upwards, the new one enters from below
  bool pill = false;     // painted as an outlined pill in the accent, else as a plain label
  bool animate = true;   // false: the text changes at once
};

// Sets the text; rolls to it only when asked, the text differs, motion is not reduced and the
// widget is visible. A roll under way ends first, so the next one starts from the held text.
void roll_text(QLabel* target, const QString& text, RollOptions options = {});
void roll_text(QAbstractButton* target, const QString& text, RollOptions options = {});

// One text layer of a frame: how far it stands below its place (px) and how opaque it is.
struct RollLayer {
  double offset = 0.0;
  double opacity = 0.0;
  bool drawn() const { return opacity > 0.01; }
};
struct RollFrame {
  RollLayer old_text;
  RollLayer new_text;
};
// The slide distance for a text area of that height: 0.8 of it, at least 8 px.
double roll_travel(double area_height);
// The two layers at the animation's linear `progress`, eased out.
RollFrame roll_frame(double progress, bool up, double area_height);

// One roll on its target, its Qt child: the target's event filter while it runs, painting both
// texts; it ends when its animation stops for any reason and then deletes itself. Its signals
// come to itself, so a dying target (whose children die before its guards clear) is never
// touched: the destructor reads nothing of it.
class Roll : public QObject {
  Q_OBJECT
 public:
  Roll(QWidget* target, QString old_text, QString new_text, bool up, bool pill);

  // The roll that runs on `target` (its direct child not yet ended), or nullptr.
  static Roll* of(const QWidget* target);

  const QString& old_text() const { return old_; }
  const QString& new_text() const { return new_; }
  bool up() const { return up_; }
  bool pill() const { return pill_; }
  double progress() const { return progress_; }
  bool ended() const { return ended_; }
  QVariantAnimation* animation() const { return anim_; }

  void start();
  // Marks the roll ended, takes the filter off, repaints the target and deletes itself later.
  // Safe at any time and more than once.
  void end();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* target() const;
  void _tick(const QVariant& value);
  void _state(QAbstractAnimation::State new_state, QAbstractAnimation::State old_state);
  void paint(QWidget* target) const;

  QString old_;
  QString new_;
  bool up_;
  bool pill_;
  double progress_ = 0.0;
  bool ended_ = false;
  QVariantAnimation* anim_;
};

}  // namespace widgets::onboarding
