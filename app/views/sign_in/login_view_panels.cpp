// The log-in page's three panels: the sign-in choice, the busy rings with their two lines, and
// the problem with its one action; and the Cancel button that keeps its room or gives it up.
#include <QUrl>

#include "cloud/config.h"
#include "platform/browser.h"
#include "shell/guarded_connect.h"
#include "shell/terms.h"
#include "views/sign_in/login_view.h"
#include "widgets/sign_in/link_label.h"
#include "widgets/sign_in/login_brand.h"

using login_view::Role;

// _build_idle tests the same address to choose the label's type, so an empty policy must keep
// giving the bare sentence here, with no link in it.
QString login_view::PRIVACY() {
  const QString policy = QString::fromStdString(terms::privacy_url());
  const QString sentence = QStringLiteral(
      "Your tasks stay on this device and sync to your account. Orvane uses your email address only to identify "
      "you.");
  if (policy.isEmpty()) return sentence;
  return sentence +
         QStringLiteral("<br><a href=\"%1\" style=\"color: #D6D6DC; text-decoration: underline;\">Privacy policy</a>")
             .arg(policy.toHtmlEscaped());
}

void LoginView::_build_idle() {
  auto [panel, layout] = _panel();
  layout->addWidget(_label(QStringLiteral("Sign in to continue"), Role::CardTitle, Qt::AlignHCenter));
  // This stretch and the one after the buttons share the spare height 2 to 3: with 50 px over, 20
  // go above the buttons and 30 below.
  layout->addStretch(2);
  for (const cloud::providers::ProviderPtr& provider : cloud::providers::all_providers()) {
    auto* button = new login_parts::ProviderButton(*provider);
    // The record travels with the slot, so the button's provider outlives any registry change.
    guarded::guarded_connect(button, &QAbstractButton::clicked, this, [this, provider] { _sign_in(*provider); });
    // The order matters: the front entry takes the focus when the idle panel shows, and Return
    // clicks it when no button or link has the keyboard.
    provider_buttons.emplace_back(provider->id, button);
    layout->addWidget(button);
    layout->addSpacing(4);
  }
  layout->addStretch(3);

  if (terms::privacy_url().empty()) {
    // No site named: the sentence alone, and no stop for the keyboard.
    privacy_note = _label(login_view::PRIVACY(), Role::Note, Qt::AlignHCenter, true);
  } else {
    // The link label is made here rather than by _label, so _dress gives it the role's look and
    // keeps it with the other labels.
    privacy_note = _dress(new login_parts::LinkLabel(login_view::PRIVACY()), Role::Note, Qt::AlignHCenter, true);
    guarded::guarded_connect(privacy_note, &QLabel::linkActivated, this,
                             [](const QString& href) { browser::open(QUrl(href)); });
  }
  layout->addWidget(privacy_note);
  layout->addSpacing(4);

  reviewer_button = new QPushButton(QStringLiteral("App Reviewer Only"));
  reviewer_button->setObjectName(QStringLiteral("loginReviewer"));
  reviewer_button->setFlat(true);
  login_brand::set_font_px(reviewer_button, login_view::NOTE_PX);
  reviewer_button->setCursor(Qt::PointingHandCursor);
  guarded::guarded_connect(reviewer_button, &QAbstractButton::clicked, this, &LoginView::_open_reviewer);
  layout->addWidget(reviewer_button, 0, Qt::AlignHCenter);
  // Without the build's credential no try could pass: no door to knock on.
  if (!cloud::config::has_reviewer_door()) reviewer_button->hide();
  _register(login_view::IDLE, panel);
}

void LoginView::_open_privacy_link() { browser::open(QUrl(QString::fromStdString(terms::privacy_url()))); }

// Builds one panel for four states; _show_panel and play_success only swap its words, the Cancel
// button and the rings' motion.
void LoginView::_build_busy() {
  auto [panel, layout] = _panel();
  layout->addStretch(1);
  loader = new login_parts::RingLoader(112);
  // The rings take their time from the page's clock, so they stand still whenever _sync_animation
  // has stopped it.
  connect(this, &LoginView::tick, loader, &login_parts::RingLoader::set_time);
  layout->addWidget(loader, 0, Qt::AlignHCenter);
  layout->addSpacing(8);
  // FadeText gets a maker instead of a finished label, so what it makes passes through _label and
  // takes its role.
  busy_title = new login_parts::FadeText([this] { return _label({}, Role::CardTitle, Qt::AlignHCenter); });
  busy_body = new login_parts::FadeText([this] { return _label({}, Role::Body, Qt::AlignHCenter, true); }, 2);
  layout->addWidget(busy_title);
  layout->addSpacing(2);
  layout->addWidget(busy_body);
  layout->addSpacing(8);
  cancel_button = new QPushButton(QStringLiteral("Cancel"));
  cancel_button->setObjectName(QStringLiteral("loginGhost"));
  cancel_button->setCursor(Qt::PointingHandCursor);
  cancel_button->setAutoDefault(false);
  // Only asks the controller, as Escape does while waiting; the panel changes when refresh next
  // reads the controller.
  guarded::guarded_connect(cancel_button, &QAbstractButton::clicked, this, [this] { cloud_.cancel_sign_in(); });
  layout->addWidget(cancel_button, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  _register(login_view::WAITING, panel);
  // Must follow the registration above, since a missing name reads as index 0. With one shared
  // index, going from restoring to waiting changes the words without fading the panel.
  for (const QString& name : {login_view::RESTORING, login_view::CHECKING, login_view::SUCCESS})
    panel_index_[name] = panel_index_.value(login_view::WAITING);
}

void LoginView::_build_problem() {
  auto [panel, layout] = _panel();
  layout->addStretch(1);
  layout->addWidget(new login_card::Notice, 0, Qt::AlignHCenter);
  // _set_problem subtracts this 14 and the 6 and 16 below from the panel's 268 px to find how many
  // lines the message may take; change them there too.
  layout->addSpacing(14);
  problem_title = _label({}, Role::CardTitle, Qt::AlignHCenter);
  problem_body = _label({}, Role::Body, Qt::AlignHCenter, true);
  layout->addWidget(problem_title);
  layout->addSpacing(6);
  layout->addWidget(problem_body);
  layout->addSpacing(16);
  // A first wording only: _set_problem replaces it, and fills the two empty labels, before the
  // panel shows.
  problem_button = new QPushButton(QStringLiteral("Try again"));
  problem_button->setObjectName(QStringLiteral("loginPrimary"));
  problem_button->setCursor(Qt::PointingHandCursor);
  problem_button->setAutoDefault(false);
  // Its sheet rounds by 18 px, which Qt drops (square corners) on a button under 36 px tall.
  problem_button->setMinimumHeight(36);
  guarded::guarded_connect(problem_button, &QAbstractButton::clicked, this, &LoginView::_problem_action);
  layout->addWidget(problem_button, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  _register(login_view::ERROR, panel);
}

// With keep_room a hidden button still holds its place, so the rings stay put when play_success
// hides a Cancel that was showing. Otherwise the centred column closes up. The policy is set first
// so that the hiding already follows it.
void LoginView::_show_cancel(bool shown, bool keep_room) {
  QSizePolicy policy = cancel_button->sizePolicy();
  policy.setRetainSizeWhenHidden(keep_room);
  cancel_button->setSizePolicy(policy);
  cancel_button->setVisible(shown);
}
