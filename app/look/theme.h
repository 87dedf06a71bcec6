// The colour vocabulary: twelve dark themes, each derived from eight chosen colours, the theme
// and look in force, and applying a theme to the application and its context menus.
// Painters read current_tokens(), colors() and tahoe() when they paint and keep no copy, so a
// theme or look change shows at each widget's next repaint.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

class QApplication;
class QMenu;
class QWidget;

namespace theme {

// Text inks shared by every theme.
inline const QString INK = QStringLiteral("#F5F5F7");
inline const QString INK_MUTED = QStringLiteral("#A1A1AA");
inline const QString INK_DIM = QStringLiteral("#6F6F78");

inline const QString DEFAULT_DANGER = QStringLiteral("#FF6B6B");
inline const QString DEFAULT_SUCCESS = QStringLiteral("#81C784");

// A popup with its own opaque look sets this property to true and dress_menu leaves it alone.
inline constexpr const char* POPUP_PROPERTY = "orvanePopup";
// Opacity of a dressed menu's raised background.
inline constexpr double MENU_ALPHA = 0.86;

// One theme's tokens. Every field but id and name is a colour text: "#RRGGBB" or the
// rgba(R, G, B, A) text _rgba writes.
struct ThemeTokens {
  QString id;
  QString name;
  QString bg;
  QString bg_elevated;
  QString surface;
  QString surface_2;
  QString glass;
  QString glass_hover;
  QString panel;
  QString panel_soft;
  QString panel_strong;
  QString panel_muted;
  QString border;
  QString border_strong;
  QString line;
  QString line_strong;
  QString text;
  QString text_muted;
  QString text_dim;
  QString accent;
  QString week;
  QString all_time;
  QString danger;
  QString success;
  QString tint;
  QString chip;
  QString chip_active;
  QString drop_fill;
  QString scroll;

  bool operator==(const ThemeTokens&) const = default;
};

// The colour variables: the tokens of the applied theme that widgets read most.
struct ColorVars {
  QString BG, BG_ELEVATED, SURFACE, SURFACE_2;
  QString GLASS, GLASS_HOVER;
  QString PANEL, PANEL_SOFT, PANEL_STRONG, PANEL_MUTED;
  QString BORDER, BORDER_STRONG;
  QString TEXT, TEXT_MUTED, TEXT_DIM;
  QString TODAY, WEEK, ALL_TIME;
  QString DANGER, SUCCESS;
};

// ---- Colour texts -------------------------------------------------------------------------

// "rgba(R, G, B, A)" with A written with three decimals, unclamped; an unreadable colour is black.
QString _rgba(const QString& hex_color, double alpha);
// `over_hex` laid over `base_hex` at `amount` (clamped to 0..1), opaque, lower-case "#rrggbb";
// channels round half to even. Style sheets need opaque borders: translucent ones notch at
// rounded corners.
QString _solid_mix(const QString& base_hex, const QString& over_hex, double amount);
// A whole record from the eight chosen colours (and the optional danger and success).
ThemeTokens _make_theme(const QString& id, const QString& name, const QString& bg, const QString& bg_elevated,
                        const QString& surface, const QString& surface_2, const QString& tint, const QString& accent,
                        const QString& week, const QString& all_time, const QString& danger = DEFAULT_DANGER,
                        const QString& success = DEFAULT_SUCCESS);

// ---- The themes and the state in force ----------------------------------------------------

// The twelve themes in their fixed order, built once and shared for the life of the process.
const std::vector<ThemeTokens>& THEMES();
// The theme with that id, or nullptr.
const ThemeTokens* find_theme(const QString& id);
// The theme with that id, else moonlight.
const ThemeTokens& theme_or_default(const QString& id);

// Id of the applied theme ("moonlight" until a theme is applied).
const QString& active_theme();
// The applied theme's record: the same shared record until the theme changes.
const ThemeTokens& current_tokens();
// The applied theme's colour variables.
const ColorVars& colors();

// The look: true is the Tahoe look (glass, depth, soft light), false the minimal one.
bool tahoe();
// Set by start-up from the "tahoe_look" setting and by the look switch, which then re-apply
// the active theme.
void set_tahoe(bool on);

// ---- Helpers that follow the look ---------------------------------------------------------

// Style-sheet background of a group or preview panel inside a sheet.
QString sheet_panel_background(const ThemeTokens& t);
// The same for a named look (true: Tahoe), for sheets that carry both.
QString sheet_panel_background(const ThemeTokens& t, bool tahoe_look);
// A panel's corner radius in the current look: unchanged with Tahoe, at most 12 without.
double corner(double radius);
// The same for a named look (true: Tahoe).
double corner(double radius, bool tahoe_look);
// The ink of what lies on the accent (selected text, an on switch's knob): the theme's
// background or white, whichever reads better there. Every theme is dark and its text light, so
// the light text on a light accent would not read.
QString accent_ink(const ThemeTokens& t);
// The colour of a colour text with its alpha set to `alpha` (0..255).
QColor qcolor(const QString& hex_color, int alpha = 255);
// A list colour as stored, or `fallback` when it is empty or does not read as a colour (another
// client may have written a text that is no colour: it counts as none).
QColor list_color(const QString& text, const QColor& fallback);
// Fills a top-level window with the theme's background: the style sheet leaves it unpainted.
void paint_window_background(QWidget* window);

// ---- Applying -----------------------------------------------------------------------------

// Puts a theme in force: the active id, the colour variables, Fusion (once), the 14 px font,
// the palette and the style sheet. An empty id keeps the active theme, an unknown one gives
// moonlight. Answers the id applied.
QString apply_theme(QApplication* app, const QString& theme_id = QString());
// The style sheet of a dressed menu, from `t` or the current tokens.
QString menu_qss(const ThemeTokens* t = nullptr);
// Makes a menu a translucent glass popup; frameless and translucent once, its sheet each call.
void dress_menu(QMenu* menu);

}  // namespace theme
