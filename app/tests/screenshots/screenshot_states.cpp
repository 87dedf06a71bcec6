/*
 * Collects the states of all areas into one list and gives their builders the helpers they share.
 * Several helpers change something the whole process shares (the look, the copy's answers, the
 * site's host), so they keep the former value and put it back when the pictured widget is
 * destroyed. That works because the driver builds, grabs and deletes one widget before it builds
 * the next. Other helpers copy a floating window's picture into the scene, or drive the keyboard
 * and hover by sending events directly.
 */
#include "tests/screenshots/screenshot_states.h"

#include <QApplication>
#include <QEventLoop>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include <memory>
#include <optional>
#include <string>

#include "look/theme.h"
#include "system/site.h"

namespace shots {

// An area is shot only if its function is called here. Names are not checked for duplicates: two
// states with one name would write the same file, the later over the earlier.
Registry all_states() {
  Registry states;
  add_look_states(states);
  add_motion_states(states);
  add_widget_states(states);
  add_form_field_states(states);
  add_time_field_states(states);
  add_accent_states(states);
  add_sheet_states(states);
  add_task_card_states(states);
  add_popup_states(states);
  add_main_window_states(states);
  add_startup_states(states);
  add_composer_states(states);
  add_task_list_states(states);
  add_icon_states(states);
  add_board_states(states);
  add_dialog_states(states);
  add_sidebar_states(states);
  add_summary_states(states);
  add_header_states(states);
  add_insights_chart_states(states);
  add_insights_page_states(states);
  add_calendar_states(states);
  add_settings_part_states(states);
  add_settings_sheet_states(states);
  add_settings_lists_states(states);
  add_clip_states(states);
  add_projects_states(states);
  add_spotlight_states(states);
  add_account_states(states);
  add_genre_window_states(states);
  add_dropdown_states(states);
  add_focus_states(states);
  add_onboarding_visual_states(states);
  add_onboarding_sheet_states(states);
  add_placement_states(states);
  add_login_states(states);
  add_login_page_states(states);
  add_gate_page_states(states);
  add_whats_new_states(states);
  add_gated_window_states(states);
  add_imports_states(states);
  add_update_states(states);
  add_update_install_states(states);
  add_win_frame_states(states);
  return states;
}

cloud::config::Answers local_copy() { return {.account_service = false, .update_feed = "", .reviewer_door = false}; }

QWidget* as_copy(const cloud::config::Answers& copy, const std::function<QWidget*()>& build) {
  // The answers change before build runs, so the widget is made under them, and set_answers hands
  // back the former ones. They return on destroyed, which a QObject emits after the destructors of
  // its derived classes, so those still see the copy's answers. build must not return null.
  auto before = std::make_shared<cloud::config::Answers>(cloud::config::set_answers(copy));
  QWidget* widget = build();
  QObject::connect(widget, &QObject::destroyed, [before] { cloud::config::set_answers(*before); });
  return widget;
}

QWidget* with_site(const std::function<QWidget*()>& build) {
  // The former host is an optional, so having had no host is restored too.
  auto before = std::make_shared<std::optional<std::string>>(site::set_host("example.org"));
  QWidget* widget = build();
  QObject::connect(widget, &QObject::destroyed, [before] { site::set_host(*before); });
  return widget;
}

QString press_tabs(QWidget* window, int tabs) {
  // Without an active window focusWidget() is null and the loop would stop at once.
  QApplication::setActiveWindow(window);
  for (int i = 0; i < tabs; ++i) {
    // Asked again on each turn, because a Tab moves the focus: with two tabs from field A, A gets
    // the first press and release, B the second, and the focus ends on C.
    QWidget* at = QApplication::focusWidget();
    if (!at) return QStringLiteral("nothing holds the keyboard");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(at, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(at, &release);
  }
  QCoreApplication::processEvents();
  return QString();
}

QLabel* caption(const QString& words) {
  auto* label = new QLabel(words);
  label->setTextFormat(Qt::PlainText);
  // The colour is fixed when the caption is made, so the theme must be applied before this call.
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent; font-size: 12px;").arg(theme::current_tokens().text_muted));
  return label;
}

void lay_over(QWidget* scene, QWidget* floating, int settle_ms) {
  // A nested event loop, so that the floating window can paint and animate; with 0 ms it still
  // handles waiting events.
  QEventLoop wait;
  QTimer::singleShot(settle_ms, &wait, &QEventLoop::quit);
  wait.exec();
  auto* shot = new QLabel(scene);
  shot->setAttribute(Qt::WA_TranslucentBackground);
  shot->setPixmap(floating->grab());
  // A top-level window's position is in screen coordinates: one at (160, 90) over a scene whose
  // corner is at (100, 50) lands at (60, 40).
  shot->setGeometry(QRect(scene->mapFromGlobal(floating->pos()), floating->size()));
  // A child added to a window already on show stays hidden until it is shown itself.
  shot->show();
  floating->hide();
}

QString lay_tooltip_over(QWidget* scene, QWidget* over, QPoint at) {
  if (!over) return QStringLiteral("nothing to hover");
  QToolTip::hideText();
  // Sending the event directly skips the hover delay, and the tip is up, if there is one, when
  // sendEvent returns.
  QHelpEvent hover(QEvent::ToolTip, at, over->mapToGlobal(at));
  QCoreApplication::sendEvent(over, &hover);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) {
      lay_over(scene, top, 0);
      return QString();
    }
  return QStringLiteral("no tooltip showed over ") + over->metaObject()->className();
}

void Backdrop::paintEvent(QPaintEvent*) { theme::paint_window_background(this); }

// The old look is read in the initialiser, before the body replaces it. Backdrops that overlap
// must go in reverse order, or the wrong look is put back.
LookBackdrop::LookBackdrop(bool tahoe) : saved_(theme::tahoe()) { theme::set_tahoe(tahoe); }
LookBackdrop::~LookBackdrop() { theme::set_tahoe(saved_); }

void restore_look_when_gone(QWidget* w) {
  // The look is captured at this call, so call it before changing the look. The theme is applied
  // again because the application's styling has to follow the restored look.
  QObject::connect(w, &QObject::destroyed, [saved = theme::tahoe()] {
    theme::set_tahoe(saved);
    theme::apply_theme(qApp);
  });
}

models::Genre list(const char* id, const char* name, const char* color) {
  models::Genre g;
  g.id = id;
  g.name = name;
  g.color = color;
  return g;
}

}  // namespace shots
