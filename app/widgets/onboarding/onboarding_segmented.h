// The onboarding sheet's choice row: text segments side by side on one track, the chosen one
// on an accent pill that slides to a click. The row is one Tab stop: Left, Right, Home and End
// move the choice, and the keyboard's ring stands round the pill (fields::SegmentRing).
// A click or a key reports a new choice; showing a stored choice is silent. The track,
// segments and pill are dressed by the sheet's style sheet.
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace widgets::onboarding {

struct SegmentedOptions {
  int min_segment = 0;  // a segment's least width, px
  int pad = 30;         // added to a label's bold 13 px width
};

class Segmented : public QFrame {
  Q_OBJECT
 public:
  using Option = std::pair<QString, QVariant>;
  static constexpr int SLIDE_MS = 240;

  // At least one option (std::invalid_argument otherwise); the first is chosen, silently.
  explicit Segmented(QList<Option> options, QWidget* parent = nullptr, SegmentedOptions sizes = {});

  const QList<Option>& options() const { return options_; }
  const std::vector<QPushButton*>& buttons() const { return buttons_; }
  QVariant value() const { return value_; }
  // Shows `value` as the choice, the pill sliding there when asked to move; a value that is no
  // option changes nothing. Never reports a choice.
  void set_value(const QVariant& value, bool animate = false);
  // The first segment whose option holds the value.
  QPushButton* current_button() const;

  // The click and key path.
  void _pick(const QVariant& value);
  // Puts the pill on the chosen segment: a slide, or a jump when not asked to move, under
  // reduced motion or while hidden. Nothing before the segments are laid out.
  void _place(bool animate);

  QFrame* _pill;
  QWidget* _ring;
  QPointer<QPropertyAnimation> _anim;

 signals:
  void changed(const QVariant& value);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // On the next turn, the pill jumps onto the chosen segment as then laid out.
  void place_later();

  QList<Option> options_;
  QVariant value_;
  std::vector<QPushButton*> buttons_;
};

}  // namespace widgets::onboarding
