// The gate page frame: the role and kind tables, construction, fitting the card, the keys and
// the keyboard, the still backdrop and the hand-off hooks.
#include "views/sign_in/gate_page.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QShowEvent>
#include <memory>
#include <stdexcept>

#include "look/png_image.h"
#include "system/paths.h"

namespace gate_page {

namespace {

// The sizes a sheet's whole-pixel font-size drops; set on the widget's font instead.
constexpr double NOTE_PX = 11.5;

std::optional<double> fractional_px(const QString& name) {
  if (name == QLatin1String("note") || name == QLatin1String("link")) return NOTE_PX;
  return std::nullopt;
}

}  // namespace

const QString& style(const QString& role) {
  for (const auto& [name, text] : STYLES)
    if (name == role) return text;
  throw std::out_of_range("unknown text role: " + role.toStdString());
}

QString role_name(const QString& role) {
  (void)style(role);  // an unknown role throws here
  QString name = QStringLiteral("gate");
  for (const QString& part : role.split(QLatin1Char('-'))) name += part.left(1).toUpper() + part.mid(1);
  return name;
}

std::pair<QString, QString> button_style(const QString& kind) {
  if (kind == QLatin1String("primary")) return {QStringLiteral("gatePrimary"), PRIMARY_STYLE};
  if (kind == QLatin1String("ghost")) return {QStringLiteral("gateGhost"), GHOST_STYLE};
  if (kind == QLatin1String("link")) return {QStringLiteral("gateLink"), LINK_STYLE};
  throw std::out_of_range("unknown button kind: " + kind.toStdString());
}

const QString& page_sheet() {
  static const QString sheet = [] {
    QString out;
    for (const auto& [role, text] : STYLES) {
      const QString id = QLatin1Char('#') + role_name(role);
      out += id + QStringLiteral(", ") + id + QStringLiteral(" * { ") + text + QStringLiteral(" background: transparent; }");
    }
    return out + PRIMARY_STYLE + GHOST_STYLE + LINK_STYLE + LINK_FOCUS_STYLE;
  }();
  return sheet;
}

void apply_role(QLabel* label, const QString& role) {
  label->setObjectName(role_name(role));
  if (const auto px = fractional_px(role)) login_brand::set_font_px(label, *px);
}

void apply_kind(QPushButton* button, const QString& kind) {
  button->setObjectName(button_style(kind).first);
  if (const auto px = fractional_px(kind)) login_brand::set_font_px(button, *px);
}

// The application icon, decoded once per process; each page scales it as it paints.
const QPixmap& icon_pixmap() {
  static const QPixmap icon = QPixmap::fromImage(png_image::read(paths::resource_path("icon.png")));
  return icon;
}

bool update_panel_showing(const QWidget* widget) {
  const auto* host = widget ? dynamic_cast<const UpdatePanelHost*>(widget->window()) : nullptr;
  return host && host->is_update_panel_visible();
}

}  // namespace gate_page

GatePage::GatePage(QWidget* parent, int card_width, const QString& sheet) : QWidget(parent), card_width_(card_width) {
  setStyleSheet(sheet);
  // The page takes the keyboard only when it hands it itself: Tab never rests on it unmarked.
  setFocusPolicy(Qt::NoFocus);
  logo = new gate_page::SmallLogo(login_parts::LogoMark::Source(gate_page::icon_pixmap));

  card = new login_card::Card;
  card->setFixedWidth(card_width_);
  card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  card_layout = new QVBoxLayout(card);
  card_layout->setContentsMargins(32, 26, 32, 22);
  card_layout->setSpacing(0);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(0);
  column->addStretch(2);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(4);
  column->addWidget(card, 0, Qt::AlignHCenter);
  column->addStretch(3);
}

QLabel* GatePage::_label(const QString& text, const QString& role, Qt::Alignment align, bool wrap, QWidget* parent) {
  (void)gate_page::style(role);  // an unknown role throws before anything is made
  // Made on its parent: a label that moves in is restyled. Its look is only read once it is
  // polished, by which time it wears the role's name.
  auto label = std::make_unique<QLabel>(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align);
  label->setWordWrap(wrap);
  gate_page::apply_role(label.get(), role);
  return label.release();
}

QPushButton* GatePage::_button(const QString& text, const QString& kind) {
  auto button = std::make_unique<QPushButton>(text);
  gate_page::apply_kind(button.get(), kind);
  button->setCursor(Qt::PointingHandCursor);
  // Return presses the button that holds the keyboard, as Space does; outside a dialog that is
  // all it changes.
  button->setAutoDefault(true);
  if (kind == QLatin1String("link"))
    button->setFlat(true);
  else
    button->setFixedHeight(36);
  return button.release();
}

void GatePage::focus_primary() {
  if (gate_page::update_panel_showing(this)) return;
  if (QWidget* widget = primary_widget()) widget->setFocus(Qt::OtherFocusReason);
}

void GatePage::fit_card() {
  card_layout->activate();
  int height = card_layout->totalHeightForWidth(card_width_);
  if (height <= 0) height = card_layout->totalSizeHint().height();
  card->setFixedHeight(height);
}

void GatePage::keyPressEvent(QKeyEvent* event) {
  // No way past a gate page but its own buttons.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void GatePage::showEvent(QShowEvent* event) {
  fit_card();
  QWidget::showEvent(event);
  focus_primary();
}

void GatePage::draw_scene(QPainter& painter, const QRectF& rect) {
  // Past the lights-up: a gate page follows a lit page and never shows the veil lifting.
  login_brand::paint_scene(painter, rect, 0.0, _scene_cache, _glow_centre(), login_brand::LIGHTS_UP + 1.0);
}

void GatePage::paintEvent(QPaintEvent*) {
  if (_bare) return;
  QPainter painter(this);
  draw_scene(painter, QRectF(rect()));
}

void GatePage::paint_backdrop(QPainter& painter, const QRectF& rect) {
  painter.save();
  draw_scene(painter, rect);
  painter.restore();
}

QPointF GatePage::_glow_centre() const { return QPointF(logo->mapTo(this, logo->rect().center())); }

QPointF GatePage::hand_off_card_centre() const { return QPointF(card->mapTo(this, card->rect().center())); }

HandOffPicture GatePage::hand_off_picture() { return _picture(devicePixelRatioF()); }

HandOffPicture GatePage::_picture(double ratio) {
  _bare = true;
  const auto restore = qScopeGuard([this] { _bare = false; });
  QPixmap pixmap(hand_off_size(size(), ratio));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  render_foreground(pixmap);
  return {pixmap, QRectF()};
}

void GatePage::render_foreground(QPaintDevice& target) { render(&target, QPoint(), QRegion(), QWidget::DrawChildren); }
