// Verify dates: every active import synced in one go, the review sheet once the run is over, and
// the chosen tasks moved to their calendar dates in one undo step, with a toast and a notice
// naming those that could not move.
#include <QTimer>

#include <map>

#include "rules/imports_texts.h"
#include "rules/undo_keys.h"
#include "shell/guarded_connect.h"
#include "views/imports/imports_view.h"

namespace {

using corebridge::Json;

// How many of the tasks that could not move the notice names.
constexpr int SKIPPED_SHOWN = 8;

}  // namespace

void ImportsView::verify_dates() {
  if (!controller_.can_verify()) return;
  for (const Json& feed : controller_.feeds()) {
    if (imports_view::truthy(imports_view::field(feed, "held"))) continue;
    // Only whether there is an address: it is a credential.
    if (imports_view::text(feed, "url").isEmpty()) continue;
    imports_view::_press_cooldown(imports_view::text(feed, "id"));
  }
  controller_.verify();
  _refresh_verify();
  _refresh_headers(true);
}

void ImportsView::_on_verified(const imports::VerifyReport& report) {
  // Never a sheet inside the emission; none once the page is gone.
  QTimer::singleShot(0, this, [this, report] { guarded::run([&] { _review(report); }); });
}

void ImportsView::_review(const imports::VerifyReport& report) {
  const std::optional<import_sheets::Moves> moves = import_sheets::factory().verify(window(), report);
  if (moves) apply_moves(*moves, &report);
}

void ImportsView::apply_moves(const import_sheets::Moves& moves, const imports::VerifyReport* report) {
  if (moves.empty()) return;
  Json result;
  if (!run([this, &moves, &result] { result = controller_.use_feed_values(moves); })) return;

  const Json& moved = imports_view::field(result, "moved");
  const long long n = moved.is_array() ? static_cast<long long>(moved.size()) : 0;
  if (n > 0)
    emit controller_.message(QStringLiteral("Moved %1 %2 \u00B7 %3 to undo")
                                 .arg(n)
                                 .arg(n == 1 ? QStringLiteral("task to its new date")
                                             : QStringLiteral("tasks to their new dates"),
                                      QString::fromStdString(undo_keys::undo_keys())));

  const Json& skipped = imports_view::field(result, "skipped");
  if (!skipped.is_array() || skipped.empty()) return;
  std::map<std::pair<QString, QString>, QString> titles;
  if (report)
    for (const Json& entry : report->to_move)
      titles[{imports_view::text(entry, "id"), imports_view::text(entry, "key")}] = imports_view::text(entry, "title");
  QStringList lines;
  for (const Json& entry : skipped) {
    const auto it = titles.find({imports_view::text(entry, "id"), imports_view::text(entry, "key")});
    const QString error = imports_view::text(entry, "error");
    lines << (it != titles.end() ? it->second : QStringLiteral("A task")) + QStringLiteral(": ") +
                 (error.isEmpty() ? QStringLiteral("not moved") : error);
  }
  const auto k = static_cast<long long>(lines.size());
  QString text = QStringLiteral("%1 task%2 couldn't be moved.\n\n")
                     .arg(k)
                     .arg(k == 1 ? QString() : QStringLiteral("s")) +
                 lines.mid(0, SKIPPED_SHOWN).join(QLatin1Char('\n'));
  if (k > SKIPPED_SHOWN) text += QStringLiteral("\n\u2026and %1 more").arg(k - SKIPPED_SHOWN);
  imports_view::_notice(window(), text, false);
}
