// The log-in page's frame: the widget tree, its layout and entrances, the label factory and the
// fixed styling by text role.
#include "views/sign_in/login_view.h"

#include <QGuiApplication>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "look/png_image.h"
#include "shell/guarded_connect.h"
#include "system/identity.h"
#include "system/paths.h"
#include "widgets/sign_in/login_brand.h"
#include "widgets/style_sheet.h"

namespace {

using login_view::Role;

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const QString& role_sheet(Role role) {
  static const QString tagline =
      QStringLiteral("color: %1; font-size: 16px; font-weight: 500; background: transparent;").arg(login_brand::INK_MUTED);
  static const QString caption =
      QStringLiteral("color: %1; font-size: 11px; font-weight: 600; letter-spacing: 1px; background: transparent;")
          .arg(login_brand::INK_MUTED);
  static const QString card_title =
      QStringLiteral("color: %1; font-size: 18px; font-weight: 700; background: transparent;").arg(login_brand::INK);
  static const QString body =
      QStringLiteral("color: rgba(235, 235, 240, 0.72); font-size: 13px; background: transparent;");
  // The sheet's 11.5px is dropped (whole pixels only); the label's font carries the size.
  static const QString note =
      QStringLiteral("color: rgba(235, 235, 240, 0.72); font-size: 11.5px; background: transparent;");
  switch (role) {
    case Role::Tagline: return tagline;
    case Role::Caption: return caption;
    case Role::CardTitle: return card_title;
    case Role::Body: return body;
    case Role::Note: return note;
  }
  return body;
}

// The object name a label of a role wears, which the page's sheet addresses.
QString role_name(Role role) {
  switch (role) {
    case Role::Tagline: return QStringLiteral("loginTagline");
    case Role::Caption: return QStringLiteral("loginCaption");
    case Role::CardTitle: return QStringLiteral("loginCardTitle");
    case Role::Body: return QStringLiteral("loginBody");
    case Role::Note: return QStringLiteral("loginNote");
  }
  return QStringLiteral("loginBody");
}

const QString& reviewer_sheet() {
  static const QString sheet = QStringLiteral(
      "QPushButton#loginReviewer { color: rgba(235, 235, 240, 0.72); background: transparent; border: none; "
      "font-size: 11.5px; text-decoration: underline; padding: 2px 8px; }"
      "QPushButton#loginReviewer:hover { color: white; }"
      "QPushButton#loginReviewer:focus { color: white; border: 1px solid rgba(156, 203, 255, 0.9); border-radius: 6px; "
      "padding: 1px 7px; }");
  return sheet;
}

const QString& ghost_sheet() {
  static const QString sheet =
      QStringLiteral(
          "QPushButton#loginGhost { color: %1; background: rgba(255, 255, 255, 0.06); border: 1px solid rgba(255, "
          "255, 255, 0.16); border-radius: 16px; padding: 7px 24px; font-weight: 600; }"
          "QPushButton#loginGhost:hover { background: rgba(255, 255, 255, 0.12); border-color: rgba(255, 255, 255, "
          "0.28); }"
          "QPushButton#loginGhost:pressed { background: rgba(255, 255, 255, 0.18); }"
          "QPushButton#loginGhost:focus { border-color: rgba(156, 203, 255, 0.9); }")
          .arg(login_brand::INK);
  return sheet;
}

const QString& primary_sheet() {
  static const QString sheet = QStringLiteral(
      "QPushButton#loginPrimary { color: #0B0B0D; border: none; border-radius: 18px; padding: 9px 28px; "
      "font-weight: 700; background: #F2F2F5; }"
      "QPushButton#loginPrimary:hover { background: #FFFFFF; }"
      "QPushButton#loginPrimary:pressed { background: #D9D9DE; }"
      "QPushButton#loginPrimary:focus { outline: none; border: 2px solid rgba(156, 203, 255, 0.9); padding: 7px 26px; "
      "}");
  return sheet;
}

// The page's one sheet, set on the page before any child exists: each role by its labels'
// object name (and what Qt styles as a label's child, such as its tooltip, as a label's own
// sheet would), then the three buttons. Qt parses a sheet and polishes for every widget that
// has one, so the children carry names, not sheets.
const QString& page_sheet() {
  static const QString sheet = [] {
    QString out;
    for (Role role : {Role::Tagline, Role::Caption, Role::CardTitle, Role::Body, Role::Note}) {
      const QString id = QLatin1Char('#') + role_name(role);
      out += id + QStringLiteral(", ") + id + QStringLiteral(" * { ") + role_sheet(role) + QStringLiteral(" }");
    }
    return out + reviewer_sheet() + ghost_sheet() + primary_sheet();
  }();
  return sheet;
}

using login_view::NOTE_PX;

// The application icon is 1024 px square and the mark shows it at 104: decoding and scaling it
// for every page and every paint would cost more than the rest of the page, so it is done once
// per process, at the sharpest ratio of the screens.
const QPixmap& logo_pixmap() {
  static const QPixmap scaled = [] {
    const QPixmap icon = QPixmap::fromImage(png_image::read(paths::resource_path("icon.png")));
    if (icon.isNull()) return icon;
    const double ratio = std::max(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
    const int side = int(std::ceil(login_parts::LogoMark::SIZE * ratio));
    QPixmap out = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(ratio);
    return out;
  }();
  return scaled;
}

}  // namespace

LoginView::LoginView(app::CloudApi& cloud, QWidget* parent, Options options)
    : QWidget(parent),
      cloud_(cloud),
      clock_(options.clock ? std::move(options.clock) : steady_seconds),
      app_state_(options.app_state ? std::move(options.app_state) : [] { return QGuiApplication::applicationState(); }) {
  _last = clock_();
  setObjectName(QStringLiteral("LoginView"));
  setStyleSheet(page_sheet());
  // The page holds the keyboard only when it takes it itself (no control to offer): Tab never
  // rests on it, where Return would start a sign-in with nothing marked.
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Orvane sign in"));

  _timer = new QTimer(this);
  _timer->setInterval(login_view::FRAME_MS);
  guarded::guarded_connect(_timer, &QTimer::timeout, this, &LoginView::_advance);

  logo = new login_parts::LogoMark(login_parts::LogoMark::Source(logo_pixmap));
  title = new login_parts::Wordmark(QStringLiteral("Orvane"));
  tagline = _label(login_view::TAGLINE, Role::Tagline, Qt::AlignHCenter);
  version = _label(QStringLiteral("Version ") + QString::fromUtf8(identity::VERSION.data(), qsizetype(identity::VERSION.size())),
                   Role::Caption, Qt::AlignHCenter);

  card = new login_card::Card;
  card->setFixedSize(login_view::CARD_WIDTH, login_view::CARD_HEIGHT);
  auto* card_layout = new QVBoxLayout(card);
  card_layout->setContentsMargins(30, 26, 30, 18);
  panels = new QStackedWidget;
  card_layout->addWidget(panels);

  struct Entrance {
    QWidget* piece;
    int delay, duration, rise;
  };
  for (const Entrance& e : {Entrance{logo, 60, 560, 12}, Entrance{title, 150, 520, 12},
                            Entrance{tagline, 220, 520, 10}, Entrance{card, 300, 620, 20},
                            Entrance{version, 520, 480, 6}})
    _reveals.push_back(new login_parts::Reveal(e.piece, e.delay, e.duration, e.rise));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  column->addStretch(3);
  column->addWidget(_reveals[0], 0, Qt::AlignHCenter);
  column->addWidget(_reveals[1], 0, Qt::AlignHCenter);
  column->addWidget(_reveals[2], 0, Qt::AlignHCenter);
  column->addSpacing(18);
  column->addWidget(_reveals[3], 0, Qt::AlignHCenter);
  column->addStretch(4);
  column->addWidget(_reveals[4], 0, Qt::AlignHCenter);

  // The panels are filled once the card sits on the page: Qt restyles every widget a move
  // carries, so each is made where it stays.
  _build_idle();
  _build_busy();
  _build_problem();

  guarded::guarded_connect(&cloud_, &app::CloudApi::state_changed, this, &LoginView::refresh);
  guarded::guarded_connect(qApp, &QGuiApplication::applicationStateChanged, this, &LoginView::_sync_animation);

  apply_theme();
  _show_panel(login_view::RESTORING);
  refresh();
  for (int i = 0; i < panels->count(); ++i) panels->widget(i)->layout()->setEnabled(true);
}

QLabel* LoginView::_label(const QString& text, Role role, Qt::Alignment align, bool wrap) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return _dress(label, role, align, wrap);
}

QLabel* LoginView::_dress(QLabel* label, Role role, Qt::Alignment align, bool wrap) {
  label->setAlignment(align);
  label->setWordWrap(wrap);
  label->setObjectName(role_name(role));
  if (role == Role::Note) login_brand::set_font_px(label, NOTE_PX);
  labels_.emplace_back(label, role);
  return label;
}

std::pair<QWidget*, QVBoxLayout*> LoginView::_panel() {
  auto* panel = new QWidget(panels);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Off until the page is built: each panel the constructor puts on show would lay out its
  // words at a size the card never gives it, to be laid out again once the page is.
  layout->setEnabled(false);
  return {panel, layout};
}

void LoginView::_register(const QString& name, QWidget* panel) { panel_index_[name] = panels->addWidget(panel); }

void LoginView::apply_theme() {
  widgets::set_style_sheet(this, page_sheet());
  // Only fractional sizes are set by hand, first as the widgets are made; setting an equal font
  // again costs nothing.
  login_brand::set_font_px(privacy_note, NOTE_PX);
  login_brand::set_font_px(reviewer_button, NOTE_PX);
  update();
}

