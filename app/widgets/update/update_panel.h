// The update screen inside the window: one child widget of the window's content that dims it
// whole and holds a card (eyebrow with the version, title, one line, the rings, a status line
// and the buttons of the moment) for an offer, a download, a failure, a copy that can't update
// itself and the Microsoft Store's screens. It only shows and reports: every press arrives as
// action(key), and the controller decides what a key does. While it shows it keeps the keyboard
// on its buttons and lets nothing reach the window beneath.
#pragma once

#include <QPointer>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "widgets/update/card_glow.h"
#include "widgets/update/update_aura.h"
#include "widgets/update/update_backdrop.h"
#include "widgets/update/update_panel_texts.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace login_parts {
class FadeText;
}
namespace update_parts {
class UpdateRings;
}
namespace updates {
class UpdateInfo;
}

namespace update_panel {

struct PanelOptions {
  // Monotonic seconds for the panel's light; a QElapsedTimer's when empty.
  std::function<double()> clock;
};

class UpdatePanel : public QWidget, public update_aura::GlowHost {
  Q_OBJECT
 public:
  static constexpr int CARD_WIDTH = 500;
  static constexpr int RISE = 28;  // px the arriving card starts below its place
  static constexpr int ARRIVAL_MS = 560;
  static constexpr int ARRIVAL_REDUCED_MS = 260;
  // (delay, duration) in seconds of the intro's three groups: eyebrow, title, the line.
  static constexpr std::array<std::pair<double, double>, 3> INTRO{{{0.12, 0.46}, {0.22, 0.46}, {0.32, 0.5}}};
  static constexpr int LIFT = 6;          // px an intro label starts below its place, at most
  static constexpr double WARM_S = 1.2;   // seconds the warmth takes for about 95 % of a change
  static constexpr double UNDER_S = 1.0;  // seconds after which the window picture is taken again

  explicit UpdatePanel(QWidget* host, PanelOptions options = {});
  ~UpdatePanel() override;

  // ---- Screens ----
  void show_offer(const updates::UpdateInfo& info, bool can_install);
  void show_progress(const updates::UpdateInfo& info, bool critical);
  // Truncated to a whole percent and clamped to 0..100 first; moves the rings and the step line.
  void set_progress(double percent);
  void set_status(const QString& text, bool fade = true);
  void show_failure(const updates::UpdateInfo& info, const QString& message, bool critical);
  void show_blocked(const updates::UpdateInfo& info);
  // `screen` is a key of STORE_SCREENS; std::out_of_range before anything changes otherwise.
  void show_store(const QString& screen, const QString& version = {});
  void close_panel();

  // ---- The keyboard ----
  void hold_focus();
  // Raises the panel over what the host gained and takes the keyboard back; nothing when hidden.
  void _keep_on_top();

  // ---- Queries ----
  QPushButton* button(const QString& key) const;
  QStringList button_keys() const;
  const QString& mode() const { return _mode; }
  bool critical() const { return _critical; }
  const QString& version() const { return _version; }
  const QString& store_screen() const { return _store_screen; }
  // Seconds the check mark and the success pulse take, for a restart to wait on.
  double check_seconds() const;
  bool animating() const;

  // ---- The card, for the glow and the owner ----
  QFrame* card() const { return _card; }
  QLabel* eyebrow() const { return _eyebrow; }
  QLabel* heading() const { return _heading; }
  QLabel* sub() const { return _sub; }
  QLabel* lead() const { return _lead; }
  update_parts::UpdateRings* progress() const { return _progress; }
  login_parts::FadeText* status_line() const { return _status; }
  update_aura::CardGlow* glow() const { return _glow; }

  // GlowHost: the light of this frame, the four text labels, the status line and the rings.
  std::optional<update_aura::Look> look() const override;
  std::array<const QLabel*, 4> labels() const override;
  const QWidget* status() const override;
  const QWidget* rings() const override;

  bool eventFilter(QObject* watched, QEvent* event) override;

  // A plain-text label with `gap` px of room below it, kept in its "gap" property.
  static QLabel* _text_label(int gap = 0);

 signals:
  void action(const QString& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  friend struct UpdatePanelTestAccess;

  // Presenting (update_panel.cpp).
  void _fill(const updates::UpdateInfo& info);
  void _say(const QString& text, bool lead = false);
  void _set_status(const QString& text, bool fade = true);
  void _refit();
  void _set_buttons(const ButtonRow& spec);
  void _present(const QString& mode);
  void _play_arrival();
  void _on_arrive(double value);
  void _arrived();
  QWidget* _focus_target() const;
  void _on_focus_changed(QWidget* old, QWidget* now);
  void _give_focus_back();
  void _stall_rings();
  void _rest_rings();
  void _spin_rings(bool show_percent);

  // Styling, placement, painting (update_panel_frame.cpp).
  void _restyle();
  void _restyle_buttons();
  static QString _button_sheet(bool primary);
  void _on_theme_changed();
  void _place();
  void _place_card();
  QColor _dim() const;

  // The light (update_panel_light.cpp).
  double _now() const;
  void _warm(double to);
  bool _ambient() const;
  bool _intro_running(double now) const;
  bool _success_lit(double now) const;
  bool _wants_clock() const;
  void _wake_clock();
  void _tick();
  void _on_rings_frame();
  void _frame_step();
  void _take_under(double now);
  void _drop_under();
  QRegion _outside_card() const;
  bool _quick_light(double now) const;
  std::array<std::vector<QLabel*>, 3> _intro_labels() const;
  void _start_intro();
  void _intro_step(double now);
  static void _lift(QLabel* label, double f);

  // The panel's own state.
  QString _mode;
  bool _critical = false;
  QString _version;
  QString _store_screen;
  std::vector<std::pair<QString, QPointer<QPushButton>>> _buttons;
  QString _step;
  double _arrive = 1.0;
  QPointer<QVariantAnimation> _arrival;
  bool _reduce = false;
  std::function<double()> _clock_source;
  double _t0 = 0.0;
  double _warmth = 1.0, _warm_to = 1.0, _warm_last = 0.0;
  std::optional<double> _intro_at, _success_at;
  update_aura::Backdrop _backdrop;
  long long _frame = 0;
  std::optional<QPixmap> _under;
  double _under_at = 0.0;
  QTimer* _clock = nullptr;
  int _painters = 0;  // paints that opened a painter, for tests of the skipped middle
  QObject* _palette_watch = nullptr;

  QFrame* _card = nullptr;
  QLabel* _eyebrow = nullptr;
  QLabel* _heading = nullptr;
  QLabel* _sub = nullptr;
  QLabel* _lead = nullptr;
  update_parts::UpdateRings* _progress = nullptr;
  login_parts::FadeText* _status = nullptr;
  QWidget* _button_box = nullptr;
  QHBoxLayout* _row = nullptr;
  update_aura::CardGlow* _glow = nullptr;
};

// The status line's label maker: a word-wrapped label.
QLabel* _status_label();

}  // namespace update_panel
