// Preloaded into a helper process: raises SIGKILL at the Nth file-changing call of one kind,
// so a test can see what a crash at exactly that point leaves on disk.
//   ORVANE_KILL_KIND   rename | link | unlink | write | fsync | ftruncate
//   ORVANE_KILL_AT     N (1-based); the call itself is not made
//   ORVANE_KILL_COUNTS a file that gets "kind count" lines at exit (to choose the points)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum Kind { kRename, kLink, kUnlink, kWrite, kFsync, kTruncate, kKinds };
static const char* const kNames[kKinds] = {"rename", "link", "unlink", "write", "fsync", "ftruncate"};

// The helper runs its file work on one thread.
static long g_counts[kKinds];
static int g_kill_kind = -1;
static long g_kill_at = 0;

static void step(enum Kind k) {
  const long n = ++g_counts[k];
  if ((int)k == g_kill_kind && n == g_kill_at) raise(SIGKILL);
}

__attribute__((constructor)) static void shim_init(void) {
  const char* kind = getenv("ORVANE_KILL_KIND");
  const char* at = getenv("ORVANE_KILL_AT");
  if (!kind || !at) return;
  for (int k = 0; k < kKinds; ++k)
    if (strcmp(kind, kNames[k]) == 0) g_kill_kind = k;
  g_kill_at = atol(at);
}

__attribute__((destructor)) static void shim_report(void) {
  const char* path = getenv("ORVANE_KILL_COUNTS");
  if (!path) return;
  char buf[512];
  int len = 0;
  for (int k = 0; k < kKinds; ++k) len += snprintf(buf + len, sizeof buf - len, "%s %ld\n", kNames[k], g_counts[k]);
  // Straight to the kernel, so the report is not counted as one of the calls.
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  syscall(SYS_write, fd, buf, (size_t)len);
  syscall(SYS_close, fd);
}

#define SHIM_FORWARD(kind, ret, name, params, args)           \
  ret name params {                                           \
    static ret(*real) params;                                 \
    step(kind);                                               \
    if (!real) real = (ret(*) params)dlsym(RTLD_NEXT, #name); \
    return real args;                                         \
  }

SHIM_FORWARD(kRename, int, rename, (const char* a, const char* b), (a, b))
SHIM_FORWARD(kRename, int, renameat, (int da, const char* a, int db, const char* b), (da, a, db, b))
SHIM_FORWARD(kRename, int, renameat2, (int da, const char* a, int db, const char* b, unsigned f), (da, a, db, b, f))
SHIM_FORWARD(kLink, int, link, (const char* a, const char* b), (a, b))
SHIM_FORWARD(kLink, int, linkat, (int da, const char* a, int db, const char* b, int f), (da, a, db, b, f))
SHIM_FORWARD(kUnlink, int, unlink, (const char* p), (p))
SHIM_FORWARD(kUnlink, int, unlinkat, (int d, const char* p, int f), (d, p, f))
SHIM_FORWARD(kUnlink, int, remove, (const char* p), (p))
SHIM_FORWARD(kWrite, ssize_t, pwrite, (int fd, const void* b, size_t n, off_t o), (fd, b, n, o))
SHIM_FORWARD(kWrite, ssize_t, pwrite64, (int fd, const void* b, size_t n, off64_t o), (fd, b, n, o))
SHIM_FORWARD(kWrite, ssize_t, pwritev, (int fd, const struct iovec* v, int n, off_t o), (fd, v, n, o))
SHIM_FORWARD(kFsync, int, fsync, (int fd), (fd))
SHIM_FORWARD(kFsync, int, fdatasync, (int fd), (fd))
SHIM_FORWARD(kTruncate, int, ftruncate, (int fd, off_t n), (fd, n))
SHIM_FORWARD(kTruncate, int, ftruncate64, (int fd, off64_t n), (fd, n))
SHIM_FORWARD(kTruncate, int, truncate, (const char* p, off_t n), (p, n))

// Writes to the standard streams are no file changes.
ssize_t write(int fd, const void* b, size_t n) {
  static ssize_t (*real)(int, const void*, size_t);
  if (fd > 2) step(kWrite);
  if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  return real(fd, b, n);
}
