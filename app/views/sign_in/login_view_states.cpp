// The log-in page's six states: which one the controller describes, and putting one on show
// with its texts, the Cancel button, the rings, the panel's fade, the focus and the signal.
#include <QTextLayout>

#include "look/anim.h"
#include "views/sign_in/login_view.h"
#include "widgets/plain.h"

namespace {

// A method the controller names but this build does not offer still waits under a name.
QString provider_name(const QString& id) {
  cloud::providers::ProviderPtr provider = cloud::providers::find(id);
  if (!provider) provider = cloud::providers::find(QString::fromLatin1(cloud::providers::DEFAULT_ID));
  return provider ? provider->name : id;
}

}  // namespace

QString login_view::fit_lines(const QString& text, const QFont& font, int width, int lines) {
  if (lines < 1 || width < 1) return {};
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  int count = 0;
  int last_start = 0;
  bool more = false;
  const QFontMetrics metrics(font);
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    if (count == lines) {
      more = true;
      break;
    }
    line.setLineWidth(width);
    last_start = line.textStart();
    ++count;
    // A run without spaces (an address, an encoded id) wider than the line overflows it: the
    // text is cut there.
    if (metrics.horizontalAdvance(text.mid(line.textStart(), line.textLength()).trimmed()) > width) {
      more = true;
      break;
    }
  }
  layout.endLayout();
  if (!more) return text;
  // The last line that fits takes the rest, cut to its width with "…".
  QString tail = text.mid(last_start).simplified();
  QString cut = metrics.elidedText(tail + QChar(0x2026), Qt::ElideRight, width);
  if (!cut.endsWith(QChar(0x2026))) cut = metrics.elidedText(tail, Qt::ElideRight, width - 1);
  return text.left(last_start) + cut;
}

void LoginView::refresh() {
  app::CloudApi& cloud = cloud_;
  if (state_ == login_view::SUCCESS) {
    if (cloud.signed_in()) return;
    _probed = false;
  }
  if (cloud.signed_in() && !cloud.signing_in()) {
    if (cloud.verifying()) _show_panel(login_view::RESTORING);
    return;
  }
  if (cloud.signing_in()) {
    _show_panel(login_view::WAITING);
  } else if (!cloud.restored()) {
    _show_panel(login_view::RESTORING);
  } else if (!cloud.error().isEmpty() || cloud.reachable() == false) {
    _checking = false;
    _show_panel(login_view::ERROR);
  } else if (_checking && !cloud.reachable().has_value()) {
    _show_panel(login_view::CHECKING);
  } else {
    _checking = false;
    _show_panel(login_view::IDLE);
    if (!_probed && isVisible()) {
      _probed = true;
      cloud.check_online();
    }
  }
}

void LoginView::_set_problem(const login_view::Problem& problem) {
  problem_title->setText(problem.title);
  problem_button->setText(problem.button);
  problem_body->ensurePolished();
  problem_title->ensurePolished();
  problem_button->ensurePolished();
  // The card's size is fixed: what the panel cannot hold is cut, the whole text in the tooltip.
  const int spare = login_view::PANELS_HEIGHT - problem_title->sizeHint().height() - problem_button->sizeHint().height() -
                    login_card::Notice::SIZE - 14 - 6 - 16;
  const int lines = std::max(1, spare / std::max(1, problem_body->fontMetrics().lineSpacing()));
  const QString shown = login_view::fit_lines(problem.message, problem_body->font(), login_view::PANELS_WIDTH, lines);
  problem_body->setText(shown);
  problem_body->setToolTip(shown == problem.message ? QString() : plain::plain_tooltip(problem.message));
  _retry_connection = problem.retry_connection;
}

void LoginView::_show_panel(const QString& state) {
  if (state == login_view::WAITING || state == login_view::RESTORING || state == login_view::CHECKING)
    loader->reset();
  if (state == login_view::WAITING) {
    const QString name = provider_name(cloud_.provider_id());
    busy_title->setText(QStringLiteral("Waiting for ") + name + QChar(0x2026));
    busy_body->setText(QStringLiteral("Finish signing in with ") + name + QStringLiteral(" in your browser, then come back here."));
    _show_cancel(true);
  } else if (state == login_view::RESTORING) {
    if (state_ != login_view::RESTORING || busy_title->text() != login_view::RESTORE_TITLE) {
      busy_title->setText(login_view::RESTORE_TITLE);
      busy_body->setText(login_view::RESTORE_BODY);
      _restoring_since.reset();
      _restore_step = -1;
    }
    _show_cancel(false);
  } else if (state == login_view::CHECKING) {
    busy_title->setText(QStringLiteral("Checking your connection\u2026"));
    busy_body->setText(QStringLiteral("One moment."));
    _show_cancel(false);
  } else if (state == login_view::ERROR) {
    _set_problem(login_view::describe_problem(cloud_));
  }

  const int index = panel_index_.value(state);
  const bool same = panels->currentIndex() == index;
  if (state == state_ && same) return;
  const QString previous = state_;
  state_ = state;
  panels->setCurrentIndex(index);
  if (isVisible() && !same) anim::fade_in(panels->widget(index), 220);
  _focus_primary();
  if (previous != state_) emit state_changed(state_);
}
