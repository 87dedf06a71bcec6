// What every sheet dialog is built from, so they share one look: the due date as the Qt date
// fields hold it, the big heading, a quieter note, the bottom button row, the frame a sheet
// starts with, and the warning a failed Save check shows. The account and imports sheets build
// from these too.
#pragma once

#include <QDateTime>
#include <QMargins>
#include <QString>
#include <functional>

#include "rules/timefmt.h"

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace dialogs {

// The due's own wall-clock date and time as a local QDateTime, its offset not applied and
// fractions of a second dropped: a due written at 9:00 shows 9:00 whatever offset it carries.
QDateTime _qdatetime(const timefmt::AwareDateTime& value);

// A new word-wrapped plain-text label, 22 px bold in the theme's text colour: big enough that
// the sheet takes it for the dialog's own heading and adds none.
QLabel* _heading(const QString& text);
// A new word-wrapped plain-text label in the muted text colour at `size` px.
QLabel* _muted(const QString& text, int size = 13);
// A new plain-text label with its own style sheet; word wrap as asked.
QLabel* plain_label(const QString& text, const QString& style, bool wrap = true);

// A new link-style push button (object name "link", the pointing hand), never the default.
QPushButton* link_style_button(const QString& text);

// Named at the call: _footer(dialog, accept, {.accept_text = "Save plan", .leading = link}).
struct FooterOptions {
  QString accept_text = QStringLiteral("Save");
  QWidget* leading = nullptr;  // at the left edge, before the stretch
};

// The bottom row: [leading] stretch Cancel <accept>. Cancel rejects the dialog; the accept
// button (object name "primary", the default button) runs `on_accept`, which decides whether
// the dialog closes. Return on any focused button presses that button (button_keys). The
// caller adds the row last in its layout.
QHBoxLayout* _footer(QDialog* dialog, std::function<void()> on_accept, const FooterOptions& options = {});
// The accept and cancel buttons of a row _footer built.
QPushButton* footer_accept(QHBoxLayout* footer);
QPushButton* footer_cancel(QHBoxLayout* footer);

// Steps 1 to 3 of every sheet: makes the dialog a sheet (before anything else), sets its title
// and width limits (0: none) and gives it the vertical layout its contents go into.
struct FrameOptions {
  QString title;
  int min_width = 0;
  int max_width = 0;
  QMargins margins{24, 22, 24, 22};
  int spacing = 14;
};
QVBoxLayout* frame_sheet(QDialog* dialog, const FrameOptions& options);

// The part of a sheet that scrolls where the room under its window's bars is short of what it
// holds: a frameless, see-through scroll area added to `frame`, its body's layout returned. The
// caller fills that body and then adds its _footer to `frame`, so the buttons stay in view. It
// asks for its body's whole height, and lets the sheet shrink to the room it is given.
QVBoxLayout* scrolling_body(QVBoxLayout* frame);

// A failed check's warning over the dialog, titled "Orvane"; the dialog stays open.
void warn(QDialog* dialog, const QString& text);

// `n` with a comma between groups of three digits, whatever the locale: 50000 → "50,000".
QString grouped(long long n);

}  // namespace dialogs
