// The full-window log-in page: logo, wordmark, tagline, a card and the version caption on the
// fixed dark sign-in look, whatever the theme. The card's panels mirror the cloud controller:
// the sign-in buttons, the rings with two lines of text (waiting, checking, restoring, the
// success), or one problem with its action. The page reads the controller on every
// state_changed and only ever asks it to sign in, cancel, dismiss an error or check the line.
#pragma once

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "cloud/controller/cloud_api.h"
#include "cloud/sign_in/providers.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/sign_in/hand_off_page.h"
#include "widgets/sign_in/login_card.h"
#include "widgets/sign_in/login_marks.h"
#include "widgets/sign_in/provider_button.h"
#include "widgets/sign_in/reveal.h"
#include "widgets/sign_in/ring_loader.h"

namespace login_view {

inline const QString IDLE = QStringLiteral("idle");
inline const QString WAITING = QStringLiteral("waiting");
inline const QString CHECKING = QStringLiteral("checking");
inline const QString RESTORING = QStringLiteral("restoring");
inline const QString SUCCESS = QStringLiteral("success");
inline const QString ERROR = QStringLiteral("error");

inline const QString TAGLINE = QStringLiteral("Scheduling, intuitively.");
inline const QString RESTORE_TITLE = QStringLiteral("Restoring your session\u2026");
inline const QString RESTORE_BODY = QStringLiteral("Just a moment.");

inline constexpr int FRAME_MS = 16;
// The restoring body steps through these, the first after RESTORE_ROTATE_AFTER seconds of
// restoring, then one every RESTORE_ROTATE_EVERY, staying on the last.
inline const QStringList RESTORE_STEPS = {QStringLiteral("Checking your sign-in"),
                                          QStringLiteral("Getting your lists ready"), QStringLiteral("Almost there")};
inline constexpr double RESTORE_ROTATE_AFTER = 1.2;
inline constexpr double RESTORE_ROTATE_EVERY = 1.3;
// One frame moves the clock by at most this, so a late frame makes nothing jump.
inline constexpr double MAX_FRAME_STEP = 0.25;
// The privacy note's and the reviewer link's size, a fraction of a pixel no sheet can carry.
inline constexpr double NOTE_PX = 11.5;
inline constexpr int CARD_WIDTH = 404;
inline constexpr int CARD_HEIGHT = 312;
// The card's inside, less its margins: what the panels have.
inline constexpr int PANELS_WIDTH = CARD_WIDTH - 30 - 30;
inline constexpr int PANELS_HEIGHT = CARD_HEIGHT - 26 - 18;

// The privacy note: a sentence, then a line break and the policy's link, its address escaped;
// the sentence alone when the build names no site.
QString PRIVACY();

// The look of a label comes from its role alone.
enum class Role { Tagline, Caption, CardTitle, Body, Note };

// The wording of one sign-in problem.
struct Problem {
  QString title;
  QString message;
  QString button;
  bool retry_connection = false;
  bool operator==(const Problem&) const = default;
};

// Friendly wording for whatever stopped the person signing in; reads the controller only.
Problem describe_problem(const app::CloudApi& cloud);

// `text` cut after its last whole line that fits `lines` lines of `width` px in `font`, that
// line ending in "…"; the text itself when it fits.
QString fit_lines(const QString& text, const QFont& font, int width, int lines);

}  // namespace login_view

class LoginView : public QWidget, public HandOffPage {
  Q_OBJECT
 public:
  struct Options {
    // Steady seconds; the monotonic clock when empty.
    std::function<double()> clock;
    // The application's state; QGuiApplication::applicationState when empty.
    std::function<Qt::ApplicationState()> app_state;
  };

  explicit LoginView(app::CloudApi& cloud, QWidget* parent = nullptr, Options options = {});

  const QString& state() const { return state_; }

  // Shows what the controller describes; safe at any time and as often as it emits.
  void refresh();
  // Puts one of the six states on show. The gate shows "restoring" itself while it waits.
  void _show_panel(const QString& state);
  // The account is in: the rings fold into a check mark and the words fade up.
  void play_success();
  // Sets the fixed styling again; restyles nothing that already has it.
  void apply_theme();
  // The entrance of logo, name, tagline, card and caption, and the veil lifting, from now.
  void play_intro();
  // The frame clock runs.
  bool animating() const { return _timer->isActive(); }
  // On the page's window: a minimise, restore, show or hide syncs the clock on the next pass.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The hand-off overlay's view of the page.
  HandOffPicture hand_off_picture() override;
  void paint_backdrop(QPainter& painter, const QRectF& rect) override;
  void paint_rings(QPainter& painter, const QRectF& rect, std::optional<double> fill) override;
  QPointF hand_off_card_centre() const override;

  // The widget tree, read by the clock, the painting and the tests.
  login_parts::LogoMark* logo = nullptr;
  login_parts::Wordmark* title = nullptr;
  QLabel* tagline = nullptr;
  QLabel* version = nullptr;
  login_card::Card* card = nullptr;
  QStackedWidget* panels = nullptr;
  std::vector<login_parts::Reveal*> _reveals;
  std::vector<std::pair<QString, login_parts::ProviderButton*>> provider_buttons;
  QPushButton* reviewer_button = nullptr;
  QLabel* privacy_note = nullptr;
  login_parts::RingLoader* loader = nullptr;
  login_parts::FadeText* busy_title = nullptr;
  login_parts::FadeText* busy_body = nullptr;
  QPushButton* cancel_button = nullptr;
  QLabel* problem_title = nullptr;
  QLabel* problem_body = nullptr;
  QPushButton* problem_button = nullptr;
  QTimer* _timer = nullptr;

  // Every label with its role, in the order made.
  const std::vector<std::pair<QLabel*, login_view::Role>>& _labels() const { return labels_; }
  const QHash<QString, int>& _panel_index() const { return panel_index_; }
  bool _probed = false;
  bool _checking = false;
  bool _retry_connection = false;
  double _t = 0.0;
  double _last = 0.0;
  bool _intro_played = false;
  double _intro_start = -99.0;
  std::optional<double> _restoring_since;
  int _restore_step = -1;
  bool _bare = false;
  QVariantMap _scene_cache;

  void _show_cancel(bool shown, bool keep_room = false);
  void _focus_primary();
  void _sign_in(const cloud::providers::AuthProvider& provider);
  void _problem_action();
  // Opens the app-reviewer sheet over the page; an accepted sheet emits reviewer_login().
  void _open_reviewer();
  // The privacy policy in the browser, for Return on the note's link (a click hands over its href).
  void _open_privacy_link();
  // On screen, in a window that is not minimised, in an application neither hidden nor suspended.
  bool _wants_animation() const;
  // Starts or stops the frame clock to match _wants_animation.
  void _sync_animation();
  // One frame of the clock.
  void _advance();
  void _step_restoring_text();

 signals:
  void tick(double t);
  void state_changed(const QString& state);
  void reviewer_login();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* _label(const QString& text, login_view::Role role, Qt::Alignment align = Qt::AlignLeft, bool wrap = false);
  // Gives a label made elsewhere (of its own text format) a role's look and keeps it.
  QLabel* _dress(QLabel* label, login_view::Role role, Qt::Alignment align, bool wrap);
  std::pair<QWidget*, QVBoxLayout*> _panel();
  void _register(const QString& name, QWidget* panel);
  void _build_idle();
  void _build_busy();
  void _build_problem();
  void _set_problem(const login_view::Problem& problem);
  QPointF _logo_centre() const;

  app::CloudApi& cloud_;
  QString state_ = login_view::RESTORING;
  std::function<double()> clock_;
  std::function<Qt::ApplicationState()> app_state_;
  std::vector<std::pair<QLabel*, login_view::Role>> labels_;
  QHash<QString, int> panel_index_;
};
