// The frame of the full-window pages that follow the log-in page (terms, name, What's new): the
// sign-in look's still backdrop lit behind a small logo, over a frosted card fitted to its words.
// One fixed dark look whatever the theme; Esc does nothing; no page takes the keyboard while the
// window's update panel covers it; and the hand-off into the app plays from any of them.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QPushButton>
#include <QRectF>
#include <QString>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "widgets/sign_in/hand_off_page.h"
#include "widgets/sign_in/login_brand.h"
#include "widgets/sign_in/login_card.h"
#include "widgets/sign_in/login_marks.h"
#include "widgets/update/update_panel_host.h"

class QPaintDevice;

namespace gate_page {

// Soft text: running text, notes, the links line, the link button.
inline const QString SOFT = QStringLiteral("rgba(235, 235, 240, 0.72)");

// The six text roles in order, each "color: " + its ink + its declarations.
inline const std::vector<std::pair<QString, QString>> STYLES = {
    {QStringLiteral("card-title"), QStringLiteral("color: ") + login_brand::INK + QStringLiteral("; font-size: 20px; font-weight: 700;")},
    {QStringLiteral("caption"),
     QStringLiteral("color: ") + login_brand::INK_MUTED + QStringLiteral("; font-size: 11px; font-weight: 600; letter-spacing: 1px;")},
    {QStringLiteral("body"), QStringLiteral("color: ") + SOFT + QStringLiteral("; font-size: 13px;")},
    {QStringLiteral("bullet"), QStringLiteral("color: ") + login_brand::INK + QStringLiteral("; font-size: 13px;")},
    {QStringLiteral("note"), QStringLiteral("color: ") + SOFT + QStringLiteral("; font-size: 11.5px;")},
    {QStringLiteral("links"), QStringLiteral("color: ") + SOFT + QStringLiteral("; font-size: 12px;")},
};

inline const QString PRIMARY_STYLE = QStringLiteral(
    "QPushButton#gatePrimary { color: #0B0B0D; border: none; border-radius: 18px; padding: 9px 28px; font-weight: 700; "
    "background: #F2F2F5; }"
    "QPushButton#gatePrimary:hover { background: #FFFFFF; }"
    "QPushButton#gatePrimary:pressed { background: #D9D9DE; }"
    "QPushButton#gatePrimary:disabled { color: rgba(11, 11, 13, 0.45); background: rgba(242, 242, 245, 0.35); }"
    "QPushButton#gatePrimary:focus { outline: none; border: 2px solid rgba(156, 203, 255, 0.9); padding: 7px 26px; }");

inline const QString GHOST_STYLE =
    QStringLiteral("QPushButton#gateGhost { color: ") + login_brand::INK +
    QStringLiteral(
        "; background: rgba(255, 255, 255, 0.06); border: 1px solid rgba(255, 255, 255, 0.16); border-radius: 18px; "
        "padding: 7px 22px; font-weight: 600; }"
        "QPushButton#gateGhost:hover { background: rgba(255, 255, 255, 0.12); border-color: rgba(255, 255, 255, 0.28); }"
        "QPushButton#gateGhost:pressed { background: rgba(255, 255, 255, 0.18); }"
        "QPushButton#gateGhost:focus { border-color: rgba(156, 203, 255, 0.9); }");

inline const QString LINK_STYLE =
    QStringLiteral("QPushButton#gateLink { color: ") + SOFT +
    QStringLiteral(
        "; background: transparent; border: none; font-size: 11.5px; text-decoration: underline; padding: 2px 8px; }"
        "QPushButton#gateLink:hover { color: white; }");

// The link kind's mark while it holds the keyboard: a light-blue outline in the room its padding
// gives, so the button keeps its size.
inline const QString LINK_FOCUS_STYLE = QStringLiteral(
    "QPushButton#gateLink:focus { color: white; border: 1px solid rgba(156, 203, 255, 0.9); border-radius: 6px; "
    "padding: 1px 7px; }");

// The style text of a role; std::out_of_range for a name that is none of the six.
const QString& style(const QString& role);
// The object name a label of a role wears ("card-title": "gateCardTitle"); std::out_of_range
// for a name that is none of the six.
QString role_name(const QString& role);
// The object name and sheet of a button kind ("primary", "ghost", "link"); std::out_of_range
// for any other kind.
std::pair<QString, QString> button_style(const QString& kind);
// The sheet a gate page sets once on itself: each role's style on a transparent background,
// addressed by the role's object name (and, as a label's own sheet would, whatever Qt styles
// as the label's child, such as its tooltip), then the three button kinds and the link's mark.
// Qt parses a sheet and polishes for every widget that has one, so the children carry names, not
// sheets. Built once per process.
const QString& page_sheet();
// Gives `label` a role's object name, which the page's sheet styles, and the sizes a sheet
// cannot carry (fractions of a pixel) as its font.
void apply_role(QLabel* label, const QString& role);
// Gives `button` a kind's object name likewise, and its fractional size.
void apply_kind(QPushButton* button, const QString& kind);

// The application icon, read once per process.
const QPixmap& icon_pixmap();

// True while the update panel of the window holding `widget` covers it; false outside a
// window that has one.
bool update_panel_showing(const QWidget* widget);

// The log-in page's logo, smaller: these pages have more to say.
class SmallLogo : public login_parts::LogoMark {
 public:
  static constexpr int SIZE = 56;
  explicit SmallLogo(const QPixmap& pixmap) : LogoMark(pixmap, SIZE) {}
  explicit SmallLogo(Source source) : LogoMark(std::move(source), SIZE) {}
};

}  // namespace gate_page

class GatePage : public QWidget, public HandOffPage, public PrimaryFocusPage {
  Q_OBJECT
 public:
  static constexpr int CARD_WIDTH = 468;

  // A base constructor cannot ask its subclass, so a page with a wider card passes its width,
  // and a page with controls of its own passes page_sheet() followed by their rules: the one
  // sheet is set before any child exists, so no child is styled twice.
  explicit GatePage(QWidget* parent = nullptr, int card_width = CARD_WIDTH,
                    const QString& sheet = gate_page::page_sheet());

  // A new plain-text label in a role, on `parent` (a page passes its card: Qt restyles a widget
  // each time it moves) or without one; std::out_of_range for an unknown role. It takes the
  // role's look once it is on a gate page.
  static QLabel* _label(const QString& text, const QString& role, Qt::Alignment align = Qt::AlignLeft, bool wrap = true,
                        QWidget* parent = nullptr);
  // A new button of a kind, without parent; std::out_of_range for an unknown kind. Its sheet
  // sizes its box, which Qt reads as soon as the button moves in, so it is named first.
  static QPushButton* _button(const QString& text, const QString& kind);

  // The look is fixed: a new theme only repaints.
  void apply_theme() { update(); }
  // The control the keyboard starts on; the page itself unless a page names another.
  virtual QWidget* primary_widget() { return this; }
  // Gives primary_widget() the keyboard, unless the update panel holds it.
  void focus_primary() override;
  // Fixes the card's height to what its wrapped content needs at the card's width.
  void fit_card();
  int card_width() const { return card_width_; }

  HandOffPicture hand_off_picture() override;
  void paint_backdrop(QPainter& painter, const QRectF& rect) override;
  void paint_rings(QPainter&, const QRectF&, std::optional<double>) override {}
  QPointF hand_off_card_centre() const override;
  // The logo's centre in page coordinates: where the backdrop's light sits.
  QPointF _glow_centre() const;
  // The picture at `ratio` device pixels per logical one; hand_off_picture takes the page's.
  HandOffPicture _picture(double ratio);

  QVariantMap _scene_cache;
  bool _bare = false;
  gate_page::SmallLogo* logo = nullptr;
  login_card::Card* card = nullptr;
  QVBoxLayout* card_layout = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Draws the page's foreground into `target` (children alone, no window background).
  virtual void render_foreground(QPaintDevice& target);

 private:
  void draw_scene(QPainter& painter, const QRectF& rect);

  int card_width_;
};
