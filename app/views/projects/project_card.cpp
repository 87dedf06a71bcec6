/*
 * Turns a project and its sessions into a card once, then only measures and paints it. ProjectCard
 * stacks a ProjectHead over one SessionRow per session; their constructors prepare the texts, and
 * the rect methods work out places from the current size, shared by measuring, child placement and
 * painting. Actions on the tick, the link and the gear's menu run through handlers that hold a
 * guarded pointer to the page and leave as its signals, with HandlerScope counting the handlers
 * under way. Changed data or density shows only in a newly built card.
 */
#include "views/projects/project_card.h"

#include <QColor>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "rules/timefmt_core_rules.h"
#include "shell/guarded_connect.h"
#include "views/tasks/card_drag.h"
#include "views/tasks/task_card_text.h"
#include "widgets/check.h"
#include "widgets/controls.h"
#include "widgets/gear_button.h"
#include "widgets/key_focus.h"
#include "widgets/key_hand_back.h"
#include "widgets/plain.h"

namespace project_card {

namespace {

constexpr int CHECK = 22;
// A fixed column, so the due texts of a card start at the same x whether the number reads #1 or
// #12.
constexpr int NUMBER_W = 30;
constexpr int HEADER_SPACING = 10;
constexpr int BAR_H = 5;

QFont sized(const QFont& base, int px, QFont::Weight weight, bool struck = false) {
  QFont f = sized_font(base, px, weight);
  // Set in both cases, so a strike-through in the base font does not carry over.
  f.setStrikeOut(struck);
  return f;
}

QString q(const std::string& s) { return QString::fromStdString(s); }


// Vertically centred in a band of `height` from `top`.
QRect centred(int left, int top, int width, int height, int text_height) {
  // A 17 pixel text in a 24 pixel band starts 3 below its top; a text taller than the band sticks
  // out above and below. The width stops at 0, since a narrow row can leave less than nothing
  // between its neighbours.
  return QRect(left, top + (height - text_height) / 2, std::max(0, width), text_height);
}

}  // namespace

namespace {
// A count, not a flag, because handlers nest: a menu's scope is still open while the signal it
// emits is answered, and an inner scope ending must not report the outer one as finished. Scopes
// must stay on the GUI thread, as the count is not atomic.
int& handlers_running() {
  static int count = 0;
  return count;
}
}  // namespace

HandlerScope::HandlerScope() { ++handlers_running(); }
HandlerScope::~HandlerScope() { --handlers_running(); }
bool HandlerScope::running() { return handlers_running() > 0; }

// The core's own rules, run in process as the task list runs them: three commands per session
// row would outweigh the rest of a card.
QString due_text(const timefmt::AwareDateTime& due, const timefmt::AwareDateTime& now) {
  using timefmt::core_rules::to_core;
  // The due is brought into the zone of `now` first, so both sides of the comparison speak of the
  // same local calendar.
  const timefmt::AwareDateTime local = timefmt::local_due(due, now.zone());
  return q(timefmt::core_rules::value_or_raise(orvane::timefmt_format_due(to_core(local), to_core(now))));
}

bool is_overdue(const timefmt::AwareDateTime& due, const timefmt::AwareDateTime& now) {
  using timefmt::core_rules::to_core;
  const timefmt::AwareDateTime local = timefmt::local_due(due, now.zone());
  return timefmt::core_rules::bound_or_overflow(orvane::timeutil_is_overdue(to_core(local), to_core(now), false));
}

QString minutes_text(std::int64_t minutes) { return q(orvane::timefmt_minutes_text(minutes)); }

// Compares addresses, not values: it relies on task_card::density() returning a reference to the
// COMPACT object itself. What comes back is one of two constants that outlive the widgets, so a
// row or head may keep the reference.
const Density& density() { return &task_card::density() == &task_card::COMPACT ? COMPACT : REGULAR; }

QString accent_of(const std::optional<models::Genre>& genre) {
  const QString today = theme::colors().TODAY;
  return genre ? plain::sheet_color(q(genre->color), today) : today;
}

QString summary_text(const models::Task& project, const stats::ProjectProgress& progress) {
  // Only %1 is a place marker; the second percent sign, followed by a space, stays as text, so 40
  // gives "40% done". The percentage is shown as it comes, while the bar clamps its own copy.
  QStringList parts{QStringLiteral("%1% done").arg(progress.percent),
                    minutes_text(progress.remaining_minutes) + QStringLiteral(" left"),
                    QStringLiteral("%1 of %2 sessions").arg(progress.completed_sessions).arg(progress.total_sessions)};
  if (project.due_at) parts << QStringLiteral("due ") + due_text(*project.due_at, timefmt::now_local());
  return parts.join(QStringLiteral("  \u00B7  "));
}

// ---- TextLink ---------------------------------------------------------------------------

TextLink::TextLink(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setAccessibleName(text);
  setObjectName(QStringLiteral("link"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover, true);
  setFont(sized(font(), 12, QFont::DemiBold));
  key_focus::wear_ring(this);
}

QSize TextLink::sizeHint() const {
  // Exactly the text with no padding; SessionRow places the link by this size.
  const QFontMetrics m(font());
  return {m.horizontalAdvance(text()), m.height()};
}

void TextLink::enterEvent(QEnterEvent* event) {
  // The colour is chosen in paintEvent from underMouse(), so crossing the edge has to ask for a
  // repaint.
  update();
  QAbstractButton::enterEvent(event);
}

void TextLink::leaveEvent(QEvent* event) {
  update();
  QAbstractButton::leaveEvent(event);
}

void TextLink::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const theme::ColorVars& c = theme::colors();
  p.setPen(QColor(underMouse() ? c.TEXT : c.TEXT_MUTED));
  p.drawText(rect(), Qt::AlignCenter, text());
  key_focus::paint_ring(p, *this, QRectF(rect()), 4);
}

// ---- SessionRow -------------------------------------------------------------------------

SessionRow::SessionRow(const models::Task& session, int number, const QString& accent,
                       const timefmt::AwareDateTime& now, OnToggle on_toggle, OnEdit on_edit, QWidget* parent)
    : QWidget(parent), density_(density()) {
  const theme::ColorVars& c = theme::colors();
  // Copied out because the handlers below outlive the `session` reference, which is needed only
  // during construction.
  const QString id = q(session.id);
  const bool done = session.completed;
  // The page builds its cards anew on a change: the same session's row takes the keyboard back.
  setProperty(key_hand_back::ITEM, QStringList{id});

  check_ = new CircleCheck(this);
  // The row wears the ring while the keyboard is on its tick.
  key_focus::wear_ring(this);
  check_->setProperty("done", done);
  // Set before the signal is connected, so showing a finished session does not report a toggle to
  // the page.
  check_->setChecked(done);
  check_->setAccessibleName(QStringLiteral("Session %1 done").arg(number));
  guarded::guarded_connect(check_, &CircleCheck::toggled, check_,
                  [id, on_toggle = std::move(on_toggle)](bool checked) { on_toggle(id, checked); });

  // Finished sessions are ruled out here, since is_overdue looks at the dates alone; a session
  // without a due is never overdue.
  const bool overdue = session.due_at && !done && is_overdue(*session.due_at, now);
  number_ = PaintedText(QStringLiteral("#%1").arg(number), sized(font(), 13, QFont::Bold), false);
  // These colours are fixed when the row is built, whereas the length takes its colour from the
  // theme at each paint.
  number_ink_ = {done ? c.TEXT_DIM : accent, false};
  const QString due = session.due_at ? project_card::due_text(*session.due_at, now) : QStringLiteral("No date");
  due_ = PaintedText(due, sized(font(), 13, QFont::DemiBold, done), false);
  due_ink_ = {overdue ? c.TODAY : done ? c.TEXT_DIM : c.TEXT, done};
  minutes_ = PaintedText(project_card::minutes_text(session.minutes), sized(font(), 12, QFont::Medium), false);

  edit_ = new TextLink(QStringLiteral("Edit"), this);
  guarded::guarded_connect(edit_, &QAbstractButton::clicked, edit_, [id, on_edit = std::move(on_edit)] { on_edit(id); });

  setAccessibleName(QStringLiteral("Session %1, %2, %3").arg(number).arg(due, minutes_.text()));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SessionRow::content_height() const {
  // The tallest of the tick, the three texts and the link sets the height, so a larger font grows
  // the row instead of clipping it.
  return std::max({CHECK, number_.natural_size().height(), due_.natural_size().height(),
                   minutes_.natural_size().height(), edit_->sizeHint().height()});
}

QSize SessionRow::sizeHint() const {
  const QMargins& m = density_.row_margins;
  const int sp = density_.row_spacing;
  // The due text is left out: it takes whatever is left between number and length. In REGULAR,
  // with a length 50 wide and a link 24 wide, the hint is 22 + 10 + 30 + 10 + 50 + 10 + 24 = 156,
  // at which the due has no width at all.
  const int w = m.left() + CHECK + sp + NUMBER_W + sp + minutes_.natural_size().width() + sp +
                edit_->sizeHint().width() + m.right();
  return {w, content_height() + m.top() + m.bottom()};
}

QRect SessionRow::number_rect() const {
  const QMargins& m = density_.row_margins;
  const int band = height() - m.top() - m.bottom();
  return centred(m.left() + CHECK + density_.row_spacing, m.top(), NUMBER_W, band, number_.natural_size().height());
}

QRect SessionRow::minutes_rect() const {
  const QMargins& m = density_.row_margins;
  const int band = height() - m.top() - m.bottom();
  const int w = minutes_.natural_size().width();
  // Worked out from the right edge inwards, with the same link size that resizeEvent uses, so the
  // length ends one spacing before the link.
  const int right = width() - m.right() - edit_->sizeHint().width() - density_.row_spacing;
  return centred(right - w, m.top(), w, band, minutes_.natural_size().height());
}

QRect SessionRow::due_rect() const {
  const QMargins& m = density_.row_margins;
  const int band = height() - m.top() - m.bottom();
  // QRect::right() is left + width - 1, hence the + 1. In REGULAR the number covers 32 to 61 and
  // the due starts at 72; in a row 400 wide with a 24 wide link and a 50 wide length, the length
  // starts at 316 and the due gets 306 - 72 = 234.
  const int left = number_rect().right() + 1 + density_.row_spacing;
  const int right = minutes_rect().left() - density_.row_spacing;
  return centred(left, m.top(), right - left, band, due_.natural_size().height());
}

void SessionRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QMargins& m = density_.row_margins;
  const int band = height() - m.top() - m.bottom();
  // The row has no layout, so tick and link are placed by hand at each resize, centred in the same
  // band as the painted texts.
  check_->setGeometry(m.left(), m.top() + (band - CHECK) / 2, CHECK, CHECK);
  const QSize link = edit_->sizeHint();
  edit_->setGeometry(width() - m.right() - link.width(), m.top() + (band - link.height()) / 2, link.width(),
                     link.height());
}

void SessionRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const theme::ColorVars& c = theme::colors();
  number_.paint(p, number_rect(), QColor(number_ink_.color));
  due_.paint(p, due_rect(), QColor(due_ink_.color), true);
  minutes_.paint(p, minutes_rect(), QColor(c.TEXT_MUTED));
  if (key_focus::ring_shown(check_)) glass_paint::paint_focus_ring(p, QRectF(rect()), 8);
}

// ---- ProjectHead ------------------------------------------------------------------------

ProjectHead::ProjectHead(const models::Task& project, const std::optional<models::Genre>& genre,
                         const stats::ProjectProgress& progress, const QString& accent, const Density& density,
                         QWidget* parent)
    : QWidget(parent),
      density_(density),
      accent_(accent),
      percent_(static_cast<int>(std::clamp<std::int64_t>(progress.percent, 0, 100))),
      title_(q(project.title), sized(font(), density.title_px, QFont::Bold), true),
      summary_(summary_text(project, progress), sized(font(), 12, QFont::Medium), false) {
  if (genre) genre_ = PaintedText(q(genre->name), sized(font(), 12, QFont::DemiBold), false);
  gear_ = new GearButton(this);
  setAccessibleName(title_.spoken());
  setAccessibleDescription(summary_.text());
  // The title wraps, so the head's height depends on the width it is given.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int ProjectHead::title_width(int width) const {
  // Gear and list name take their full width first and the title gets the rest. With a gear 30
  // wide and a list name 60 wide, a head of 320 leaves 320 - 30 - 10 - 60 - 10 = 210. The floor of
  // 1 keeps the wrapping width positive in a very narrow head.
  int w = width - GearButton::SIZE - HEADER_SPACING;
  if (genre_) w -= genre_->natural_size().width() + HEADER_SPACING;
  return std::max(1, w);
}

int ProjectHead::header_height(int width) const {
  int h = std::max(GearButton::SIZE, title_.height_for_width(title_width(width)));
  if (genre_) h = std::max(h, genre_->natural_size().height());
  return h;
}

int ProjectHead::heightForWidth(int width) const {
  const int sp = density_.body_spacing;
  // Must add up to the same stack as summary_rect and bar_rect, or the bar is cut off or floats.
  // With a header of 30, a summary of 15 and REGULAR spacing: 30 + 10 + 15 + 10 + 5 = 70, and the
  // bar runs from 65 to 70.
  return header_height(width) + sp + summary_.natural_size().height() + sp + BAR_H;
}

QSize ProjectHead::sizeHint() const {
  const int w = 320;
  return {w, heightForWidth(w)};
}

QSize ProjectHead::minimumSizeHint() const { return {GearButton::SIZE * 3, heightForWidth(GearButton::SIZE * 3)}; }

QRect ProjectHead::title_rect() const {
  const int tw = title_width(width());
  return centred(0, 0, tw, header_height(width()), title_.height_for_width(tw));
}

QRect ProjectHead::genre_rect() const {
  // Without a list there is no name to place, and title_width then reserves no room for one.
  if (!genre_) return {};
  const QSize s = genre_->natural_size();
  const int right = width() - GearButton::SIZE - HEADER_SPACING;
  return centred(right - s.width(), 0, s.width(), header_height(width()), s.height());
}

QRect ProjectHead::summary_rect() const {
  return QRect(0, header_height(width()) + density_.body_spacing, width(), summary_.natural_size().height());
}

QRectF ProjectHead::bar_rect() const {
  return QRectF(0, summary_rect().bottom() + 1 + density_.body_spacing, width(), BAR_H);
}

void ProjectHead::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width can wrap the title onto more or fewer lines, so the gear is centred against the
  // header height again.
  gear_->move(width() - GearButton::SIZE, (header_height(width()) - GearButton::SIZE) / 2);
}

void ProjectHead::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const theme::ColorVars& c = theme::colors();
  title_.paint(p, title_rect(), QColor(c.TEXT));
  if (genre_) genre_->paint(p, genre_rect(), QColor(accent_));
  summary_.paint(p, summary_rect(), QColor(c.TEXT_MUTED), true);
  p.setRenderHint(QPainter::Antialiasing);
  ProgressBar::paint_bar(p, bar_rect(), percent_, accent_);
}

// ---- ProjectCard ------------------------------------------------------------------------

namespace {

GlassCardOptions card_options(const Density& d) {
  GlassCardOptions o;
  o.margins = d.margins;
  o.radius = d.radius;
  return o;
}

}  // namespace

ProjectCard::ProjectCard(const models::Task& project, const std::optional<models::Genre>& genre,
                         const std::vector<const models::Task*>& sessions, const stats::ProjectProgress& progress,
                         views::ProjectsViewBase* view, QWidget* parent)
    : GlassCard(parent, card_options(density())), id_(QString::fromStdString(project.id)) {
  // Names the card by its project, as each row names itself by its session, so the keyboard can
  // return to the rebuilt card.
  setProperty(key_hand_back::ITEM, QStringList{id_});
  const Density& d = density();
  body()->setSpacing(d.body_spacing);
  const QString accent = accent_of(genre);
  head_ = new ProjectHead(project, genre, progress, accent, d, this);
  body()->addWidget(head_);
  body()->addSpacing(2);

  const QString project_id = q(project.id);
  // The handlers may outlast the page, so they hold a guarded pointer and drop the action once the
  // page is gone.
  const QPointer<views::ProjectsViewBase> page(view);
  guarded::guarded_connect(head_->gear(), &QAbstractButton::clicked, this, [this, page, project_id] {
    _menu(page, project_id, head_->gear());
  });
  // Captures the page and not the card, so a card deleted while the signal is being answered is
  // not touched afterwards.
  const auto on_toggle = [page](const QString& id, bool done) {
    const HandlerScope running;
    if (page) emit page->toggled(id, done);
  };
  const auto on_edit = [page](const QString& id) {
    const HandlerScope running;
    if (page) emit page->edit_requested(id);
  };
  int number = 0;
  const timefmt::AwareDateTime now = timefmt::now_local();
  for (const models::Task* s : sessions)
    body()->addWidget(new SessionRow(*s, ++number, accent, now, on_toggle, on_edit, this));
  setAccessibleName(head_->accessibleName());
}

std::vector<SessionRow*> ProjectCard::rows() const {
  std::vector<SessionRow*> out;
  // The layout also holds the head and a spacer. A spacer has no widget, and qobject_cast turns
  // that null, like the head, into null, so only session rows are collected, top to bottom.
  for (int i = 0; i < body()->count(); ++i)
    if (auto* row = qobject_cast<SessionRow*>(body()->itemAt(i)->widget())) out.push_back(row);
  return out;
}

void ProjectCard::_menu(views::ProjectsViewBase* view, const QString& project_id, QWidget* anchor) {
  // A render while the menu runs (a sync, the day's turn) may delete this card, its menu and the
  // page's widgets: what the choice needs is held apart from them.
  const HandlerScope running;
  const QPointer<views::ProjectsViewBase> page(view);
  const QPointer<ProjectCard> card(this);
  // A child of the card, so it goes when the card is deleted; the guarded pointer beside it then
  // turns null.
  auto* built = new QMenu(this);
  const QPointer<QMenu> menu(built);
  theme::dress_menu(built);
  QAction* edit = built->addAction(QStringLiteral("Edit"));
  QAction* plan = built->addAction(QStringLiteral("Resplit project\u2026"));
  QAction* unproject = built->addAction(QStringLiteral("Convert to regular task"));
  built->addSeparator();
  QAction* remove = built->addAction(QStringLiteral("Delete"));
  const QPoint at = anchor->mapToGlobal(anchor->rect().bottomLeft());
  QAction* picked = card_drag::run_menu(*built, at);
  // `card` stands in for `this`: once it is null, no member may be read. A deleted menu has taken
  // its actions with it, so there is no choice left to act on.
  if (!card || !menu || !page) return;
  // Deferred, so the menu's actions still exist for the comparisons below. A dismissed menu
  // matches none of them and emits nothing.
  menu->deleteLater();
  // Emitted last: the editor or planner it opens runs its own loop, and nothing here is read after.
  if (picked == edit) emit page->edit_requested(project_id);
  else if (picked == plan) emit page->plan_project_requested(project_id);
  else if (picked == unproject) emit page->unproject_requested(project_id);
  else if (picked == remove) emit page->delete_requested(project_id);
}

}  // namespace project_card
