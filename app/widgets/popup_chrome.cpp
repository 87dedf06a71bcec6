/*
 * Turns the theme's current tokens into one style sheet text. A small formatter writes a selector
 * and its declarations as a rule, and the public function joins these rules in a fixed order. The
 * tokens are read anew on each call and the result is a plain string, so a sheet already set on a
 * widget keeps its old colours until a caller builds and sets it again.
 */
#include "widgets/popup_chrome.h"

#include <QStringList>
#include <initializer_list>
#include <utility>

#include "look/theme.h"

namespace composer {

namespace {

using Declarations = std::initializer_list<std::pair<const char*, QString>>;

// For "QLabel" with background and transparent this gives "QLabel { background: transparent; }".
// Values go in as they stand, so they must already be valid style sheet text.
QString rule(const char* selector, Declarations declarations) {
  QString out = QLatin1String(selector) + QStringLiteral(" { ");
  for (const auto& [name, value] : declarations)
    out += QLatin1String(name) + QStringLiteral(": ") + value + QStringLiteral("; ");
  return out + QLatin1Char('}');
}

}  // namespace

QString _popup_chrome() {
  const theme::ThemeTokens& t = theme::current_tokens();
  // The shared start of the borders; the colour added after it tells them apart: line_strong for
  // panels, line for fields at rest, accent for a field with the focus.
  const QString border = QStringLiteral("1px solid ");
  // "QCalendarWidget QWidget" matches the calendar's views and tool buttons too, and weighs the
  // same as the two-type rules for them, so those must come after it to keep their own
  // backgrounds. The closing QLabel rule lets the panel show through behind texts.
  return rule("QMenu", {{"background", t.bg_elevated},
                        {"color", t.text},
                        {"border", border + t.line_strong},
                        {"border-radius", "16px"},
                        {"padding", "4px"}}) +
         rule("QFrame#OpaquePopup",
              {{"background", t.bg_elevated}, {"border", border + t.line_strong}, {"border-radius", "16px"}}) +
         rule("QCalendarWidget",
              {{"background", t.bg_elevated}, {"color", t.text}, {"border", "none"}, {"border-radius", "12px"}}) +
         rule("QCalendarWidget QWidget", {{"background", t.bg_elevated}}) +
         rule("QCalendarWidget QAbstractItemView", {{"background", t.surface},
                                                    {"selection-background-color", t.accent},
                                                    {"selection-color", theme::accent_ink(t)},
                                                    {"border-radius", "8px"}}) +
         rule("QCalendarWidget QToolButton", {{"background", "transparent"},
                                              {"color", t.text},
                                              {"border", "none"},
                                              {"border-radius", "10px"},
                                              {"padding", "6px 10px"},
                                              {"font-weight", "600"}}) +
         rule("QCalendarWidget QToolButton:hover", {{"background", t.surface_2}}) +
         rule("QCalendarWidget QWidget#qt_calendar_navigationbar",
              {{"background", t.surface}, {"border-radius", "12px"}}) +
         rule("QTimeEdit, QLineEdit#TimeOfDay", {{"background", t.surface},
                                                 {"color", t.text},
                                                 {"border", border + t.line},
                                                 {"border-radius", "12px"},
                                                 {"padding", "8px 10px"}}) +
         // The fields' own mark of the keyboard, which this sheet would hide.
         rule("QTimeEdit:focus, QLineEdit#TimeOfDay:focus", {{"border", border + t.accent}}) +
         rule("QPushButton#primary", {{"background", t.accent},
                                      {"color", t.bg},
                                      {"border", "none"},
                                      {"border-radius", "14px"},
                                      {"padding", "10px 16px"},
                                      {"font-weight", "700"}}) +
         rule("QLabel", {{"background", "transparent"}});
}

}  // namespace composer
