/*
 * Records a shortcut from the keyboard and paints the field that shows it. A click or a plain
 * Return, Enter or Space turns recording on; keyPressEvent then checks each press for cancel, for
 * default, for being a valid combination and for being taken. A press that forms no shortcut
 * leaves it listening, and the other outcomes go through _stop. paintEvent draws from recording,
 * note and keys alone, so changes to them are followed by update().
 */
#include "widgets/settings/key_recorder.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>

#include <algorithm>

#include "look/theme.h"
#include "system/shortcuts.h"
#include "widgets/button_keys.h"

namespace key_recorder {

std::optional<QString> combination(int key, Qt::KeyboardModifiers modifiers) {
  if (key == 0 || key == Qt::Key_unknown) return std::nullopt;
  if (std::find(_MODIFIER_KEYS.begin(), _MODIFIER_KEYS.end(), key) != _MODIFIER_KEYS.end()) return std::nullopt;
  const Qt::KeyboardModifiers held = modifiers & _MODIFIERS;
  const bool function_key = key >= Qt::Key_F1 && key <= Qt::Key_F35;
  // With K, Ctrl gives "Ctrl+K", while Shift or nothing gives none. F5 passes bare, and Shift+F5
  // gives "Shift+F5".
  if (!function_key && (held == Qt::NoModifier || held == Qt::ShiftModifier)) return std::nullopt;
  const QString text =
      QKeySequence(QKeyCombination(held, static_cast<Qt::Key>(key))).toString(QKeySequence::PortableText);
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace key_recorder

KeyRecorder::KeyRecorder(const QString& keys_text, const QString& default_text, const QMap<QString, QString>& taken_map,
                         QWidget* parent)
    : QWidget(parent), keys(keys_text), default_keys(default_text), taken(taken_map) {
  setFixedSize(170, 34);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Keys that open Search"));
  // Listening, it records Ctrl+Space as any other keys; idle, it starts only on a plain press.
  setProperty(button_keys::TAKES_EVERY_KEY, true);
}

void KeyRecorder::set_keys(const QString& keys_text) {
  keys = keys_text;
  recording = false;
  note.clear();
  update();
}

void KeyRecorder::_stop() {
  recording = false;
  update();
}

bool KeyRecorder::event(QEvent* event) {
  // The press that follows comes here instead of triggering a menu key or Search itself.
  if (recording && event->type() == QEvent::ShortcutOverride) {
    // Qt sends this before it looks for a matching shortcut; once accepted, the same press arrives
    // in keyPressEvent as an ordinary key.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void KeyRecorder::mousePressEvent(QMouseEvent*) {
  // Key presses reach only the focused widget, and losing the focus ends the recording.
  setFocus(Qt::MouseFocusReason);
  recording = !recording;
  note.clear();
  update();
}

void KeyRecorder::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The mask drops the keypad flag, so Enter on the keypad counts as bare too.
  const bool bare = !(event->modifiers() & key_recorder::_MODIFIERS);
  if (!recording) {
    if (bare && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
      recording = true;
      update();
      return;
    }
    // QWidget ignores the key, which lets it travel on to the parent; an idle field thus leaves
    // Escape to the dialog.
    QWidget::keyPressEvent(event);
    return;
  }
  // Every press while listening is used up here: Escape must not close the dialog around.
  event->accept();
  if (key == Qt::Key_Escape && bare) {
    _stop();
    return;
  }
  // Only the bare keys reset: Ctrl+Backspace falls through and can be recorded.
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && bare) {
    keys = default_keys;
    note.clear();
    _stop();
    emit changed(QString());
    return;
  }
  const std::optional<QString> text = key_recorder::combination(key, event->modifiers());
  // Holding Ctrl arrives as a press of its own. Returning with recording still on lets the K that
  // follows complete "Ctrl+K".
  if (!text) return;
  if (const auto it = taken.constFind(*text); it != taken.constEnd()) {
    // A refusal leaves keys as they were and emits nothing. The lookup uses portable text, and
    // only the note uses the platform's form.
    note = shortcuts::native(*text) + QStringLiteral(" is ") + it.value();
    _stop();
    return;
  }
  keys = *text;
  note.clear();
  _stop();
  emit changed(*text);
}

void KeyRecorder::focusOutEvent(QFocusEvent* event) {
  _stop();
  QWidget::focusOutEvent(event);
}

void KeyRecorder::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor(recording ? t.accent : t.line), 1.0));
  p.setBrush(QColor(t.surface_2));
  p.drawRoundedRect(box, 10, 10);

  QFont font = this->font();
  font.setPixelSize(13);
  font.setWeight(QFont::DemiBold);
  QString text;
  QString ink;
  if (recording) {
    text = QStringLiteral("Press keys");
    ink = t.text_muted;
  } else if (!note.isEmpty()) {
    text = note;
    ink = t.danger;
    font.setWeight(QFont::Normal);
    font.setPixelSize(12);
  } else {
    text = shortcuts::native(keys);
    ink = t.text;
  }
  p.setFont(font);
  p.setPen(QColor(ink));
  // Leaves 8 px on each side: the box is 169 wide, so the text gets 153 before it is elided.
  const int room = static_cast<int>(box.width() - 16);
  p.drawText(box, Qt::AlignCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, room));
}
