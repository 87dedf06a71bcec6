/*
 * Builds the set-up dialog and moves it between its steps. The constructor sets fallback values,
 * makes one page for each entry of STEPS through the builders table, adds the dots and the button
 * row, and only then loads, restyles and shows the first step, because those calls work on widgets
 * the pages have created. Continue, Back, the dots and the arrow keys lead to _show_step, which
 * sets index_ and brings page, dots, buttons and focus into line with it. Pages, STEPS and
 * builders share that one index, so their orders must agree.
 */
#include "views/onboarding/onboarding_sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <stdexcept>

#include "cloud/config.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "widgets/button_keys.h"
#include "widgets/sheet.h"
#include "widgets/sync_tag.h"

namespace views {

namespace ob = widgets::onboarding;
using guarded::guarded_connect;

namespace {

// The done page's index: 7 with eight steps.
constexpr int LAST = static_cast<int>(ob::STEPS.size()) - 1;

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// ---- The page frame ------------------------------------------------------------------------

ObPage::ObPage(QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
  // The outer layout of the sheet already applies MARGIN on both sides, so the page adds only what
  // is still needed to leave a column CONTENT_W wide.
  const int side = OnboardingSheet::_side(ob::SIZE.width(), ob::MARGIN, ob::CONTENT_W);
  _layout->setContentsMargins(side, 4, side, 0);
  // Every gap in the column is a fixed spacer of its own.
  _layout->setSpacing(0);
}

// The gap is a spacer and not a part, so it stays put while the widget rises in. Without `centre`
// the widget fills the column, which wrapped text needs.
QWidget* ObPage::add(QWidget* widget, int gap, bool centre) {
  if (gap != 0) _layout->addSpacing(gap);
  _layout->addWidget(widget, 0, centre ? Qt::AlignHCenter : Qt::Alignment());
  _parts.emplace_back(widget);
  return widget;
}

// For example, a width of 640 with margins of 28 and a column of 480 leaves (640 - 56 - 480) / 2 =
// 52 on each side.
int OnboardingSheet::_side(int width, int margin, int content) { return std::max(0, (width - 2 * margin - content) / 2); }

QLabel* OnboardingSheet::_centred_label(const QString& text, const QString& name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  // An explicit minimum replaces the label's own hint, so a long word cannot push the column
  // wider.
  label->setMinimumWidth(1);
  return label;
}

QString OnboardingSheet::_kicker(std::string_view step) {
  const auto* at = std::find(ob::CHOICE_STEPS.begin(), ob::CHOICE_STEPS.end(), step);
  // The welcome and the done page are not counted, so asking for their number is a caller's
  // mistake and throws.
  if (at == ob::CHOICE_STEPS.end()) throw std::invalid_argument("not a counted step: " + std::string(step));
  return QStringLiteral("Step %1 of %2").arg(at - ob::CHOICE_STEPS.begin() + 1).arg(ob::CHOICE_STEPS.size());
}

ObPage* OnboardingSheet::_page(const std::optional<QString>& kicker, const QString& title, const QString& body,
                               const PageOptions& options) {
  auto* page = new ObPage;
  if (options.hero) {
    page->add(options.hero);
    page->_layout->addSpacing(10);
  }
  if (kicker) {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("obKickerLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* label = new QLabel(*kicker);
    label->setObjectName(QStringLiteral("obKicker"));
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label, 0, Qt::AlignVCenter);
    // Nothing is synced without an account service.
    if (options.synced && cloud::config::has_account_service()) row->addWidget(new SyncTag, 0, Qt::AlignVCenter);
    page->add(line);
    page->_layout->addSpacing(6);
  }
  page->add(_centred_label(title, options.title_name), 0, false);
  page->_layout->addSpacing(6);
  page->add(_centred_label(body, QStringLiteral("obBody")), 0, false);
  return page;
}

// ---- Construction --------------------------------------------------------------------------

const std::array<OnboardingSheet::Builder, 8>& OnboardingSheet::builders() {
  // In the order of STEPS.
  static const std::array<Builder, 8> table{&OnboardingSheet::_build_welcome, &OnboardingSheet::_build_look,
                                            &OnboardingSheet::_build_theme,   &OnboardingSheet::_build_week,
                                            &OnboardingSheet::_build_due,     &OnboardingSheet::_build_length,
                                            &OnboardingSheet::_build_push,    &OnboardingSheet::_build_done};
  return table;
}

OnboardingSheet::OnboardingSheet(QWidget* parent, MetaReader read, app::Scheduler* scheduler)
    : OnboardingSheetBase(parent) {
  sheet::as_sheet(this);
  // One fallback shared by all sheets and alive until the program ends. A scheduler passed in is
  // only pointed to, so it must outlive the sheet's use of it.
  static app::QtScheduler qt_scheduler;
  scheduler_ = scheduler ? scheduler : &qt_scheduler;
  setWindowTitle(QStringLiteral("Set up Orvane"));
  setObjectName(QStringLiteral("onboarding"));
  setModal(true);
  setFixedSize(ob::SIZE);

  _read = std::move(read);
  // Starting values, set before load(), which changes nothing when a read fails; the sheet then
  // shows these.
  _tahoe = theme::tahoe();
  _week_start = std::string(prefs::WEEK_START_DEFAULT);
  _density = std::string(prefs::CARD_DENSITY_RELAXED);
  connect(this, &QDialog::finished, this, [this] { ended_ = true; });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(ob::MARGIN, 20, ob::MARGIN, 20);
  outer->setSpacing(14);

  // One dot for each choice step and one for the done page. The welcome has none, so dot 0 stands
  // for step 1: hence dot + 1 here and index - 1 in _show_step.
  dots = new ob::StepDots(static_cast<int>(ob::CHOICE_STEPS.size()) + 1, this);
  guarded_connect(dots, &ob::StepDots::picked, this, [this](int dot) { go_to(dot + 1); });
  outer->addWidget(dots, 0, Qt::AlignHCenter);

  stack = new QStackedWidget(this);
  for (std::size_t i = 0; i < ob::STEPS.size(); ++i) {
    ObPage* page = (this->*builders()[i])();
    page->setObjectName(QStringLiteral("obPage_") + q(ob::STEPS[i]));
    pages.push_back(page);
    stack->addWidget(page);
  }
  outer->addWidget(stack, 1);

  footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("obFooter"));
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  skip_button = new QPushButton(QStringLiteral("Skip for now"), footer);
  skip_button->setObjectName(QStringLiteral("link"));
  skip_button->setCursor(Qt::PointingHandCursor);
  guarded_connect(skip_button, &QPushButton::clicked, this, [this] { skip(); });
  back_button = new QPushButton(QStringLiteral("Back"), footer);
  back_button->setCursor(Qt::PointingHandCursor);
  back_button->setMinimumWidth(96);
  guarded_connect(back_button, &QPushButton::clicked, this, [this] { back(); });
  next_button = new QPushButton(QStringLiteral("Continue"), footer);
  next_button->setObjectName(QStringLiteral("primary"));
  next_button->setCursor(Qt::PointingHandCursor);
  next_button->setMinimumWidth(132);
  guarded_connect(next_button, &QPushButton::clicked, this, [this] { next(); });
  row->addWidget(skip_button);
  row->addStretch(1);
  row->addWidget(back_button);
  row->addWidget(next_button);
  // Back takes no part: the row keeps the height of the buttons that show on every step.
  footer->setFixedHeight(std::max(skip_button->sizeHint().height(), next_button->sizeHint().height()) + 2);
  outer->addWidget(footer, 0);

  // Return belongs to the sheet's own key handling, never to a default button.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    // Push buttons in a dialog are auto-default from the start. The loop runs after the pages are
    // built so that it reaches their buttons too.
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  load();
  restyle();
  // Called directly because go_to would return at once: index_ is already 0.
  _show_step(0, false);
}

void OnboardingSheet::later(int ms, const char* what, std::function<void()> call) {
  scheduler_->single_shot(ms, this, what, std::move(call));
}

ObPage* OnboardingSheet::_choice_page(std::string_view step, const QString& title, const QString& body) {
  // The look step never carries the tag, as its own text says the choice is kept on this computer.
  return _page(_kicker(step), title, body, {.synced = step != ob::LOOK});
}

// ---- Navigation ----------------------------------------------------------------------------

std::string_view OnboardingSheet::step() const { return ob::STEPS[static_cast<std::size_t>(index_)]; }

void OnboardingSheet::next() {
  if (index_ == LAST) finish();
  else go_to(index_ + 1);
}

void OnboardingSheet::back() {
  if (index_ > 0) go_to(index_ - 1);
}

void OnboardingSheet::go_to(int index) {
  // Out-of-range targets land on the nearest end: -1 becomes 0 and 12 becomes 7.
  index = std::clamp(index, 0, LAST);
  if (index == index_ || _closing) return;
  _show_step(index, true);
}

void OnboardingSheet::_show_step(int index, bool animate) {
  // Compared before index_ is overwritten below, or the direction would be lost.
  const bool forward = index > index_;
  QWidget* old = stack->currentWidget();
  QWidget* incoming = pages[static_cast<std::size_t>(index)];
  index_ = index;
  // A transition still running is settled first, so quick steps never leave parts of a page
  // halfway.
  _end_transition();
  // The constructor's call comes while the sheet is hidden and simply switches the page.
  if (animate && isVisible() && old != incoming) _enter(old, incoming, forward);
  else stack->setCurrentWidget(incoming);

  const bool welcome = index == 0;
  const bool last = index == LAST;
  dots->set_shown(!welcome, animate);
  if (!welcome) dots->set_index(index - 1, animate);
  back_button->setVisible(index > 0);
  skip_button->setVisible(!welcome && !last);
  next_button->setVisible(!welcome);
  next_button->setText(last ? QStringLiteral("Start using Orvane") : QStringLiteral("Continue"));
  if (last) {
    _show_summary();
    // Waits for half the slide so the finale starts as the page arrives; without animation there
    // is no delay.
    later(animate ? ob::SLIDE_MS / 2 : 0, "finale.play", [this] {
      if (finale) finale->play();
    });
  }
  // Reached on the way back to the welcome; the constructor's first call passes no animation and
  // so does not play the mark.
  if (welcome && animate) {
    later(ob::ENTER_DELAY_MS, "welcome_mark.play", [this] {
      if (welcome_mark) welcome_mark->play();
    });
  }
  (welcome ? setup_button : next_button)->setFocus(Qt::OtherFocusReason);
  // Sent last, so a listener finds the index, the buttons and the focus already on the new step.
  emit step_changed(index);
}

void OnboardingSheet::keyPressEvent(QKeyEvent* event) {
  // Starts true so that leaving the lambda early, after a focused button was pressed, counts as
  // handled. Only a key with no meaning here reaches the base class.
  bool handled = true;
  guarded::run([&] {
    const int key = event->key();
    QWidget* focus = focusWidget();
    const auto* combo = qobject_cast<QComboBox*>(focus);
    // In a text field or an editable combo box Left and Right belong to the text cursor, so they
    // do not change the step.
    const bool typing = qobject_cast<QLineEdit*>(focus) || (combo && combo->isEditable());
    if (key == Qt::Key_Escape) {
      skip();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // A focused button does what it says (Back goes back, Skip skips); from a field or a
      // choice Return goes on. One Return takes what was typed and moves on: a field takes its
      // text as the keyboard leaves it, before the step changes.
      if (button_keys::press_focused(focus)) return;
      if (typing) next_button->setFocus(Qt::OtherFocusReason);
      next();
    } else if (key == Qt::Key_Right && !typing) {
      // Right stops at the done page, where next() would finish the sheet; finishing takes Return
      // or the button.
      if (index_ < LAST) next();
    } else if (key == Qt::Key_Left && !typing) {
      back();
    } else {
      handled = false;
    }
  });
  if (!handled) OnboardingSheetBase::keyPressEvent(event);
}

}  // namespace views
