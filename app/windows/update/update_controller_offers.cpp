// What a finished check shows, the offer and the answers to it, every key the panel reports,
// and the panel's hosting under sheets: where it lives, where a message box opens, and the
// 400 ms watch that brings the panel back on top once the last sheet has closed.
#include <QApplication>
#include <QUrl>
#include <QWidget>

#include <string>
#include <utility>

#include "platform/browser.h"
#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "widgets/sheet_messages.h"
#include "windows/update/update_controller.h"

namespace update_dialog {

namespace {

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger("velora.update_dialog");
  return logger;
}

constexpr const char* SKIPPED_KEY = "skipped_update_version";  // the library meta key
const QString TITLE = QStringLiteral("Updates");
// The heading of every check that found no answer; what went wrong follows it.
const QString CHECK_FAILED = QStringLiteral("Could not check for updates.\n\n");

QString text(const std::string& value) { return QString::fromStdString(value); }

// What a manual check says when the feed gave no entry: only a connection that failed is
// "could not reach"; an answer that came says what it was.
QString miss_text(updates::FeedMiss miss) {
  const QString unusable = QStringLiteral(u"The update feed answered with something Orvane can\u2019t use: ");
  const QString later = QStringLiteral(" Try again later.");
  switch (miss) {
    case updates::FeedMiss::Refused: return unusable + QStringLiteral("an error instead of the feed.") + later;
    case updates::FeedMiss::TooLarge: return unusable + QStringLiteral("more than 1 MB.") + later;
    case updates::FeedMiss::NotAFeed: return unusable + QStringLiteral(u"a page that isn\u2019t the feed.") + later;
    case updates::FeedMiss::NoEntry:
    case updates::FeedMiss::Unreachable: break;
  }
  return QStringLiteral("Could not reach the update feed. Check your network and try again.");
}

const char* miss_word(updates::FeedMiss miss) {
  switch (miss) {
    case updates::FeedMiss::Unreachable: return "unreachable";
    case updates::FeedMiss::Refused: return "refused";
    case updates::FeedMiss::TooLarge: return "too large";
    case updates::FeedMiss::NotAFeed: return "not a feed";
    case updates::FeedMiss::NoEntry: break;
  }
  return "no entry for this computer";
}

bool is_offer_key(const QString& key) {
  return key == update_panel::INSTALL || key == update_panel::DOWNLOAD || key == update_panel::SKIP ||
         key == update_panel::LATER;
}

}  // namespace

void UpdateController::_cleanup() {
  _worker = nullptr;
  _thread = nullptr;
}

void UpdateController::_on_failed(const QString& message) {
  log().warning("update check failed");
  if (!_manual) return;
  sheet::warning(_dialog_parent(), TITLE, CHECK_FAILED + message);
}

// The first rule that applies decides; each box is its rule's last step.
void UpdateController::_on_finished(std::optional<updates::UpdateInfo> info, std::optional<bool> manual,
                                    updates::FeedMiss miss) {
  const bool by_hand = manual.value_or(_manual);
  // The feed's address and contents stay out of the log.
  log().info(std::string("update check done: ") + (info ? "an entry" : miss_word(miss)) + (by_hand ? " (manual)" : ""));
  const updates::AppFacts& facts = _facts();
  const QString on_version = QStringLiteral(u"\n\nYou\u2019re on ") + text(facts.version) + ".";
  // An entry with no installer here is no newer version for this computer.
  if ((!info && miss == updates::FeedMiss::NoEntry) ||
      (info && info->is_newer(facts) && !info->reachable_here(facts))) {
    if (by_hand)
      sheet::information(_dialog_parent(), TITLE,
                         QStringLiteral("The update feed has no newer version for this computer.") + on_version);
    return;
  }
  if (!info) {
    if (by_hand) sheet::warning(_dialog_parent(), TITLE, CHECK_FAILED + miss_text(miss));
    return;
  }
  if (!info->is_newer(facts)) {
    if (by_hand) sheet::information(_dialog_parent(), TITLE, QStringLiteral("Orvane is up to date.") + on_version);
    return;
  }
  // Before the rest: a skipped, already offered or shown version is still forced.
  if (info->is_mandatory(facts)) {
    _start_critical(*info);
    return;
  }
  if (_critical || _installing) return;
  if (!by_hand && (store.get_meta(SKIPPED_KEY) == info->version() || _offered.contains(info->version()) || _prompting))
    return;
  _offered.insert(info->version());
  if (!by_hand) {
    _pending = std::move(info);
    _show_when_clear();
    return;
  }
  _pending.reset();
  // A manual check comes from Settings, a sheet: the panel comes up beneath it.
  const bool covered = _sheet_up();
  _prompt(*info);
  if (covered)
    sheet::information(_dialog_parent(), TITLE,
                       QStringLiteral("Orvane ") + text(info->version()) +
                           QStringLiteral(" is available.\n\nClose this sheet to see it in the Orvane window."));
}

// An offer opened under a sheet is never seen: it waits, looking again every 400 ms.
void UpdateController::_show_when_clear() {
  if (!_pending || _critical) return;
  if (_sheet_up()) {
    _later(400, [this] { _show_when_clear(); });
    return;
  }
  const updates::UpdateInfo info = std::move(*_pending);
  _pending.reset();
  _prompt(info);
}

void UpdateController::_prompt(const updates::UpdateInfo& info) {
  _prompting = true;
  if (const std::optional<QString> choice = _ask(info)) _chosen(info, *choice);
}

std::optional<QString> UpdateController::_ask(const updates::UpdateInfo& info) {
  // A hidden window stays hidden.
  if (QWidget* window = parent_widget ? parent_widget->window() : nullptr; window && window->isVisible()) {
    window->raise();
    window->activateWindow();
  }
  _offer = info;
  _panel()->show_offer(info, options().can_install(info, options().running_bundle()));
  _watch_sheets();
  return std::nullopt;
}

void UpdateController::_chosen(const updates::UpdateInfo& info, const QString& choice) {
  _prompting = false;
  _offer.reset();
  if (choice == INSTALL) {
    store.set_meta(SKIPPED_KEY, std::nullopt);
    // The panel stays and turns into the progress screen.
    _install(info);
    return;
  }
  _hide_panel();
  if (choice == DOWNLOAD) {
    _open_installer(info);
    store.set_meta(SKIPPED_KEY, std::nullopt);
  } else if (choice == SKIP) {
    store.set_meta(SKIPPED_KEY, info.version());
  }
  // Later: the version stays offered, so no automatic check shows it again this run.
}

void UpdateController::_on_panel_action(const QString& key) {
  update_panel::UpdatePanel* panel = _panel_widget.data();
  if (panel && panel->mode() == update_panel::STORE) {
    _on_store_action(key);
    return;
  }
  if (panel && panel->mode() == update_panel::OFFER && _offer) {
    if (!is_offer_key(key)) return;
    // A copy: the answer forgets the offer it answers.
    const updates::UpdateInfo offer = *_offer;
    _chosen(offer, key);
    return;
  }
  if (key == update_panel::CANCEL) {
    _cancel_install();
  } else if (key == update_panel::RETRY) {
    _retry_critical();
  } else if (key == update_panel::INSTALLER) {
    if (const std::optional<updates::UpdateInfo>& target = _critical ? _critical : _failed) _open_installer(*target);
    // During a critical update the panel stays.
    if (_critical) return;
    _failed.reset();
    _hide_panel();
  } else if (key == update_panel::QUIT) {
    options().leave();
  } else if (key == update_panel::LATER) {
    if (_critical) return;
    _failed.reset();
    _hide_panel();
  }
}

void UpdateController::_open_installer(const updates::UpdateInfo& info) {
  const std::string address = info.download_url(_facts());
  if (!address.empty()) browser::open(QUrl(text(address)));
}

// ---- The panel and the sheet watch ----

QWidget* UpdateController::_dialog_parent() const {
  if (QWidget* sheet = QApplication::activeModalWidget()) return sheet;
  return parent_widget;
}

update_panel::UpdatePanel* UpdateController::_panel() {
  if (!_panel_widget) {
    _panel_widget = new update_panel::UpdatePanel(update_panel::host_for(parent_widget));
    guarded::guarded_connect(_panel_widget.data(), &update_panel::UpdatePanel::action, this,
                             [this](const QString& key) { _on_panel_action(key); });
  }
  return _panel_widget.data();
}

void UpdateController::_hide_panel() {
  if (_panel_widget) _panel_widget->close_panel();
  _sheet_timer->stop();
}

void UpdateController::_watch_sheets() {
  _sheet_seen = _sheet_up();
  // A running watch keeps its phase.
  if (!_sheet_timer->isActive()) _sheet_timer->start();
}

void UpdateController::_check_sheets() {
  update_panel::UpdatePanel* panel = _panel_widget.data();
  const bool shown = panel && panel->isVisible();
  if (!shown && !_ready_install && !_store_restart_pending) {
    _sheet_timer->stop();
    return;
  }
  if (_sheet_up()) {
    _sheet_seen = true;
    return;
  }
  if (_sheet_seen && shown) {
    _sheet_seen = false;
    panel->_keep_on_top();
  }
  if (_ready_install) _finish_install();
  if (_store_restart_pending) _finish_store_critical();
}

}  // namespace update_dialog
