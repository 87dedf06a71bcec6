// The application style sheet of a theme, and the two glyph images it names: Qt style sheets
// draw glyphs only from image files.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

#include "look/theme.h"

namespace theme {

// One rule: a selector (a comma-separated list) and its declarations, in order.
struct QssRule {
  QString selector;
  QStringList declarations;
};

// The text form of rules: a leading newline, then each rule as "selector {", one declaration a
// line indented four spaces and ended with ";", and "}".
QString qss_text(const std::vector<QssRule>& rules);
// The application sheet's rules for `t`, in order; makes sure both glyph files exist.
std::vector<QssRule> qss_rules(const ThemeTokens& t);
// The corner radius in px the application's sheet gives a push button of this object name; the
// plain button's for any other name.
int push_button_corner(const QString& object_name);
// The value of a Settings group's "look" property, which picks its rule of the sheet.
QString settings_group_look(bool tahoe_look);
// The application style sheet. The same whatever the look.
QString build_qss(const ThemeTokens& t);

// The per-user folder the glyphs live in: "orvane-glyphs" under $XDG_RUNTIME_DIR, else under
// the user's cache folder. Another local user cannot plant a file there.
QString glyph_dir();
// Path (forward slashes) of "velora-NAME-DIGITS.png" in the glyph folder, drawn as a 48 px
// polyline in the colour when missing or unreadable. A folder that cannot be written still
// gives the path; the sheet then shows no glyph.
QString _glyph_icon(const QString& name, const QString& color_hex, const std::vector<QPoint>& points);
QString _check_icon(const QString& color_hex);
QString _chevron_icon(const QString& color_hex);

}  // namespace theme
