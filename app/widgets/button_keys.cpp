#include "widgets/button_keys.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>

#include "shell/guarded_connect.h"

namespace button_keys {

namespace {

constexpr const char* FOLLOWED = "buttonKeysFollowed";

bool is_return(const QKeyEvent* key) {
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
         (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Sees Return only once the focused widget left it unhandled, before QDialog gives it to the
// default button.
class ReturnFilter : public QObject {
 public:
  explicit ReturnFilter(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != dialog_ || event->type() != QEvent::KeyPress) return false;
    if (!is_return(static_cast<QKeyEvent*>(event))) return false;
    bool pressed = false;
    guarded::run([&] { pressed = press_focused(dialog_->focusWidget()); });
    return pressed;
  }

 private:
  QDialog* dialog_;
};

}  // namespace

bool takes_return(const QWidget* focus) {
  const auto* button = qobject_cast<const QAbstractButton*>(focus);
  return button && button->isVisible() && button->isEnabled() && !button->isCheckable();
}

bool press_focused(QWidget* focus) {
  if (!takes_return(focus)) return false;
  static_cast<QAbstractButton*>(focus)->click();
  return true;
}

void follow(QDialog* dialog) {
  if (dialog->property(FOLLOWED).toBool()) return;
  dialog->setProperty(FOLLOWED, true);
  dialog->installEventFilter(new ReturnFilter(dialog));
}

}  // namespace button_keys
