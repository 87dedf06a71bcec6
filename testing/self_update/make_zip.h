// Test tooling: a zip archive of any names, modes and links, written with libzip, and a patch of
// its raw bytes for what libzip will not write (a NUL in a name, a duplicate name).
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace self_update_testing {

struct ZipEntry {
  std::string name;          // a folder's ends in "/"
  std::string data;          // a link's target
  unsigned mode = S_IFREG | 0644;
  zip_uint8_t system = ZIP_OPSYS_UNIX;  // the "made by" system the mode is stored under
};

inline ZipEntry folder_entry(std::string name) { return {std::move(name) + "/", {}, S_IFDIR | 0755}; }
inline ZipEntry file_entry(std::string name, std::string data = "x") { return {std::move(name), std::move(data)}; }
inline ZipEntry link_entry(std::string name, std::string target) { return {std::move(name), std::move(target), S_IFLNK | 0777}; }

inline void make_zip(const std::filesystem::path& out, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("zip_open failed");
  for (const ZipEntry& e : entries) {
    zip_int64_t index;
    if (!e.name.empty() && e.name.back() == '/') {
      index = zip_dir_add(zip, e.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      zip_source_t* source = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
      index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_RAW);
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) {
      zip_discard(zip);
      throw std::runtime_error("zip add failed: " + e.name);
    }
    zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, e.system,
                                     static_cast<zip_uint32_t>(e.mode) << 16);
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("zip_close failed");
  }
}

// An archive of the tree at `root` (its entries named relative to it), each with its own mode; a
// link keeps its target, unfollowed.
inline void zip_tree(const std::filesystem::path& root, const std::filesystem::path& out) {
  namespace fs = std::filesystem;
  std::vector<ZipEntry> entries;
  for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
    const std::string name = it->path().lexically_relative(root).generic_string();
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) != 0) throw std::runtime_error("lstat failed");
    if (S_ISLNK(st.st_mode)) {
      entries.push_back({name, fs::read_symlink(it->path()).native(), static_cast<unsigned>(st.st_mode)});
    } else if (S_ISDIR(st.st_mode)) {
      entries.push_back({name + "/", {}, static_cast<unsigned>(st.st_mode)});
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      entries.push_back({name, std::string(std::istreambuf_iterator<char>(in), {}), static_cast<unsigned>(st.st_mode)});
    }
  }
  make_zip(out, entries);
}

// Every occurrence of `from` in the file's bytes becomes `to`, of the same length.
inline void patch_bytes(const std::filesystem::path& path, const std::string& from, const std::string& to) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
    bytes.replace(at, from.size(), to);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An archive of empty stored files written byte by byte, with the ZIP64 end records when it holds
// more than 65535 entries: libzip takes seconds to write a hundred thousand. With `declared`,
// each entry instead claims to unpack to that many bytes (deflated from none), so the headers
// alone can announce gigabytes.
inline void write_empty_files_zip(const std::filesystem::path& out, const std::vector<std::string>& names,
                                  std::uint32_t declared = 0) {
  const unsigned method = declared ? 8 : 0;
  std::string local, central;
  auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF); u16(s, v >> 16); };
  auto u64 = [&](std::string& s, std::uint64_t v) { u32(s, static_cast<std::uint32_t>(v)); u32(s, static_cast<std::uint32_t>(v >> 32)); };
  for (const std::string& name : names) {
    const auto offset = static_cast<std::uint32_t>(local.size());
    u32(local, 0x04034b50); u16(local, 20); u16(local, 0); u16(local, method); u16(local, 0); u16(local, 0x21);
    u32(local, 0); u32(local, 0); u32(local, declared); u16(local, static_cast<unsigned>(name.size())); u16(local, 0);
    local += name;
    u32(central, 0x02014b50); u16(central, 0x031E); u16(central, 20); u16(central, 0); u16(central, method);
    u16(central, 0); u16(central, 0x21); u32(central, 0); u32(central, 0); u32(central, declared);
    u16(central, static_cast<unsigned>(name.size())); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
    u32(central, (S_IFREG | 0644u) << 16); u32(central, offset);
    central += name;
  }
  const std::uint64_t count = names.size(), cd_offset = local.size(), cd_size = central.size();
  std::string end;
  if (count > 0xFFFF) {
    const std::uint64_t record = cd_offset + cd_size;
    u32(end, 0x06064b50); u64(end, 44); u16(end, 0x031E); u16(end, 45); u32(end, 0); u32(end, 0);
    u64(end, count); u64(end, count); u64(end, cd_size); u64(end, cd_offset);
    u32(end, 0x07064b50); u32(end, 0); u64(end, record); u32(end, 1);
  }
  const unsigned short_count = count > 0xFFFF ? 0xFFFF : static_cast<unsigned>(count);
  u32(end, 0x06054b50); u16(end, 0); u16(end, 0); u16(end, short_count); u16(end, short_count);
  u32(end, static_cast<std::uint32_t>(cd_size)); u32(end, static_cast<std::uint32_t>(cd_offset)); u16(end, 0);
  std::ofstream(out, std::ios::binary | std::ios::trunc) << local << central << end;
}

}  // namespace self_update_testing
