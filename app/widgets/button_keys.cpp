#include "widgets/button_keys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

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

constexpr Qt::KeyboardModifiers COMMAND_MODIFIERS = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Drops the press before any widget sees it: every widget that presses on Space (Qt's buttons,
// the cards, rows and chips that handle it themselves) then stays as it was.
class SpaceFilter : public QObject {
 public:
  explicit SpaceFilter(QObject* app) : QObject(app) { app->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) || !(key->modifiers() & COMMAND_MODIFIERS))
      return false;
    const auto* widget = static_cast<QWidget*>(watched);
    // Fields keep it for their input methods; a recorder records it.
    return !widget->testAttribute(Qt::WA_InputMethodEnabled) && !widget->property(TAKES_EVERY_KEY).toBool();
  }
};

}  // namespace

void press_only_plain_space() {
  static QPointer<SpaceFilter> one;
  if (!one && QCoreApplication::instance()) one = new SpaceFilter(QCoreApplication::instance());
}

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
