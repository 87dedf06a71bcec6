/*
 * Holds the table of themes and the one that is active, and dresses the application in it. A few
 * base colours per theme are expanded into a full token set, and a process-wide state keeps the
 * active id, the look switch and a ready copy of the colours. apply_theme changes that state
 * first, then sets style, font, palette and style sheet in turn. Painting code reads the state
 * through the small accessors, while menus get a sheet of their own when they are dressed.
 */
#include "look/theme.h"

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "look/focus_style.h"
#include "look/glass_paint.h"
#include "look/theme_qss.h"
#include "platform/win_frame.h"

namespace theme {

namespace {

// Qt's colour parser; an unreadable text reads as black.
QColor parsed_or_black(const QString& text) {
  QColor c(text);
  return c.isValid() ? c : QColor(0, 0, 0);
}

ColorVars vars_of(const ThemeTokens& t) {
  // The values are matched by position, so two swapped here would still compile and show up as
  // wrong colours.
  return ColorVars{t.bg,          t.bg_elevated,   t.surface,    t.surface_2,    t.glass,
                   t.glass_hover, t.panel,         t.panel_soft, t.panel_strong, t.panel_muted,
                   t.border,      t.border_strong, t.text,       t.text_muted,   t.text_dim,
                   t.accent,      t.week,          t.all_time,   t.danger,       t.success};
}

// The module state; apply_theme is its only writer but for the look switch.
struct State {
  QString active = QStringLiteral("moonlight");
  bool tahoe = true;
  ColorVars vars;
  // Reads `active`, which must therefore stay declared above `vars`: members are initialised in
  // order of declaration.
  State() : vars(vars_of(theme_or_default(active))) {}
};

State& state() {
  static State s;
  return s;
}

}  // namespace

// `alpha` is a fraction from 0 to 1, not a byte: #A8B8FF at 0.2 becomes "rgba(168, 184, 255,
// 0.200)". Any alpha within `hex_color` itself is dropped.
QString _rgba(const QString& hex_color, double alpha) {
  QColor c = parsed_or_black(hex_color);
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(QString::asprintf("%.3f", alpha));
}

QString _solid_mix(const QString& base_hex, const QString& over_hex, double amount) {
  QColor base = parsed_or_black(base_hex);
  QColor over = parsed_or_black(over_hex);
  amount = std::clamp(amount, 0.0, 1.0);
  // Rounded to the nearest whole value, not truncated: a red of 0x22 (34) taken 0.3 of the way to
  // 0xA8 (168) is 74.2, written as 4a.
  auto mix = [amount](int b, int o) { return static_cast<int>(std::nearbyint(b + (o - b) * amount)); };
  return QString::asprintf("#%02x%02x%02x", mix(base.red(), over.red()), mix(base.green(), over.green()),
                           mix(base.blue(), over.blue()));
}

// Surfaces, text and the named colours are taken as given; the rest is derived. Glass, panels,
// borders, chips and the scroll colour are the tint at various alphas, so what lies beneath shows
// through. The two `line` tokens are mixed into surface_2 instead and come out opaque. Only
// chip_active and drop_fill derive from the accent. The arguments are all texts, so their order is
// all that tells them apart.
ThemeTokens _make_theme(const QString& id, const QString& name, const QString& bg, const QString& bg_elevated,
                        const QString& surface, const QString& surface_2, const QString& tint, const QString& accent,
                        const QString& week, const QString& all_time, const QString& danger, const QString& success) {
  ThemeTokens t;
  t.id = id;
  t.name = name;
  t.bg = bg;
  t.bg_elevated = bg_elevated;
  t.surface = surface;
  t.surface_2 = surface_2;
  t.glass = _rgba(tint, 0.2);
  t.glass_hover = _rgba(tint, 0.3);
  t.panel = _rgba(tint, 0.26);
  t.panel_soft = _rgba(tint, 0.16);
  t.panel_strong = _rgba(tint, 0.38);
  t.panel_muted = _rgba(tint, 0.1);
  t.border = _rgba(tint, 0.28);
  t.border_strong = _rgba(tint, 0.48);
  t.line = _solid_mix(surface_2, tint, 0.3);
  t.line_strong = _solid_mix(surface_2, tint, 0.52);
  t.text = INK;
  t.text_muted = INK_MUTED;
  t.text_dim = INK_DIM;
  t.accent = accent;
  t.week = week;
  t.all_time = all_time;
  t.danger = danger;
  t.success = success;
  t.tint = tint;
  t.chip = _rgba(tint, 0.18);
  t.chip_active = _rgba(accent, 0.32);
  t.drop_fill = _rgba(accent, 0.22);
  t.scroll = _rgba(tint, 0.36);
  return t;
}

// Built on first use and kept for the life of the process, so pointers and references to its
// entries stay valid. The first entry is what theme_or_default falls back on. Danger and success
// come last and may be left out, but a theme with its own success colour must also pass a danger.
const std::vector<ThemeTokens>& THEMES() {
  static const std::vector<ThemeTokens> themes = [] {
    const QString d = DEFAULT_DANGER;
    const QString s = DEFAULT_SUCCESS;
    return std::vector<ThemeTokens>{
        _make_theme("moonlight", "Moonlight", "#101018", "#16161F", "#1A1A26", "#222232", "#A8B8FF", "#8FB8FF",
                    "#C4A8FF", "#FFD89A"),
        _make_theme("azure", "Deep Blue", "#071018", "#0C1828", "#102238", "#16304C", "#4DA3FF", "#4A9FFF", "#6EC6FF",
                    "#FFB74D"),
        _make_theme("ember", "Solara", "#140A0A", "#1C1010", "#271414", "#341A1A", "#FF6B5C", "#FF6B6B", "#FF8A65",
                    "#FFB74D", "#FF5252", s),
        _make_theme("forest", "Dark Green", "#08110C", "#0E1912", "#14241A", "#1B3022", "#5FCF97", "#5FBF8A", "#81C784",
                    "#FFB74D", d, "#A5D6A7"),
        _make_theme("midnight", "Midnight", "#000000", "#0B0B0D", "#131316", "#1C1C21", "#9DB4FF", "#7AA2FF", "#B79CFF",
                    "#FFD479"),
        _make_theme("graphite", "Graphite", "#0E0F11", "#15171A", "#1C1F23", "#262A2F", "#B8C2CF", "#E6EBF2", "#9AA8B8",
                    "#F2C48D"),
        _make_theme("stone", "Stone", "#12100E", "#191613", "#211D19", "#2C2722", "#D4C4B0", "#E7C79B", "#B9A898",
                    "#A8C5A0"),
        _make_theme("tide", "Tide", "#051315", "#091C1F", "#0E272B", "#143338", "#5EE3D0", "#2CCFBA", "#6CC8F5",
                    "#F7D98B"),
        _make_theme("aurora", "Aurora", "#060F14", "#0A171D", "#0F2129", "#152C36", "#8AF0B4", "#50E3A4", "#3FD0F0",
                    "#C79BFF", d, "#8AF0B4"),
        _make_theme("dusk", "Violet Dusk", "#100C19", "#161222", "#1E182D", "#29203C", "#B9A2FF", "#A98BFF", "#F0A6F7",
                    "#FFD27A"),
        _make_theme("sakura", "Sakura", "#140A0F", "#1C0F16", "#27161F", "#331C29", "#FFA7C8", "#FF7EB6", "#C9B3FF",
                    "#FFD58A"),
        _make_theme("honey", "Honey", "#13100A", "#1B160E", "#251E13", "#312819", "#FFD36B", "#FFC23D", "#FF9F4A",
                    "#B6E36B"),
    };
  }();
  return themes;
}

const ThemeTokens* find_theme(const QString& id) {
  for (const ThemeTokens& t : THEMES())
    if (t.id == id) return &t;
  return nullptr;
}

const ThemeTokens& theme_or_default(const QString& id) {
  const ThemeTokens* t = find_theme(id);
  return t ? *t : THEMES().front();
}

const QString& active_theme() { return state().active; }
// Looked up by id on each call, whereas colors() returns the copy made when the theme was last
// applied.
const ThemeTokens& current_tokens() { return theme_or_default(state().active); }
const ColorVars& colors() { return state().vars; }
bool tahoe() { return state().tahoe; }
// Only the flag changes: nothing here rebuilds the style sheet or asks for a repaint, so the new
// look shows as later calls read it.
void set_tahoe(bool on) { state().tahoe = on; }

QString sheet_panel_background(const ThemeTokens& t) { return sheet_panel_background(t, tahoe()); }

QString sheet_panel_background(const ThemeTokens& t, bool tahoe_look) {
  // The flat fill is the tint at 0.16, the same strength the gradient below has at its middle
  // stop.
  if (!tahoe_look) return t.panel_soft;
  // A little more tint at the top, like light on glass.
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.45 %2, stop:1 %3)")
      .arg(_rgba(t.tint, 0.22), _rgba(t.tint, 0.16), _rgba(t.tint, 0.12));
}

double corner(double radius) { return corner(radius, tahoe()); }

// The minimal look caps the radius at 12: a designed 20 becomes 12, while 8 stays 8. The Tahoe
// look keeps both.
double corner(double radius, bool tahoe_look) { return tahoe_look ? radius : std::min(radius, 12.0); }

QString accent_ink(const ThemeTokens& t) {
  const QString white = QStringLiteral("#FFFFFF");
  const QColor accent(t.accent);
  // Whichever of the two stands out more on the accent wins, and a tie goes to the background
  // colour. Moonlight's pale blue accent gives its dark background roughly 9:1 against about 2:1
  // for white, so the ink is dark.
  return glass_paint::contrast(QColor(t.bg), accent) >= glass_paint::contrast(QColor(white), accent) ? t.bg : white;
}

// Here `alpha` runs from 0 to 255, unlike the fraction _rgba takes.
QColor qcolor(const QString& hex_color, int alpha) {
  QColor c(hex_color);
  c.setAlpha(alpha);
  return c;
}

QColor list_color(const QString& text, const QColor& fallback) {
  const QColor c(text);
  return c.isValid() ? c : fallback;
}

// To be called from the window's own paint event, since Qt lets a widget be painted on only there.
void paint_window_background(QWidget* window) {
  QPainter p(window);
  p.fillRect(window->rect(), QColor(current_tokens().bg));
}

// An empty id applies the active theme again, and an unknown one becomes moonlight, so the
// returned id may differ from the one asked for. The state is set before anything is restyled, so
// that code run by the restyling already reads the new tokens.
QString apply_theme(QApplication* app, const QString& theme_id) {
  State& s = state();
  QString id = theme_id.isEmpty() ? s.active : theme_id;
  if (!find_theme(id)) id = QStringLiteral("moonlight");
  s.active = id;
  const ThemeTokens& t = theme_or_default(id);
  s.vars = vars_of(t);

  // The property on the application remembers that the style is in place, so a change of theme
  // does not install it again.
  if (!app->property("orvaneFusion").toBool()) {
    // Fusion, with the accent ring where the keyboard is.
    QApplication::setStyle(focus_style::make());
    app->setProperty("orvaneFusion", true);
  }
  // A font sized in points reports a pixel size of -1, so it too is replaced; once 14 px is set,
  // later calls leave the font alone.
  if (QApplication::font().pixelSize() != 14) {
    QFont font;
    font.setPixelSize(14);
    QApplication::setFont(font);
  }

  // The palette gives the same colours to whatever is drawn from it and not from the sheet. Text
  // on the highlight uses accent_ink, because the theme's text colour need not be legible on its
  // accent.
  QPalette pal;
  pal.setColor(QPalette::Window, QColor(t.bg));
  pal.setColor(QPalette::WindowText, QColor(t.text));
  pal.setColor(QPalette::Base, QColor(t.surface));
  pal.setColor(QPalette::AlternateBase, QColor(t.surface_2));
  pal.setColor(QPalette::Text, QColor(t.text));
  pal.setColor(QPalette::Button, QColor(t.surface_2));
  pal.setColor(QPalette::ButtonText, QColor(t.text));
  pal.setColor(QPalette::Highlight, QColor(t.accent));
  pal.setColor(QPalette::HighlightedText, QColor(accent_ink(t)));
  pal.setColor(QPalette::ToolTipBase, QColor(t.surface_2));
  pal.setColor(QPalette::ToolTipText, QColor(t.text));
  pal.setColor(QPalette::PlaceholderText, QColor(t.text_dim));
  QApplication::setPalette(pal);

  // A new sheet over the old one makes Qt restyle each widget once for itself and once more for
  // every ancestor (7 to 10 times on the board); by way of no sheet, each widget is restyled
  // twice. Nothing paints in between.
  if (!app->styleSheet().isEmpty()) app->setStyleSheet(QString());
  app->setStyleSheet(build_qss(t));
  return id;
}

// A null `t` means the active theme. The background is translucent and the corners are round,
// which needs the window dress_menu prepares.
QString menu_qss(const ThemeTokens* t) {
  const ThemeTokens& k = t ? *t : current_tokens();
  return qss_text({
      {"QMenu",
       {"background: " + _rgba(k.bg_elevated, MENU_ALPHA), "color: " + k.text, "border: 1px solid " + k.line_strong,
        "border-radius: 12px", "padding: 6px"}},
      {"QMenu::item", {"background: transparent", "padding: 8px 18px", "border-radius: 8px"}},
      {"QMenu::item:selected", {"background: " + _rgba(k.surface_2, 0.9)}},
      {"QMenu::item:disabled", {"color: " + k.text_dim}},
      {"QMenu::separator", {"height: 1px", "background: " + k.line, "margin: 4px 10px"}},
  });
}

// Meant for a menu not yet on screen, because changing the window flags hides a widget that is
// showing. Menus marked with POPUP_PROPERTY are left untouched.
void dress_menu(QMenu* menu) {
  if (menu->property(POPUP_PROPERTY).toBool()) return;
  // The translucent attribute marks a menu whose window was already made over.
  if (!menu->testAttribute(Qt::WA_TranslucentBackground)) {
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    win_frame::square_system_corners(menu);
  }
  // Set on every call, outside the one-time window changes, so a menu dressed again after a theme
  // change takes the new colours.
  menu->setStyleSheet(menu_qss());
}

}  // namespace theme
