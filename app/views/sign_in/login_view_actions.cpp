// The log-in page's answers: a problem's wording, the buttons and keys that start, retry and
// cancel a sign-in, where the keyboard goes, and the success the gate plays.
#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>

#include "look/anim.h"
#include "views/sign_in/login_view.h"
#include "widgets/sign_in/reviewer_dialog.h"

login_view::Problem login_view::describe_problem(const app::CloudApi& cloud) {
  const QString text = cloud.error().trimmed();
  const QString lower = text.toLower();
  if (cloud.offline() || (text.isEmpty() && cloud.reachable() == false))
    return {QStringLiteral("You're offline"),
            QStringLiteral("Orvane needs a connection to sign you in. Check your network, then try again."),
            QStringLiteral("Retry"), true};
  if (lower.contains(QStringLiteral("different account")))
    return {QStringLiteral("That's a different account"), text, QStringLiteral("Try again")};
  if (lower.contains(QStringLiteral("expired")))
    return {QStringLiteral("Your sign-in expired"),
            QStringLiteral("Please sign in again. Your lists and tasks on this device are untouched."),
            QStringLiteral("Sign in again")};
  if (lower.contains(QStringLiteral("cancel")) || lower.contains(QStringLiteral("denied")))
    return {QStringLiteral("Sign-in was cancelled"),
            QStringLiteral("Nothing was changed. You can try again whenever you're ready."), QStringLiteral("Try again")};
  return {QStringLiteral("Couldn't sign you in"),
          text.isEmpty() ? QStringLiteral("Something went wrong. Please try again.") : text, QStringLiteral("Try again")};
}

void LoginView::_focus_primary() {
  if (state_ == login_view::IDLE && !provider_buttons.empty())
    provider_buttons.front().second->setFocus(Qt::OtherFocusReason);
  else if (state_ == login_view::ERROR)
    problem_button->setFocus(Qt::OtherFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

void LoginView::_sign_in(const cloud::providers::AuthProvider& provider) { cloud_.sign_in(provider.id); }

void LoginView::_problem_action() {
  if (_retry_connection) {
    // Before the dismissal, whose refresh would otherwise ask a second time from the idle panel.
    _probed = true;
    cloud_.dismiss_error();
    _checking = true;
    cloud_.check_online();
    refresh();
    return;
  }
  cloud_.dismiss_error();
  cloud_.set_reachable(std::nullopt);
  // The controller words an id this build does not offer ("Unknown sign-in provider: …").
  cloud_.sign_in(cloud_.provider_id());
}

void LoginView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // A button or link with the keyboard takes Return itself ("App Reviewer Only", another
    // provider, the privacy note's link); the page's own answer is for the rest.
    QWidget* focused = focusWidget();
    if (auto* button = qobject_cast<QAbstractButton*>(focused); button && isAncestorOf(button)) {
      button->click();
      return;
    }
    if (focused && focused == privacy_note) {
      // Its one link, when the keyboard is on it: opened as a click opens it.
      if (privacy_note->hasSelectedText()) _open_privacy_link();
      return;
    }
    if (state_ == login_view::IDLE && !provider_buttons.empty()) {
      // The click may change the page at once: nothing is touched after it.
      provider_buttons.front().second->click();
      return;
    }
    if (state_ == login_view::ERROR) {
      problem_button->click();
      return;
    }
  } else if (key == Qt::Key_Escape && state_ == login_view::WAITING) {
    cloud_.cancel_sign_in();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LoginView::play_success() {
  const QString email = cloud_.email();
  const int index = panel_index_.value(login_view::SUCCESS);
  const bool same = panels->currentIndex() == index;
  const QString previous = state_;
  state_ = login_view::SUCCESS;
  panels->setCurrentIndex(index);
  if (isVisible() && !same) anim::fade_in(panels->currentWidget(), 240);
  _show_cancel(false, same && !cancel_button->isHidden());
  const int delay = int(login_parts::RingLoader::TICK_AT * 1000) - 60;
  busy_title->setText(QStringLiteral("You're signed in"), {.delay = delay, .rise = 5});
  busy_body->setText(email.isEmpty() ? QStringLiteral("Welcome back.") : QStringLiteral("Signed in as ") + email,
                     {.delay = delay + 70, .rise = 5});
  loader->play_success();
  if (!_wants_animation()) loader->finish_now();
  if (previous != login_view::SUCCESS) emit state_changed(login_view::SUCCESS);
}

void LoginView::_open_reviewer() {
  // On the heap: the gate's lock can reject the sheet, or its window go, while exec() runs.
  QPointer<ReviewerDialog> sheet = new ReviewerDialog(this);
  const int result = sheet->exec();
  if (!sheet) return;  // gone with the page
  if (result == QDialog::Accepted) emit reviewer_login();
  if (sheet) sheet->deleteLater();
}
