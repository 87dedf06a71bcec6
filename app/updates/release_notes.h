// The release notes that ship with the program: one Markdown file per release, named
// "v<version>.md", in the resources' "release-notes" folder. Read again on every call (no
// cache), listed by version, and counted by kind of change for What's new.
#pragma once

#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/identity.h"

namespace release_notes {

// The library's meta key holding the version whose What's new was last acknowledged; kept
// per library, never synced.
inline constexpr std::string_view SEEN_KEY = "whats_new_seen";

// The kinds of change, in display order; also the section names of a notes file.
inline const std::array<QString, 3> KINDS = {QStringLiteral("New"), QStringLiteral("Improved"), QStringLiteral("Fixed")};

// One release's notes. The properties are computed on every call.
struct ReleaseNote {
  std::string version;  // from the file name, as written there: "1.4.1", "1.4.1-android"
  QString text;         // the whole file, untrimmed, its line ends read as LF

  bool operator==(const ReleaseNote& other) const = default;

  // The lower-case platform word, "desktop" for a plain version.
  std::string platform() const;
  // "Desktop", "Android", else the word in title case ("win11arm" gives "Win11Arm").
  QString platform_label() const;
  // The version up to its first "-".
  std::string number() const;
  // The first two numbers of number(): the shared core ("1.10" for 1.10.3).
  std::string core() const;
  // The text without its "# " title line, trimmed.
  QString body() const;
};

// A count per kind, in KINDS order.
struct ChangeCounts {
  std::array<int, 3> counts{};
  bool operator==(const ChangeCounts& other) const = default;
  // The count of a kind; std::out_of_range for a word that is none of KINDS.
  int of(const QString& kind) const;
};

// Each run of letters begins with a capital and goes on in lower case.
QString title_case(const QString& word);
// The whole name is a notes file's: the version it names, else nothing.
std::optional<std::string> version_of_file_name(const QString& name);

// The notes folder: the resources' "release-notes", else the source tree's; nothing when
// neither is a folder.
std::optional<std::filesystem::path> notes_dir();
// Replaces the folder notes_dir() answers, for tests; nothing goes back to looking.
void _override_notes_dir(std::optional<std::optional<std::filesystem::path>> folder);

// The desktop notes of `up_to` and every earlier version, newest first; the notes folder when
// `folder` is nothing.
std::vector<ReleaseNote> desktop_notes(const std::optional<std::filesystem::path>& folder = std::nullopt,
                                       std::string_view up_to = identity::VERSION);
// Every platform's notes: newest core first, then desktop before Android before the rest,
// newest first within one; desktop versions newer than `up_to` left out.
std::vector<ReleaseNote> all_notes(const std::optional<std::filesystem::path>& folder = std::nullopt,
                                   std::string_view up_to = identity::VERSION);
// The desktop note whose version text is exactly `version`.
std::optional<ReleaseNote> note_for(std::string_view version = identity::VERSION,
                                    const std::optional<std::filesystem::path>& folder = std::nullopt);

// The bullets under each kind's "##" heading in a notes text.
ChangeCounts change_counts(const QString& text);
ChangeCounts summed_counts(const std::vector<ReleaseNote>& notes);

// Whether What's new is due: with a seen version, when `version` is newer; with none, unless
// the library is brand new.
bool card_due(const std::optional<std::string>& seen, bool fresh_library, std::string_view version = identity::VERSION);
// The desktop releases newer than `seen` up to `up_to`, newest first; only `up_to`'s own note
// when nothing was seen.
std::vector<ReleaseNote> notes_since(const std::optional<std::string>& seen, std::string_view up_to = identity::VERSION,
                                     const std::optional<std::filesystem::path>& folder = std::nullopt);

// Markdown of several releases, each under its "# Orvane x.y.z" heading; a single release is
// its body alone unless `head_single`.
QString notes_markdown(const std::vector<ReleaseNote>& notes, bool head_single = false);
// "Orvane x.y.z is here" for the newest note, the running version when there is none.
QString arrival_title(const std::vector<ReleaseNote>& notes);
// "Everything since <since or the oldest>: N updates" for more than one note, else "".
QString since_line(const std::vector<ReleaseNote>& notes, const std::optional<std::string>& since);

}  // namespace release_notes
