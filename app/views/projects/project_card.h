// One project of the Projects page as a glass card: title and list, a summary of its progress,
// a bar in the list's colour and its work sessions as numbered rows, each with a tick, its
// day, its length and an "Edit" link. The texts are painted (a card is built per project at
// every render); only the tick, the link and the gear are widgets. Nothing is kept: every
// action goes out on the page's signals and the page builds the card anew.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "look/glass_card.h"
#include "rules/stats.h"
#include "rules/timefmt.h"
#include "seam/models.h"
#include "views/view_bases.h"
#include "widgets/painted_text.h"

class CircleCheck;
class GearButton;
class QMenu;

namespace project_card {

// The geometry that differs between the two card densities.
struct Density {
  QMargins margins;
  double radius;
  int body_spacing;
  int title_px;
  QMargins row_margins;
  int row_spacing;
};
inline const Density REGULAR{{20, 16, 20, 16}, 22.0, 10, 17, {0, 2, 0, 2}, 10};
inline const Density COMPACT{{14, 10, 14, 10}, 14.0, 4, 15, {0, 0, 0, 0}, 8};
// The one in force: COMPACT while the task cards are compact.
const Density& density();

// Marks a handler of the page's own widgets as running (a menu, or a signal going out to the
// window, whose answer may open a dialog): a column dropped meanwhile waits for the event loop
// instead of being deleted under it.
class HandlerScope {
 public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
  static bool running();
};

// The due text of a session or project ("Tomorrow", "3 days ago"), whether an open due is past,
// and a length ("1h 30m"): the core's rules, run in process.
QString due_text(const timefmt::AwareDateTime& due, const timefmt::AwareDateTime& now);
bool is_overdue(const timefmt::AwareDateTime& due, const timefmt::AwareDateTime& now);
QString minutes_text(std::int64_t minutes);

// The card's colour: the list's when it reads as a colour, else the theme's today colour.
QString accent_of(const std::optional<models::Genre>& genre);
// "40% done  ·  1h 30m left  ·  2 of 5 sessions  ·  due Tomorrow".
QString summary_text(const models::Task& project, const stats::ProjectProgress& progress);

// A text link painted in the muted text colour, the full text colour under the pointer.
class TextLink : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TextLink(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A painted text's colour and strike-through, read by the tests.
struct Ink {
  QString color;
  bool struck = false;
};

class SessionRow : public QWidget {
  Q_OBJECT
 public:
  using OnToggle = std::function<void(const QString& id, bool done)>;
  using OnEdit = std::function<void(const QString& id)>;

  // `now` decides the due text and whether it is overdue (the card reads the clock once).
  SessionRow(const models::Task& session, int number, const QString& accent, const timefmt::AwareDateTime& now,
             OnToggle on_toggle, OnEdit on_edit, QWidget* parent = nullptr);

  CircleCheck* check() const { return check_; }
  TextLink* edit_link() const { return edit_; }
  const PaintedText& number_text() const { return number_; }
  const PaintedText& due_text() const { return due_; }
  const PaintedText& minutes_text() const { return minutes_; }
  Ink number_ink() const { return number_ink_; }
  Ink due_ink() const { return due_ink_; }
  // Where the texts are drawn at the current width.
  QRect number_rect() const;
  QRect due_rect() const;
  QRect minutes_rect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int content_height() const;

  const Density& density_;
  CircleCheck* check_;
  TextLink* edit_;
  PaintedText number_, due_, minutes_;
  Ink number_ink_, due_ink_;
};

// The card's header (title, list name, gear), summary line and progress bar, painted.
class ProjectHead : public QWidget {
  Q_OBJECT
 public:
  ProjectHead(const models::Task& project, const std::optional<models::Genre>& genre,
              const stats::ProjectProgress& progress, const QString& accent, const Density& density,
              QWidget* parent = nullptr);

  GearButton* gear() const { return gear_; }
  const PaintedText& title_text() const { return title_; }
  const std::optional<PaintedText>& genre_text() const { return genre_; }
  const PaintedText& summary() const { return summary_; }
  int percent() const { return percent_; }
  const QString& accent() const { return accent_; }
  QRect title_rect() const;
  QRect genre_rect() const;
  QRect summary_rect() const;
  QRectF bar_rect() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int title_width(int width) const;
  int header_height(int width) const;

  const Density& density_;
  QString accent_;
  int percent_;
  PaintedText title_, summary_;
  std::optional<PaintedText> genre_;
  GearButton* gear_;
};

class ProjectCard : public GlassCard {
  Q_OBJECT
 public:
  // Built under its `parent` from the start, the card and its rows take their style once.
  ProjectCard(const models::Task& project, const std::optional<models::Genre>& genre,
              const std::vector<const models::Task*>& sessions, const stats::ProjectProgress& progress,
              views::ProjectsViewBase* view, QWidget* parent = nullptr);

  ProjectHead* head() const { return head_; }
  std::vector<SessionRow*> rows() const;
  const QString& project_id() const { return id_; }

  // Runs the project's menu under `anchor` and emits the chosen action on `view`; nothing when
  // dismissed, or when the card went away while the menu ran.
  void _menu(views::ProjectsViewBase* view, const QString& project_id, QWidget* anchor);

 private:
  ProjectHead* head_;
  QString id_;
};

}  // namespace project_card
