#include "updates/update_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "system/diagnostics.h"
#include "updates/self_update.h"

namespace self_update {

namespace fs = std::filesystem;

namespace {

// A link target longer than this is no bundle's.
constexpr std::size_t MAX_LINK_TARGET = 4096;

std::vector<std::string_view> components(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    parts.push_back(name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// A relative name of plain components: none empty, ".", ".." or holding a backslash or NUL.
std::optional<std::string> name_problem(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (name.find('\0') != std::string_view::npos) return "a name holding NUL";
  if (name.find('\\') != std::string_view::npos) return "a name holding a backslash";
  if (name.front() == '/') return "an absolute name";
  for (std::string_view part : components(name))
    if (part.empty() || part == "." || part == "..") return "a name with an empty, \".\" or \"..\" component";
  return std::nullopt;
}

// A link at `name` pointing at `target` stays inside the top folder of its own name.
std::optional<std::string> link_problem(std::string_view name, std::string_view target) {
  if (target.empty() || target.find('\0') != std::string_view::npos || target.size() > MAX_LINK_TARGET)
    return "a link without a plain target";
  if (target.front() == '/') return "an absolute link";
  std::vector<std::string_view> at = components(name);
  at.pop_back();  // the link's own folder
  if (at.empty()) return "a link leaving its top folder";
  for (std::string_view part : components(target)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (at.size() <= 1) return "a link leaving its top folder";
      at.pop_back();
    } else {
      at.push_back(part);
    }
  }
  return std::nullopt;
}

// Entries below a link: some folder above the entry is one of the links.
std::optional<std::string> below_link(const std::set<std::string>& links, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      if (links.count(name.substr(0, slash))) return "an entry below a link";
  return std::nullopt;
}

struct ZipClose {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// The central directory's raw names, found from its end record: libzip turns a NUL inside a
// name into a space, which a tool reading the raw name would not.
bool raw_names_hold_nul(const fs::path& archive) {
  std::ifstream in(archive, std::ios::binary);
  if (!in) return true;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::streamoff tail = std::min<std::streamoff>(size, 65535 + 22);
  std::string end(static_cast<std::size_t>(tail), '\0');
  in.seekg(size - tail);
  in.read(end.data(), tail);
  auto u16 = [](const char* p) { return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8); };
  auto u32 = [&](const char* p) { return u16(p) | u16(p + 2) << 16; };
  auto u64 = [&](const char* p) { return static_cast<std::uint64_t>(u32(p)) | static_cast<std::uint64_t>(u32(p + 4)) << 32; };
  std::size_t eocd = end.size() < 22 ? std::string::npos : end.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos || eocd + 22 > end.size()) return true;
  std::uint64_t cd_size = u32(&end[eocd + 12]), cd_offset = u32(&end[eocd + 16]);
  if ((cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) && eocd >= 20 && end.compare(eocd - 20, 4, "PK\x06\x07") == 0) {
    const std::uint64_t record = u64(&end[eocd - 20 + 8]);
    char z64[56];
    in.clear();
    in.seekg(static_cast<std::streamoff>(record));
    if (!in.read(z64, sizeof z64) || std::memcmp(z64, "PK\x06\x06", 4) != 0) return true;
    cd_size = u64(z64 + 40);
    cd_offset = u64(z64 + 48);
  }
  if (cd_size > MAX_ARCHIVE_ENTRIES * (46 + 3 * 65535ull) || cd_offset + cd_size > static_cast<std::uint64_t>(size)) return true;
  std::string cd(static_cast<std::size_t>(cd_size), '\0');
  in.clear();
  in.seekg(static_cast<std::streamoff>(cd_offset));
  if (!in.read(cd.data(), static_cast<std::streamsize>(cd.size()))) return true;
  for (std::size_t at = 0; at + 46 <= cd.size();) {
    if (cd.compare(at, 4, "PK\x01\x02") != 0) return true;
    const std::size_t name_len = u16(&cd[at + 28]), extra = u16(&cd[at + 30]), comment = u16(&cd[at + 32]);
    if (at + 46 + name_len > cd.size()) return true;
    if (std::memchr(cd.data() + at + 46, '\0', name_len)) return true;
    at += 46 + name_len + extra + comment;
  }
  return false;
}

}  // namespace

std::optional<std::string> archive_problem(const fs::path& archive) {
  int error = 0;
  std::unique_ptr<zip_t, ZipClose> zip(zip_open(archive.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error));
  if (!zip) return "an unreadable or inconsistent archive";
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0) return "an unreadable archive";
  if (static_cast<std::uint64_t>(count) > MAX_ARCHIVE_ENTRIES) return "too many entries";
  if (raw_names_hold_nul(archive)) return "a name holding NUL";

  std::set<std::string> seen, links;
  std::vector<std::string> names;
  std::uint64_t declared = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      return "an unreadable entry";
    std::string name = st.name;
    declared += st.size;
    if (declared > MAX_ARCHIVE_BYTES) return "too many bytes";
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip.get(), i, 0, &system, &attributes) != 0) return "an unreadable entry";
    const bool folder_name = !name.empty() && name.back() == '/';
    if (folder_name) name.pop_back();
    if (auto problem = name_problem(name)) return problem;
    if (!seen.insert(name).second) return "a duplicate name";
    names.push_back(name);

    const mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    const mode_t kind = mode & S_IFMT;
    if (kind == S_IFLNK) {
      if (folder_name) return "a link named as a folder";
      if (st.size > MAX_LINK_TARGET) return "a link without a plain target";
      std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(zip.get(), i, 0), zip_fclose);
      if (!file) return "an unreadable entry";
      std::string target(static_cast<std::size_t>(st.size), '\0');
      if (zip_fread(file.get(), target.data(), target.size()) != static_cast<zip_int64_t>(target.size()))
        return "an unreadable entry";
      if (auto problem = link_problem(name, target)) return problem;
      links.insert(name);
    } else if (kind != 0 && kind != S_IFREG && kind != S_IFDIR) {
      return "an entry that is no file, folder or link";
    } else if (kind == S_IFDIR && !folder_name && st.size != 0) {
      return "a folder with content";
    }
  }
  return below_link(links, names);
}

std::optional<std::string> tree_problem(const fs::path& root) {
  std::error_code ec;
  std::set<std::string> links;
  std::vector<std::string> names;
  std::uint64_t count = 0;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; it != end; it.increment(ec)) {
    if (ec) return "an unreadable tree";
    if (++count > MAX_ARCHIVE_ENTRIES) return "too many entries";
    const std::string name = it->path().lexically_relative(root).generic_string();
    if (auto problem = name_problem(name)) return problem;
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return "an unreadable tree";
    if (fs::is_symlink(status)) {
      const fs::path target = fs::read_symlink(it->path(), ec);
      if (ec) return "an unreadable tree";
      if (auto problem = link_problem(name, target.native())) return problem;
      links.insert(name);
    } else if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
      return "an entry that is no file, folder or link";
    }
    names.push_back(name);
  }
  if (ec) return "an unreadable tree";
  return below_link(links, names);
}

namespace {

void refuse_if(const std::optional<std::string>& problem) {
  if (!problem) return;
  log().warning("update rejected: unsafe archive");
  throw UpdateError("The update couldn't be unpacked.");
}

}  // namespace

void check_archive(const fs::path& archive) { refuse_if(archive_problem(archive)); }
void check_tree(const fs::path& root) { refuse_if(tree_problem(root)); }

}  // namespace self_update
