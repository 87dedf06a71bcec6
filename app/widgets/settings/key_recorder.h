// The field that shows the keys opening Search and records new ones: a click (or Return, Enter,
// Space) starts listening, the next combination that may be a shortcut is set, Escape cancels,
// Backspace or Delete puts the default back. Keys another command uses are refused with a note.
// While it listens the application's own shortcuts stay silent, so any key can be pressed into it.
// Keys travel as Qt's portable text ("Ctrl+K") and are shown as the platform writes them.
#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

namespace key_recorder {

// Keys that never make a shortcut alone.
inline constexpr std::array<int, 10> _MODIFIER_KEYS = {
    Qt::Key_Shift,   Qt::Key_Control, Qt::Key_Meta,       Qt::Key_Alt,     Qt::Key_AltGr,
    Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_Super_L, Qt::Key_Super_R};
// The flags that count; the keypad flag and the group switch are dropped.
inline constexpr Qt::KeyboardModifiers _MODIFIERS =
    Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;

// A pressed key as portable text, or none when it cannot be a shortcut on its own: a modifier
// or lock key, a key without a modifier unless it is a function key, or Shift alone with any
// key but a function key.
std::optional<QString> combination(int key, Qt::KeyboardModifiers modifiers);

}  // namespace key_recorder

class KeyRecorder : public QWidget {
  Q_OBJECT
 public:
  // `taken`: portable key text to the name of the command that uses it; copied.
  KeyRecorder(const QString& keys, const QString& default_keys, const QMap<QString, QString>& taken = {},
              QWidget* parent = nullptr);

  // Shows `keys` silently: recording stops and the note is cleared.
  void set_keys(const QString& keys);

  QString keys;
  QString default_keys;
  QMap<QString, QString> taken;
  bool recording = false;
  // The refusal shown while idle; empty when there is none.
  QString note;

 signals:
  // The keys recorded, or "" when the default was put back.
  void changed(const QString& keys);

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _stop();
};
