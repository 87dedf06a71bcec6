// The panel as a widget: the card's styling from the theme, fitting over the host and placing the
// card, staying on top, painting the dim and the light under the card, and swallowing input.
#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "look/theme.h"
#include "rules/floor_division.h"
#include "shell/guarded_connect.h"
#include "widgets/controls.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/sign_in/login_brand.h"
#include "widgets/style_sheet.h"
#include "widgets/update/update_panel.h"
#include "widgets/update/update_rings.h"

namespace update_panel {

namespace {

constexpr int ROOM = 32;        // the card keeps this much of the panel free, across and down
constexpr int MIN_WIDTH = 300;
constexpr int MIN_HEIGHT = 200;
constexpr int MIN_TOP = 12;
constexpr int MIDDLE_INSET = 24;  // inside this band the opaque card covers everything
constexpr double LINE_PX = 13.5;
constexpr double STATUS_PX = 12.5;

// A new font only when the size differs: each one relays the label out.
void keep_font_px(QWidget* widget, double px) {
  // The font is compared in points, so px is converted with the widget's vertical DPI: 13.5 px at
  // 96 dpi is 10.125 pt. A font set in pixels reports -1 here and is therefore always set anew.
  if (std::abs(widget->font().pointSizeF() - px * 72.0 / widget->logicalDpiY()) > 1e-6) login_brand::set_font_px(widget, px);
}

}  // namespace

// ---- Styling ---------------------------------------------------------------------------------

void UpdatePanel::_restyle() {
  const theme::ThemeTokens& t = theme::current_tokens();
  widgets::set_style_sheet(_eyebrow, "color: " + t.text_muted +
                                         "; font-size: 11px; font-weight: 700; letter-spacing: 1.2px; background: transparent;");
  widgets::set_style_sheet(_heading, "color: " + t.text + "; font-size: 24px; font-weight: 800; background: transparent;");
  widgets::set_style_sheet(_sub, "color: " + t.text_muted + "; font-size: 13.5px; background: transparent;");
  widgets::set_style_sheet(_lead, "color: " + t.text + "; font-size: 13.5px; font-weight: 500; background: transparent;");
  // A sheet takes whole pixels only and drops these sizes: the fonts carry them.
  keep_font_px(_sub, LINE_PX);
  keep_font_px(_lead, LINE_PX);
  for (QLabel* label : _status->labels()) {
    widgets::set_style_sheet(label, "color: " + t.text_muted +
                                        "; font-size: 12.5px; font-weight: 600; background: transparent;");
    keep_font_px(label, STATUS_PX);
  }
  widgets::set_style_sheet(_card, QStringLiteral("QFrame#updateCard { background: transparent; border: none; }"));
  _progress->colours = {controls::_color(t.accent), controls::_color(t.week), controls::_color(t.all_time)};
  _progress->done_colour = controls::_color(t.success);
  _restyle_buttons();
}

// Colours are read from the theme in force at the call and baked into the text, so a theme change
// needs new sheets. lighter(110) and darker(110) shift the accent by about a tenth for hover and
// press.
QString UpdatePanel::_button_sheet(bool primary) {
  const theme::ThemeTokens& t = theme::current_tokens();
  if (primary) {
    const QColor accent = controls::_color(t.accent);
    return "QPushButton#primary { border-radius: 19px; padding: 8px 20px; background: " + t.accent + "; color: " + t.bg +
           "; border: none; font-weight: 700; }QPushButton#primary:hover { background: " + accent.lighter(110).name() +
           "; }QPushButton#primary:pressed { background: " + accent.darker(110).name() + "; }";
  }
  return "QPushButton { border-radius: 19px; padding: 8px 16px; background: " + t.panel_soft + "; border: 1px solid " +
         t.line + "; color: " + t.text + "; font-weight: 600; }QPushButton:hover { background: " + t.chip_active + "; }";
}

// Both sheets are built once per pass and shared by the row. The entries are weak pointers, so a
// button that was deleted meanwhile is skipped.
void UpdatePanel::_restyle_buttons() {
  const QString primary = _button_sheet(true), plain = _button_sheet(false);
  for (const auto& [key, b] : _buttons)
    if (b) widgets::set_style_sheet(b, b->objectName() == QLatin1String("primary") ? primary : plain);
}

// ---- Placement -------------------------------------------------------------------------------

void UpdatePanel::_place() {
  QWidget* host = parentWidget();
  if (!host) return;
  if (geometry() != host->rect()) {
    setGeometry(host->rect());  // the resize that follows places the card
    return;
  }
  // With the geometry unchanged Qt sends no resize event, so the card has to be placed from here.
  _place_card();
}

// The minimums win over ROOM in a small panel: at 320 px wide, min(500, 288) is raised to 300 and
// leaves 10 px a side. At 220 px tall the card stays 200 high, and its centred top of 10 becomes
// MIN_TOP, 12.
void UpdatePanel::_place_card() {
  int w = std::max(MIN_WIDTH, std::min(CARD_WIDTH, width() - ROOM));
  // A row whose labels need more than that in the font in force widens the card, within the
  // panel's room, rather than cutting a label.
  if (QLayout* layout = _card->layout()) w = std::max(w, std::min(layout->minimumSize().width(), width() - ROOM));
  // The width must be final before this, since wrapped text decides the height. A layout that
  // gives no height for a width falls back to the card's size hint.
  int h = 0;
  if (QLayout* layout = _card->layout(); layout && layout->hasHeightForWidth()) h = layout->heightForWidth(w);
  if (h <= 0) h = _card->sizeHint().height();
  h = std::max(MIN_HEIGHT, std::min(h, height() - ROOM));
  int top = std::max(MIN_TOP, static_cast<int>(floor_division::floor_div(height() - h, 2)));
  // At _arrive 0 the card sits the full RISE of 28 px low. OutBack runs past 1 before it settles,
  // so the offset turns negative for a moment and the card rises slightly above its place. Reduced
  // motion skips the movement.
  if (_arrive < 1.0 && !_reduce) {
    QEasingCurve rise(QEasingCurve::OutBack);
    rise.setOvershoot(1.05);
    top += static_cast<int>(std::nearbyint(RISE * (1.0 - rise.valueForProgress(_arrive))));
  }
  const int left = static_cast<int>(floor_division::floor_div(width() - w, 2));
  _card->setGeometry(left, top, w, h);
  // The card's rect starts at 0,0, so the glow covers it in the card's own coordinates; lowering
  // it lets its siblings paint on top.
  _glow->setGeometry(_card->rect());
  _glow->lower();
}

void UpdatePanel::_on_theme_changed() {
  // Labels, rings and buttons keep the colours they were styled with: a shown screen follows a
  // new theme at once, a hidden one at its next screen.
  if (!isVisible()) return;
  _restyle();
  // The window picture was taken in the old theme. The update() after it is still needed, because
  // _drop_under() does nothing when there is no picture.
  _drop_under();
  update();
}

void UpdatePanel::_keep_on_top() {
  if (!isVisible()) return;
  raise();
  hold_focus();
}

bool UpdatePanel::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched != parentWidget()) return false;
  if (type == QEvent::Resize) {
    guarded::run([this] { _place(); });
  } else if (type == QEvent::ChildAdded && isVisible()) {
    // ChildAdded arrives while the new child is still being constructed, so raising waits for the
    // next turn of the event loop. With the panel as context, the call is dropped if the panel is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { guarded::run([this] { _keep_on_top(); }); });
  }
  // The host's events are only watched, never consumed.
  return false;
}

// ---- Shown, hidden, resized ------------------------------------------------------------------

void UpdatePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded::run([this] {
    // The picture has the old size, so it goes before the card is placed anew.
    _drop_under();
    _place_card();
  });
}

void UpdatePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // _wants_clock() is false while hidden, so a clock refused then gets its chance here.
  guarded::run([this] { _wake_clock(); });
}

void UpdatePanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  guarded::run([this] {
    // A panel shown again starts from rest: no half-done arrival, lift or crossfade survives.
    if (_arrival) {
      // Stopping an animation midway does not emit finished(), hence the direct call to
      // _arrived().
      _arrival->stop();
      _arrived();
    }
    _clock->stop();
    _drop_under();
    _warmth = _warm_to;
    // The last intro group ends 0.82 s after the start, so 10 s ahead puts every label at its end:
    // _lift() removes the opacity effects and restores the margins. This must precede the reset,
    // without which _intro_step() would return early.
    _intro_step(_now() + 10.0);
    _intro_at.reset();
    _status->finish_now();
  });
}

// ---- Painting --------------------------------------------------------------------------------

QColor UpdatePanel::_dim() const {
  QColor dim = controls::_color(theme::current_tokens().bg);
  // The dim is complete at _arrive 0.625, ahead of the card. At 0.25 the curve gives 1 - 0.6³ =
  // 0.784, so alpha is 160 of 205, or 186 of 238 on a critical screen.
  const double fade = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::min(1.0, _arrive * 1.6));
  dim.setAlpha(std::clamp(static_cast<int>((_critical ? 238 : 205) * fade), 0, 255));
  return dim;
}

void UpdatePanel::paintEvent(QPaintEvent* event) {
  // This is the same band _outside_card() leaves out of its updates, so the MIDDLE_INSET of both
  // files must change together.
  const QRect middle = _card->geometry().adjusted(MIDDLE_INSET, MIDDLE_INSET, -MIDDLE_INSET, -MIDDLE_INSET);
  if (event->region().subtracted(QRegion(middle)).isEmpty()) return;
  guarded::run([this] {
    ++_painters;
    QPainter painter(this);
    const QColor dim = _dim();
    const std::optional<update_aura::Look> light = look();
    if (light && !_mode.isEmpty()) {
      // The rings' centre is mapped into panel coordinates, the ones the painter works in.
      const QPointF focus = _progress->mapTo(this, QPointF(_progress->rect().center()));
      _backdrop.paint(painter, QRectF(rect()), QRectF(_card->geometry()), focus, *light, _under ? &*_under : nullptr,
                      dim, devicePixelRatioF());
      return;
    }
    if (_under) painter.drawPixmap(0, 0, *_under);
    painter.fillRect(rect(), dim);
  });
}

// ---- Input -----------------------------------------------------------------------------------

void UpdatePanel::mousePressEvent(QMouseEvent* event) { event->accept(); }
// An ignored mouse or wheel event would travel on to the parent, which is the host beneath.
void UpdatePanel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void UpdatePanel::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void UpdatePanel::wheelEvent(QWheelEvent* event) { event->accept(); }

void UpdatePanel::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (event->key() != Qt::Key_Escape || _critical) return;
  // The order decides: a row with both LATER and OK answers Escape with LATER, and a row with none
  // of the three does nothing.
  for (const QString& key : {LATER, CANCEL, OK})
    if (button(key)) {
      // Leaving after the first match keeps one press to one action, even if the receiver swaps
      // the buttons.
      emit action(key);
      return;
    }
}

bool UpdatePanel::focusNextPrevChild(bool next) {
  std::vector<QPushButton*> usable;
  for (const auto& entry : _buttons)
    if (entry.second && entry.second->isVisible() && entry.second->isEnabled()) usable.push_back(entry.second);
  // With nothing to focus the panel takes the keyboard itself, and returning true stops Tab from
  // moving on to the window.
  if (usable.empty()) {
    setFocus(Qt::TabFocusReason);
    return true;
  }
  const auto n = static_cast<std::int64_t>(usable.size());
  const auto at = std::find(usable.begin(), usable.end(), QApplication::focusWidget());
  std::int64_t to = next ? 0 : n - 1;
  // floor_mod wraps both ways: of three buttons, 2 + 1 gives 0 and 0 - 1 gives 2, where % would
  // give -1. Focus outside the row enters at the first button, or at the last going backwards.
  if (at != usable.end()) to = floor_division::floor_mod(static_cast<std::int64_t>(at - usable.begin()) + (next ? 1 : -1), n);
  usable[static_cast<std::size_t>(to)]->setFocus(Qt::TabFocusReason);
  return true;
}

}  // namespace update_panel
