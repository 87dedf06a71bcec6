// The downloaded archive checked entry by entry before anything is unpacked, and the unpacked
// tree walked again afterwards without following links: no entry may land outside its folder,
// write through a link, or point out of its bundle. Answers say what kind of entry was refused,
// never its name (names come from the download).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace self_update {

inline constexpr std::uint64_t MAX_ARCHIVE_ENTRIES = 100000;
inline constexpr std::uint64_t MAX_ARCHIVE_BYTES = 1ull << 30;  // declared, unpacked

// Why the archive must not be unpacked, or nothing: unreadable or inconsistent; too many
// entries or bytes; an empty, absolute or NUL-holding name, a "", "." or ".." component, a
// backslash, a duplicate; a kind other than file, folder or link; a link that is absolute or
// leaves its top folder; an entry below a link.
std::optional<std::string> archive_problem(const std::filesystem::path& archive);

// The same rules over an unpacked tree, walked without following links.
std::optional<std::string> tree_problem(const std::filesystem::path& root);

// archive_problem, then (after unpacking) tree_problem, as the update sees them: a warning
// "update rejected: unsafe archive" and UpdateError "The update couldn't be unpacked.".
void check_archive(const std::filesystem::path& archive);
void check_tree(const std::filesystem::path& root);

}  // namespace self_update
