/*
 * Reads release notes from a folder and makes the lists, counts and texts of What's new from them.
 * A listing goes from file name to version, through the caller's filter, and only then to the
 * file's text, so a rejected version's file isn't opened. desktop_notes() sets the newest-first
 * order that note_for() and notes_since() pass on. arrival_title() and since_line() depend on that
 * order, taking the front note as the newest and the back one as the oldest. The folder override
 * is the only state that changes between calls.
 */
#include "updates/release_notes.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "rules/text_lines.h"
#include "system/paths.h"
#include "updates/versions.h"

namespace release_notes {

namespace fs = std::filesystem;

namespace {

// ASCII digits, like the version rules; "\z" so a name ending in a line break is no match.
const QRegularExpression& name_pattern() {
  // "v1.4.1-android.md" gives "1.4.1-android". "v1.4.md" fails for want of a third number, and
  // "v1.4.1-2.md" because the word after "-" must begin with a letter.
  static const QRegularExpression re(QStringLiteral(R"(^v(?<version>[0-9]+\.[0-9]+\.[0-9]+(?:-[A-Za-z][A-Za-z0-9]*)?)\.md\z)"));
  return re;
}

// Unicode white space, so "##", a no-break space and "New" still make a heading.
const QRegularExpression& section_pattern() {
  static const QRegularExpression re(QStringLiteral(R"(^##\s+(?<name>[A-Za-z]+)\s*$)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// change_counts() matches this against the untrimmed line, so only top-level bullets count: "- x"
// matches, while "  - x", "-x" and a bare "- " don't.
const QRegularExpression& bullet_pattern() {
  static const QRegularExpression re(QStringLiteral(R"(^[-*+]\s+\S)"), QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// Two levels: the outer optional says whether an override is set, the inner one is the folder it
// answers. A set override with an empty inner value means "there is no notes folder", which a
// single optional couldn't tell from "not overridden".
std::optional<std::optional<fs::path>>& notes_dir_override() {
  static std::optional<std::optional<fs::path>> folder;
  return folder;
}

// The index also addresses ChangeCounts::counts. The match is case-sensitive, so change_counts()
// puts a heading through title_case() first.
int kind_index(const QString& word) {
  for (std::size_t i = 0; i < KINDS.size(); ++i)
    if (KINDS[i] == word) return static_cast<int>(i);
  return -1;
}

// The file's text, its line ends made LF; nothing when it cannot be read or is not strict UTF-8.
std::optional<QString> read_note(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  // Stateless makes a character cut off at the end of the file an error; otherwise the decoder
  // would hold its bytes back for a next call.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decode(bytes);
  if (decode.hasError()) return std::nullopt;
  if (text.contains(QLatin1Char('\r'))) {
    // The pairs go first: replacing lone CRs before them would turn each CRLF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  }
  return text;
}

// The notes of the folder whose versions `keep` accepts, in listing order.
template <typename Keep>
std::vector<ReleaseNote> read_folder(const std::optional<fs::path>& given, Keep keep) {
  const std::optional<fs::path> folder = given ? given : notes_dir();
  std::vector<ReleaseNote> notes;
  if (!folder) return notes;
  // Errors end the listing without an exception: a folder that can't be opened gives no notes, and
  // a failure midway gives those read so far.
  std::error_code ec;
  fs::directory_iterator it(*folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const auto version = version_of_file_name(QString::fromStdString(it->path().filename().string()));
    if (!version || !keep(*version)) continue;
    std::error_code type_ec;
    if (it->is_directory(type_ec)) continue;  // from the listing itself, no extra look
    auto text = read_note(it->path());
    // all_of is true for an empty text, so empty files are left out along with blank ones.
    if (!text || std::all_of(text->cbegin(), text->cend(), [](QChar c) { return c.isSpace(); })) continue;
    notes.push_back({*version, std::move(*text)});
  }
  return notes;
}

updates::Version numbers_of(const std::string& version) { return updates::parse_version(version); }

// Stable sort by a key worked out once per note, not once per comparison.
template <typename Key, typename MakeKey>
void sort_by_key(std::vector<ReleaseNote>& notes, MakeKey make_key) {
  std::vector<std::pair<Key, std::size_t>> keys;
  keys.reserve(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) keys.emplace_back(make_key(notes[i]), i);
  // Only the key is compared, not the index beside it, so notes with equal keys stay in listing
  // order.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ReleaseNote> sorted;
  sorted.reserve(notes.size());
  for (const auto& key : keys) sorted.push_back(std::move(notes[key.second]));
  notes = std::move(sorted);
}

// Orders newer versions first.
struct Newest {
  updates::Version version;
  // The operands are swapped, so an ascending sort puts the newest first.
  bool operator<(const Newest& other) const { return other.version < version; }
};

// Compares core, then platform rank, then full number. So 1.4.9-android, 1.4.1 and 1.4.2, which
// share core 1.4, come out as 1.4.2, 1.4.1, 1.4.9-android: the rank decides before the last number
// does.
struct GroupKey {
  Newest core;
  int rank;
  Newest number;
  bool operator<(const GroupKey& other) const {
    if (core.version != other.core.version) return core < other.core;
    if (rank != other.rank) return rank < other.rank;
    return number < other.number;
  }
};

// Other platforms share one rank after the two named ones, so within a core they are mixed
// together by number.
int platform_rank(const std::string& platform) {
  if (platform == "desktop") return 0;
  if (platform == "android") return 1;
  return 9;
}

}  // namespace

std::string ReleaseNote::platform() const {
  std::string word = updates::version_platform(version);
  return word.empty() ? "desktop" : word;
}

QString ReleaseNote::platform_label() const {
  const std::string word = platform();
  if (word == "desktop") return QStringLiteral("Desktop");
  if (word == "android") return QStringLiteral("Android");
  return title_case(QString::fromStdString(word));
}

// Without a "-", find() gives npos and substr() returns the whole version.
std::string ReleaseNote::number() const { return version.substr(0, version.find('-')); }

// In "1.10.3" the dots are at 1 and 4, so the first four characters, "1.10", are returned. With
// fewer than two dots the number comes back whole.
std::string ReleaseNote::core() const {
  const std::string n = number();
  const std::size_t first = n.find('.');
  if (first == std::string::npos) return n;
  return n.substr(0, n.find('.', first + 1));
}

// The text is trimmed first so that blank lines above the title don't hide it. A first line such
// as "## New" doesn't start with "# " and stays.
QString ReleaseNote::body() const {
  QStringList lines = text_lines::split_lines(text.trimmed());
  if (!lines.isEmpty() && lines.front().startsWith(QStringLiteral("# "))) lines.removeFirst();
  return lines.join(QLatin1Char('\n')).trimmed();
}

int ChangeCounts::of(const QString& kind) const {
  const int i = kind_index(kind);
  // The -1 for an unknown word must not reach the array, where the cast would make it a huge
  // index.
  if (i < 0) throw std::out_of_range("no such kind of change");
  return counts[static_cast<std::size_t>(i)];
}

QString title_case(const QString& word) {
  QString out;
  out.reserve(word.size());
  bool in_letters = false;
  for (const QChar c : word) {
    out += in_letters ? c.toLower() : c.toUpper();
    in_letters = c.isLetter();
  }
  return out;
}

std::optional<std::string> version_of_file_name(const QString& name) {
  const auto match = name_pattern().match(name);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(QStringLiteral("version")).toStdString();
}

std::optional<fs::path> notes_dir() {
  // A set override is returned even when it holds no folder, and the lookup below is then skipped.
  if (notes_dir_override()) return *notes_dir_override();
  std::error_code ec;
  for (const fs::path& candidate : {paths::resource_path("release-notes"), fs::path(ORVANE_SOURCE_RELEASE_NOTES_DIR)})
    if (fs::is_directory(candidate, ec)) return candidate;
  return std::nullopt;
}

void _override_notes_dir(std::optional<std::optional<fs::path>> folder) { notes_dir_override() = std::move(folder); }

std::vector<ReleaseNote> desktop_notes(const std::optional<fs::path>& folder, std::string_view up_to) {
  auto notes = read_folder(folder, [up_to](const std::string& version) {
    return updates::is_desktop_version(version) && updates::compare_versions(version, up_to) <= 0;
  });
  sort_by_key<Newest>(notes, [](const ReleaseNote& n) { return Newest{numbers_of(n.version)}; });
  return notes;
}

std::vector<ReleaseNote> all_notes(const std::optional<fs::path>& folder, std::string_view up_to) {
  auto notes = read_folder(folder, [up_to](const std::string& version) {
    // Only desktop versions are held to up_to; notes of other platforms pass whatever their
    // number.
    return !(updates::is_desktop_version(version) && updates::compare_versions(version, up_to) > 0);
  });
  sort_by_key<GroupKey>(notes, [](const ReleaseNote& n) {
    return GroupKey{{numbers_of(n.core())}, platform_rank(n.platform()), {numbers_of(n.number())}};
  });
  return notes;
}

// The list is cut at `version` first, then the exact text picks the note. A version that isn't a
// desktop one finds nothing.
std::optional<ReleaseNote> note_for(std::string_view version, const std::optional<fs::path>& folder) {
  for (ReleaseNote& note : desktop_notes(folder, version))
    if (note.version == version) return std::move(note);
  return std::nullopt;
}

ChangeCounts change_counts(const QString& text) {
  ChangeCounts result;
  // -1 means no counted section is open, and bullets are then ignored. "## fixed", "- a", "###
  // More", "- b" counts one Fixed: the third line is no section heading but starts with "#", so it
  // closes the section.
  int section = -1;
  for (const QString& line : text_lines::split_lines(text)) {
    const auto heading = section_pattern().match(line.trimmed());
    if (heading.hasMatch()) {
      section = kind_index(title_case(heading.captured(QStringLiteral("name"))));
      continue;
    }
    if (line.startsWith(QLatin1Char('#'))) section = -1;
    else if (section >= 0 && bullet_pattern().match(line).hasMatch()) ++result.counts[static_cast<std::size_t>(section)];
  }
  return result;
}

ChangeCounts summed_counts(const std::vector<ReleaseNote>& notes) {
  ChangeCounts sum;
  for (const ReleaseNote& note : notes) {
    const ChangeCounts one = change_counts(note.text);
    for (std::size_t i = 0; i < sum.counts.size(); ++i) sum.counts[i] += one.counts[i];
  }
  return sum;
}

// An empty seen version counts as none, as in notes_since(). Then an existing library gets the
// card and a fresh one doesn't.
bool card_due(const std::optional<std::string>& seen, bool fresh_library, std::string_view version) {
  if (seen && !seen->empty()) return updates::compare_versions(version, *seen) > 0;
  return !fresh_library;
}

std::vector<ReleaseNote> notes_since(const std::optional<std::string>& seen, std::string_view up_to,
                                     const std::optional<fs::path>& folder) {
  std::vector<ReleaseNote> notes = desktop_notes(folder, up_to);
  std::erase_if(notes, [&](const ReleaseNote& note) {
    if (seen && !seen->empty()) return updates::compare_versions(note.version, *seen) <= 0;
    return note.version != up_to;
  });
  return notes;
}

QString notes_markdown(const std::vector<ReleaseNote>& notes, bool head_single) {
  if (notes.size() == 1 && !head_single) return notes.front().body();
  QStringList parts;
  for (const ReleaseNote& note : notes)
    parts << QStringLiteral("# Orvane ") + QString::fromStdString(note.number()) + QStringLiteral("\n\n") + note.body();
  return parts.join(QStringLiteral("\n\n"));
}

QString arrival_title(const std::vector<ReleaseNote>& notes) {
  const std::string number = notes.empty() ? std::string(identity::VERSION) : notes.front().number();
  return QStringLiteral("Orvane ") + QString::fromStdString(number) + QStringLiteral(" is here");
}

// Two notes and a `since` of "1.3.0" give "Everything since 1.3.0: 2 updates". Without `since`,
// the oldest listed note's own number is named, although that note is among those counted.
QString since_line(const std::vector<ReleaseNote>& notes, const std::optional<std::string>& since) {
  if (notes.size() <= 1) return {};
  const std::string span = since && !since->empty() ? *since : notes.back().number();
  return QStringLiteral("Everything since ") + QString::fromStdString(span) + QStringLiteral(": ") +
         QString::number(notes.size()) + QStringLiteral(" updates");
}

}  // namespace release_notes
