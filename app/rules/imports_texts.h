// The Imports page's words and text rules, shared by its columns, rows and dialogs: the named
// values and help texts, the readers of the records the imports controller passes on, soft
// breaks in long runs of feed text, and the sync and due-date texts. Nothing here shows a
// feed's address. A date that does not read, or is not text, is no date: it never ends the
// build of a row or a page.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

#include "seam/aware_time.h"
#include "seam/corebridge_json.h"

namespace imports_view {

using corebridge::Json;

// Rows a column builds per section at first, and how many more each show-more press adds.
inline constexpr int PAGE = 40;
// Most tasks the link dialog lists at once; typing narrows the list.
inline constexpr int LINK_LIST_CAP = 60;
// The key of an import's Sync rest among the press cooldowns; the placeholder takes its id.
inline constexpr std::string_view SYNC_COOLDOWN_KEY = "calendar:{}";

inline const QString WHERE_IS_THE_LINK = QStringLiteral(
    "In Canvas, open Calendar, then choose Calendar Feed at the bottom of the right-hand column and copy the "
    "link. Any calendar address that starts with https:// (or webcal://) works too.");
// The note under the address field; a copy without an account service keeps the address on this
// computer and says nothing of an account.
inline const QString SECRET_NOTE_LOCAL = QStringLiteral(
    "The address works like a password, so Orvane shows only its host.");
inline const QString SECRET_NOTE = SECRET_NOTE_LOCAL + QStringLiteral(" It syncs with your account.");
QString secret_note(bool account_service);

// The invisible break put inside long runs.
inline constexpr char32_t ZWSP = U'\u200B';
// Runs of this many characters without white space, or more, get breaks.
inline constexpr int LONG_RUN = 37;

// ---- Records ------------------------------------------------------------------------------

// The member `key` of `record`; null when the record is no object or has no such member.
const Json& field(const Json& record, std::string_view key);
// The member as text; "" when it is missing, null or not text.
QString text(const Json& record, std::string_view key);
// Missing (null), false, 0, "", [] and {} are false; everything else true.
bool truthy(const Json& value);

// ---- Soft breaks --------------------------------------------------------------------------

// `text` with ZWSP inside every run of LONG_RUN or more characters that are not white space:
// after each `every` characters, moved on past characters that draw together with the one
// before. Counted in code points; a surrogate pair is one character. A null text stays null.
QString breakable(const QString& text, int every = 16);
// True when no break may fall between `before` and `ch`: joiners, variation selectors, skin
// tones, emoji tags and combining marks stay with what they follow.
bool _joins(char32_t before, char32_t ch);

// ---- Sync and due texts -------------------------------------------------------------------

// How long ago this computer last downloaded an import: "Synced 2 h ago"; "Not synced on this
// computer yet" when `fetched_at` is no readable text. `now` defaults to now_local().
QString synced_text(const Json& fetched_at, const std::optional<timefmt::AwareDateTime>& now = std::nullopt);
// The same from the download's end already read (none: never synced), for a header that asks
// every second.
QString synced_text_at(const std::optional<timefmt::AwareDateTime>& at,
                       const std::optional<timefmt::AwareDateTime>& now = std::nullopt);

// A calendar item's due, an instant, in the local offset in force at that instant, as the
// lists word it; "No due date" for none.
QString _due_text(const std::optional<timefmt::AwareDateTime>& value);
QString _due_text(const Json& value);
// A task's own due, read by the clock it was written with, as every list shows it.
QString _task_due_text(const std::optional<timefmt::AwareDateTime>& value);
// The Verify dates sheet's compact date: "Mon, Nov 2", the year when it is not this year's, and
// the time unless date-only. `wall_clock` reads a task's own due; otherwise an instant.
QString verify_due_text(const std::optional<timefmt::AwareDateTime>& value, bool wall_clock = false);
QString verify_due_text(const Json& value, bool wall_clock = false);

// The date-time of a record's value: ISO text that reads; none for anything else.
std::optional<timefmt::AwareDateTime> _read_date(const Json& value);

}  // namespace imports_view
