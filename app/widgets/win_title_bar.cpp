/*
 * Draws the caption glyphs, the buttons that use them, and the bar that holds the buttons beside
 * the icon and the menus. A click goes through _system_command to post_, which is the caller's
 * function or a system command posted to the window's handle, so the bar does not change the
 * window's state itself. It learns the outcome by filtering the window's events and copies the
 * maximized state into the max button for its next paint. Glyph colours are read from the theme at
 * each paint, but the style sheet changes only in apply_theme, so a new theme needs that call.
 */
#include "widgets/win_title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

#include "platform/win_frame.h"
#include "shell/guarded_connect.h"
#include "widgets/controls.h"
#include "widgets/style_sheet.h"

namespace win_title_bar {

namespace {

constexpr int ICON_SIZE = 20;
constexpr int WASH_ALPHA = 22;
constexpr int DOWN_ALPHA = 36;
constexpr double RADIUS = 1.5;

QString tool_tip_of(const QString& kind) {
  if (kind == QLatin1String("min")) return QStringLiteral("Minimize");
  if (kind == QLatin1String("max")) return QStringLiteral("Maximize");
  if (kind == QLatin1String("close")) return QStringLiteral("Close");
  throw std::out_of_range("no caption button of kind '" + kind.toStdString() + "'");
}

}  // namespace

void paint_caption(QPainter& painter, const QRectF& rect, const CaptionLook& look, const theme::ThemeTokens& tokens) {
  const bool lit = look.hover || look.down;
  QColor glyph = controls::_color(look.active ? tokens.text : tokens.text_dim);
  // The close button's red is fixed rather than taken from the theme, so its glyph turns white
  // even in an inactive window, where it would otherwise be text_dim.
  if (look.kind == QLatin1String("close") && lit) {
    painter.fillRect(rect, QColor(look.down ? "#B2271A" : "#C42B1C"));
    glyph = QColor("#FFFFFF");
  } else if (lit) {
    painter.fillRect(rect, controls::rgba(tokens.text, look.down ? DOWN_ALPHA : WASH_ALPHA));
  }
  // The wash is filled before antialiasing is turned on, and save and restore keep the pen, brush
  // and hint from leaking into the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(glyph, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Glyphs are laid out around the centre: in a rect 40 wide starting at x 0, cx is 20 and the
  // minimize line runs from 15 to 25.
  const double cx = rect.x() + rect.width() / 2.0;
  const double cy = rect.y() + rect.height() / 2.0;
  if (look.kind == QLatin1String("min")) {
    painter.drawLine(QPointF(cx - 5, cy), QPointF(cx + 5, cy));
  } else if (look.kind == QLatin1String("max") && !look.maximized) {
    painter.drawRoundedRect(QRectF(cx - 5, cy - 5, 10, 10), RADIUS, RADIUS);
  } else if (look.kind == QLatin1String("max")) {
    // The front square covers cx-5 to cx+3 and cy-3 to cy+5. The two lines add just the top and
    // right edges of a square behind it, so the picture stays in the same 10 by 10 box as the
    // maximize glyph.
    painter.drawRoundedRect(QRectF(cx - 5, cy - 3, 8, 8), RADIUS, RADIUS);
    painter.drawLine(QPointF(cx - 3, cy - 5), QPointF(cx + 3.5, cy - 5));
    painter.drawLine(QPointF(cx + 5, cy - 3.5), QPointF(cx + 5, cy + 3));
  } else {
    // Any kind other than "min" and "max" ends up here as a cross. CaptionButton refuses unknown
    // kinds, but a direct caller of paint_caption gets no such check.
    painter.drawLine(QPointF(cx - 5, cy - 5), QPointF(cx + 5, cy + 5));
    painter.drawLine(QPointF(cx + 5, cy - 5), QPointF(cx - 5, cy + 5));
  }
  painter.restore();
}

CaptionButton::CaptionButton(const QString& kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
  // Looking up the tip doubles as the check of the kind, since it throws for an unknown one before
  // the button is set up.
  const QString tip = tool_tip_of(kind);
  setFixedSize(win_frame::BUTTON_WIDTH, win_frame::BAR_HEIGHT);
  // Without focus, a click on a caption button leaves the keyboard where it was in the window.
  setFocusPolicy(Qt::NoFocus);
  // Makes Qt repaint the button when the pointer enters or leaves, which paintEvent needs because
  // it reads underMouse() just while painting.
  setAttribute(Qt::WA_Hover, true);
  setToolTip(tip);
}

QSize CaptionButton::sizeHint() const { return {win_frame::BUTTON_WIDTH, win_frame::BAR_HEIGHT}; }

void CaptionButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QWidget* top = window();
  paint_caption(painter, QRectF(rect()),
                {kind_, maximized, underMouse(), isDown(), top == nullptr || top->isActiveWindow()},
                theme::current_tokens());
}

// The background rule selects by object name, so it must match the name the TitleBar constructor
// sets. The menu bar is transparent to let that background show through.
QString bar_sheet(const theme::ThemeTokens& tokens) {
  const QString indent = QStringLiteral("\n            ");
  return indent + QStringLiteral("QWidget#winTitleBar { background: ") + tokens.bg + QStringLiteral("; }") + indent +
         QStringLiteral("QMenuBar { background: transparent; padding: 0px 2px; }") + indent +
         QStringLiteral("QMenuBar::item { padding: 3px 9px; margin: 3px 0px 4px 0px; background: transparent; "
                        "border-radius: 6px; }") +
         indent + QStringLiteral("QMenuBar::item:selected { background: ") + tokens.glass_hover +
         QStringLiteral("; }") + indent;
}

TitleBar::TitleBar(QWidget* window, QMenuBar* menu_bar_, Post post) : QWidget(window), _window(window) {
  // The default post asks for winId() at each click instead of keeping the handle, because Qt can
  // recreate a window's native handle.
  post_ = post ? std::move(post) : Post([this](int command) {
    win_frame::native().post_system_command(static_cast<std::intptr_t>(_window->winId()), command);
  });
  setObjectName(QStringLiteral("winTitleBar"));
  setFixedHeight(win_frame::BAR_HEIGHT);
  // A QWidget subclass does not paint its style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 0, 0);
  layout->setSpacing(4);
  icon = new QLabel(this);
  icon->setFixedSize(ICON_SIZE, ICON_SIZE);
  // The mouse passes through the icon to the bar, so the icon counts as caption too.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  layout->addWidget(icon, 0, Qt::AlignVCenter);
  menu_bar = menu_bar_;
  // The menu bar becomes a child of this bar, which from then on deletes it. The Maximum policy
  // stops it growing past its size hint, and the stretch after it leaves empty caption to drag.
  menu_bar->setParent(this);
  menu_bar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  layout->addWidget(menu_bar, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  min_button = new CaptionButton(QStringLiteral("min"), this);
  max_button = new CaptionButton(QStringLiteral("max"), this);
  close_button = new CaptionButton(QStringLiteral("close"), this);
  for (CaptionButton* button : {min_button, max_button, close_button}) layout->addWidget(button);
  guarded::guarded_connect(min_button, &QAbstractButton::clicked, this,
                           [this] { _system_command(win_frame::SC_MINIMIZE); });
  guarded::guarded_connect(max_button, &QAbstractButton::clicked, this, [this] {
    // The state is read at click time from the window, not from the button's copy.
    _system_command(_window->isMaximized() ? win_frame::SC_RESTORE : win_frame::SC_MAXIMIZE);
  });
  guarded::guarded_connect(close_button, &QAbstractButton::clicked, this,
                           [this] { _system_command(win_frame::SC_CLOSE); });
  // The filter goes in after the icon and the buttons exist, because eventFilter uses them without
  // null checks.
  window->installEventFilter(this);
  set_icon(window->windowIcon());
  apply_theme();
}

void TitleBar::set_icon(const QIcon& shown) {
  // A ratio of 1.5 asks for a 30 pixel picture to fill the 20 unit label sharply; a null icon
  // clears the label.
  double ratio = devicePixelRatioF();
  if (ratio == 0.0) ratio = 1.0;
  icon->setPixmap(shown.isNull() ? QPixmap() : shown.pixmap(QSize(ICON_SIZE, ICON_SIZE), ratio));
}

void TitleBar::apply_theme() {
  widgets::set_style_sheet(this, bar_sheet(theme::current_tokens()));
  for (CaptionButton* button : {min_button, max_button, close_button}) button->update();
}

bool TitleBar::is_caption(const QPoint& pos) const {
  if (!rect().contains(pos)) return false;
  QWidget* child = childAt(pos);
  if (child == nullptr || child == icon) return true;
  if (child != menu_bar) return false;
  // Inside the menu bar the gaps between and after the menus are caption, while a point on a menu
  // title is not. The point is mapped first because actionAt expects the menu bar's own
  // coordinates.
  return menu_bar->actionAt(menu_bar->mapFrom(this, pos)) == nullptr;
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _window) return false;
  guarded::run([&] {
    switch (event->type()) {
      case QEvent::WindowStateChange:
        // Qt sends this event after the state has changed, so isMaximized() already gives the new
        // value.
        max_button->maximized = _window->isMaximized();
        max_button->setToolTip(max_button->maximized ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
        max_button->update();
        break;
      case QEvent::WindowIconChange: set_icon(_window->windowIcon()); break;
      case QEvent::ActivationChange:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
        // The glyph colour depends on whether the window is active, so the buttons must be
        // repainted on each such change.
        for (CaptionButton* button : {min_button, max_button, close_button}) button->update();
        break;
      default: break;
    }
  });
  // Returning false in every case lets the window handle its own events as usual.
  return false;
}

void TitleBar::_system_command(int command) { post_(command); }

}  // namespace win_title_bar
