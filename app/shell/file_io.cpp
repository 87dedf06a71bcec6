#include "shell/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <random>
#include <system_error>

#include "core/base/file_read.h"

namespace file_io {

namespace {

QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

[[noreturn]] void fail(const char* verb, const std::filesystem::path& path, const std::string& why) {
  throw FileError(QStringLiteral("Couldn't %1 \u201C%2\u201D: %3")
                      .arg(QString::fromLatin1(verb), q(path), QString::fromStdString(why))
                      .toStdString());
}

std::string reason(int error) { return std::error_code(error, std::generic_category()).message(); }

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now, answering the error a close reports (a late write error on some file systems).
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

bool is_copy_name(std::string_view name) {
  const std::size_t mark = name.rfind(COPY_MARK);
  return name.starts_with('.') && mark != std::string_view::npos && mark > 0 &&
         name.size() == mark + COPY_MARK.size() + 6;
}

std::string copy_name(const std::string& target_name) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
  // Within a file name's 255 bytes, whatever the target's length.
  std::string name(1, '.');
  name.append(target_name, 0, 200);
  name.append(COPY_MARK);
  for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
  return name;
}

// Copies a save killed before its rename left behind. Only while no save of ours writes into the
// folder: every save holds a shared lock on it, and only the exclusive lock sweeps.
void sweep_left_copies(int folder) {
  const int dup = ::dup(folder);
  if (dup < 0) return;
  DIR* entries = ::fdopendir(dup);
  if (!entries) {
    ::close(dup);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (!is_copy_name(entry->d_name)) continue;
    struct stat st{};
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(entries);
}

// Shared while this save writes; taken exclusively first to sweep, when nobody else writes.
// Where the folder takes no locks (some network volumes), nothing is swept.
void lock_folder(int folder) {
  if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
    sweep_left_copies(folder);
    ::flock(folder, LOCK_SH);
    return;
  }
  if (errno == EWOULDBLOCK) ::flock(folder, LOCK_SH);
}

void write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t done = ::write(fd, p, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      fail("write", path, reason(errno));
    }
    p += done;
    left -= static_cast<std::size_t>(done);
  }
}

}  // namespace

std::string read_limited(const std::filesystem::path& path, std::size_t max_bytes) {
  auto read = orvane::file_read_limited(path, max_bytes);
  if (!read.ok()) fail("read", path, read.error().text);
  return std::move(read).value();
}

void write_replacing(const std::filesystem::path& path, std::string_view bytes, std::optional<unsigned> mode) {
  // Through a link, the file it names is the one replaced, as an editor would.
  std::error_code ec;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, ec)) {
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  struct stat old{};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) fail("write", path, reason(EISDIR));
  if (exists && ::access(target.c_str(), W_OK) != 0) fail("write", path, reason(errno));
  const std::filesystem::path folder_path = target.has_parent_path() ? target.parent_path() : ".";
  const std::string name = target.filename().string();

  Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) fail("write", path, reason(errno));
  lock_folder(folder.get());  // released when the folder is closed

  // A name of its own beside the target, so the rename replaces the old file in one step.
  std::string copy;
  Descriptor file;
  for (int attempt = 0; attempt < 16 && file.get() < 0; ++attempt) {
    copy = copy_name(name);
    file.reset(::openat(folder.get(), copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        mode || exists ? 0600 : 0666));
    if (file.get() < 0 && errno != EEXIST) fail("write", path, reason(errno));
  }
  if (file.get() < 0) fail("write", path, reason(EEXIST));
  struct Unlinker {
    int folder;
    const std::string& copy;
    bool armed = true;
    ~Unlinker() {
      if (armed) ::unlinkat(folder, copy.c_str(), 0);
    }
  } cleanup{folder.get(), copy};

  // Said once more for a given mode, so no umask or library could widen it.
  if (mode) {
    if (::fchmod(file.get(), static_cast<mode_t>(*mode)) != 0) fail("write", path, reason(errno));
  } else if (exists) {
    ::fchmod(file.get(), old.st_mode & 07777);
  }
  // Unbuffered and checked to the end: a full disk shows in write, fsync or close, never later.
  write_all(file.get(), bytes, path);
  if (::fsync(file.get()) != 0) fail("write", path, reason(errno));
  if (const int error = file.close()) fail("write", path, reason(error));
  if (::renameat(folder.get(), copy.c_str(), folder.get(), name.c_str()) != 0) fail("write", path, reason(errno));
  cleanup.armed = false;
  ::fsync(folder.get());  // the new name survives a power cut; some file systems refuse, harmlessly
}

void write_private(const std::filesystem::path& path, std::string_view bytes) {
  write_replacing(path, bytes, S_IRUSR | S_IWUSR);
}

void remove_private(const std::filesystem::path& path) noexcept {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  const std::string prefix = "." + path.filename().string().substr(0, 200) + std::string(COPY_MARK);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) std::filesystem::remove(it->path(), ec);
  }
}

}  // namespace file_io
