// The sheet's first and last pages: the welcome with its two ways on and the help box about the
// phone app, and the done page's finale over a summary of the six choices.
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>

#include "cloud/config.h"
#include "look/anim.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "rules/timefmt.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/forms/default_combos.h"

namespace views {

namespace ob = widgets::onboarding;
using guarded::guarded_connect;

namespace {

// One text serves as the help button's tooltip, its accessible name and the heading of the box it
// opens.
const QString HELP_QUESTION = QStringLiteral("What if I have the phone app set up already?");

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The two ways on differ in kind: use_defaults() closes the sheet with its own outcome, while
// next() moves on through the steps. The help button only opens or closes the box below and leaves
// the step alone.
ObPage* OnboardingSheet::_build_welcome() {
  // Kept in a member because _intro() calls its play() once the page has begun to come in.
  welcome_mark = new ob::WelcomeMark;
  ObPage* page = _page(std::nullopt, QStringLiteral("Welcome to Orvane"),
                       QStringLiteral("Let's set up a few things so Orvane fits the way you work. It takes about a minute."),
                       {.hero = welcome_mark, .title_name = QStringLiteral("obHero")});
  // This stretch above the content and the equal one added last share the spare height, which
  // keeps the content vertically centred, also when the help box opens.
  page->_layout->insertStretch(0, 1);

  auto* buttons = new QWidget;
  buttons->setObjectName(QStringLiteral("obWelcomeButtons"));
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  defaults_button = new QPushButton(QStringLiteral("Use defaults"), buttons);
  defaults_button->setCursor(Qt::PointingHandCursor);
  defaults_button->setMinimumWidth(150);
  guarded_connect(defaults_button, &QPushButton::clicked, this, [this] { use_defaults(); });
  // showEvent() gives this button the keyboard focus while the first step is showing.
  setup_button = new QPushButton(QStringLiteral("Continue setup (Recommended)"), buttons);
  setup_button->setObjectName(QStringLiteral("primary"));
  setup_button->setCursor(Qt::PointingHandCursor);
  setup_button->setMinimumWidth(240);
  guarded_connect(setup_button, &QPushButton::clicked, this, [this] { next(); });
  defaults_help_button = new QPushButton(buttons);
  defaults_help_button->setObjectName(QStringLiteral("obHelp"));
  defaults_help_button->setFixedSize(26, 26);
  defaults_help_button->setIconSize(QSize(14, 18));
  defaults_help_button->setCursor(Qt::PointingHandCursor);
  defaults_help_button->setToolTip(HELP_QUESTION);
  defaults_help_button->setAccessibleName(HELP_QUESTION);
  // Being checkable, the button itself holds whether the box is open; toggled passes that state
  // on, so a second click closes the box.
  defaults_help_button->setCheckable(true);
  guarded_connect(defaults_help_button, &QPushButton::toggled, this, [this](bool on) { _show_defaults_help(on); });
  row->addWidget(defaults_help_button, 0, Qt::AlignVCenter);
  row->addWidget(defaults_button);
  row->addWidget(setup_button);
  page->add(buttons, 26);

  page->add(_centred_label(QStringLiteral("Everything here is in Settings whenever you want to change it."),
                           QStringLiteral("obNote")),
            12, false);

  defaults_help = new QFrame;
  defaults_help->setObjectName(QStringLiteral("obHelpBox"));
  // The fixed width gives the wrapped answer a known width, which _show_defaults_help() then uses
  // to work out the height.
  defaults_help->setFixedWidth(ob::CONTENT_W - 60);
  auto* box = new QVBoxLayout(defaults_help);
  box->setContentsMargins(16, 10, 16, 12);
  box->setSpacing(4);
  box->addWidget(_centred_label(HELP_QUESTION, QStringLiteral("obValue")));
  // The promise of sync only where there is an account service to keep it.
  const QString answer = (cloud::config::has_account_service()
                              ? QStringLiteral(
                                    "Your defaults will automatically sync to the settings you set up on your phone. ")
                              : QString()) +
                         QStringLiteral("Only the look and card size are chosen on each computer.");
  // Without an account service the first half is an empty string and the answer is just the
  // sentence about this computer. The space ending the first half separates the two when both are
  // present.
  box->addWidget(_centred_label(answer, QStringLiteral("obNote")));
  // Hidden explicitly, as a child would otherwise appear along with its page. _enter() gathers
  // only parts visible to the page, so a closed box takes no part in the transition.
  defaults_help->hide();
  page->add(defaults_help, 14);
  page->_layout->addStretch(1);
  return page;
}

void OnboardingSheet::_show_defaults_help(bool shown) {
  defaults_help->setVisible(shown);
  // The page asks the box for its plain size hint; the wrapped answer needs its height at the
  // box's own width, in the fonts it wears now.
  if (shown) defaults_help->setMinimumHeight(defaults_help->layout()->heightForWidth(defaults_help->width()));
  // Only opening fades; closing hides the box at once, and under reduced motion it also appears at
  // once.
  if (shown && !anim::reduce_motion()) anim::fade_in(defaults_help, 220);
}

// The value labels are created empty and kept in summary; _show_summary() writes their texts.
ObPage* OnboardingSheet::_build_done() {
  finale = new ob::Finale;
  ObPage* page =
      _page(std::nullopt, QStringLiteral("You're all set"),
            QStringLiteral("Orvane is ready. Everything here is in Settings whenever you want to change it."),
            {.hero = finale});
  page->_layout->insertStretch(0, 1);

  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("obSummary"));
  panel->setFixedWidth(ob::CONTENT_W);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(18, 12, 18, 12);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(6);
  // Captions pair with CHOICE_STEPS by position, as do the texts in _show_summary(). Reordering or
  // adding a step means changing all three together, and CHOICE_STEPS must not outgrow this array,
  // since the loop indexes it without a check.
  static constexpr std::array<const char*, 6> CAPTIONS{"Look", "Theme", "Week starts", "Due time", "New tasks", "Push"};
  // Starting from empty keeps entry i on step i if the page is built again; old entries left in
  // front would receive the texts instead.
  summary.clear();
  for (std::size_t i = 0; i < ob::CHOICE_STEPS.size(); ++i) {
    auto* caption = new QLabel(QString::fromLatin1(CAPTIONS[i]));
    caption->setObjectName(QStringLiteral("obNote"));
    caption->setTextFormat(Qt::PlainText);
    auto* value = new QLabel;
    value->setObjectName(QStringLiteral("obValue"));
    // The text comes from values such as a theme's name, so it is shown literally rather than
    // being examined for markup.
    value->setTextFormat(Qt::PlainText);
    summary.emplace_back(ob::CHOICE_STEPS[i], value);
    // Each row holds two caption and value pairs. For i = 3, "Due time", r is 1 and c is 2, so the
    // caption sits in column 2 and its value in column 3.
    const int r = static_cast<int>(i / 2);
    const int c = static_cast<int>(i % 2) * 2;
    grid->addWidget(caption, r, c);
    grid->addWidget(value, r, c + 1);
  }
  // The two value columns share the spare width, while the caption columns stay as wide as their
  // text needs.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  page->add(panel, 16);
  page->_layout->addStretch(1);
  return page;
}

// Rewrites every line from the fields, whichever one changed. Before _build_done() has run,
// summary is empty and the loop does nothing.
void OnboardingSheet::_show_summary() {
  // With no '@', find() returns npos and substr() takes the whole string, so "mon" stays "mon";
  // otherwise only the part before the '@' is kept.
  const QString day = q(_week_start.substr(0, _week_start.find('@')));
  const std::array<QString, 6> texts{
      (_tahoe ? QStringLiteral("Tahoe") : QStringLiteral("Minimal")) +
          (_density == prefs::CARD_DENSITY_COMPACT ? QStringLiteral(", compact cards") : QStringLiteral(", relaxed cards")),
      ob::theme_name(_theme_id),
      day == QLatin1String("mon") ? QStringLiteral("Monday") : QStringLiteral("Sunday"),
      default_combos::time_label(_due),
      q(timefmt::format_hours(_minutes)),
      q(prefs::push_label(_push)),
  };
  for (std::size_t i = 0; i < summary.size() && i < texts.size(); ++i) summary[i].second->setText(texts[i]);
}

}  // namespace views
