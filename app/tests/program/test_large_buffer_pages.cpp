// The program's operator new, in a test program of its own: a buffer of megabytes lies in a
// mapping marked for huge pages, a small one does not, and every form of new and delete still
// hands out memory that holds what is written to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>

namespace {

// The VmFlags of the mapping that holds `p`, from /proc/self/smaps; empty when none holds it.
std::string mapping_flags(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = begin <= at && at < end;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

bool marked_for_huge_pages(const void* p) { return mapping_flags(p).find(" hg") != std::string::npos; }

TEST(LargeBufferPages, AMultiMegabyteBufferIsMarkedForHugePagesWhereItsPagesLie) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "this kernel has no huge pages";
  constexpr std::size_t size = std::size_t{24} << 20;
  const std::unique_ptr<char[]> buffer(new char[size]);
  // The first and last 2 MiB may share pages with other memory; the middle is the buffer's own.
  char* middle = buffer.get() + size / 2;
  EXPECT_TRUE(marked_for_huge_pages(middle)) << mapping_flags(middle);
  std::memset(buffer.get(), 'x', size);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(buffer[size - 1], 'x');
}

TEST(LargeBufferPages, ASmallBufferIsLeftAsMallocGaveIt) {
  const std::unique_ptr<char[]> buffer(new char[64 << 10]);
  EXPECT_FALSE(marked_for_huge_pages(buffer.get())) << mapping_flags(buffer.get());
}

TEST(LargeBufferPages, EveryFormHandsOutWritableMemory) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{9} << 20}) {
    void* plain = ::operator new(size);
    void* array = ::operator new[](size);
    void* quiet = ::operator new(size, std::nothrow);
    void* quiet_array = ::operator new[](size, std::nothrow);
    for (void* p : {plain, array, quiet, quiet_array}) {
      ASSERT_NE(p, nullptr) << size;
      if (size) static_cast<char*>(p)[size - 1] = 1;
    }
    ::operator delete(plain, size);
    ::operator delete[](array);
    ::operator delete(quiet, std::nothrow);
    ::operator delete[](quiet_array, std::nothrow);
  }
}

// A size no machine can give: the handler runs, then the throwing form throws and the quiet one
// answers null.
int handler_calls = 0;
void give_up() {
  ++handler_calls;
  std::set_new_handler(nullptr);
}

TEST(LargeBufferPages, AnImpossibleSizeRunsTheHandlerThenFails) {
  const std::size_t impossible = std::size_t{1} << 62;
  handler_calls = 0;
  std::set_new_handler(give_up);
  EXPECT_THROW(static_cast<void>(::operator new(impossible)), std::bad_alloc);
  EXPECT_EQ(handler_calls, 1);
  std::set_new_handler(give_up);
  EXPECT_EQ(::operator new[](impossible, std::nothrow), nullptr);
  EXPECT_EQ(handler_calls, 2);
}

}  // namespace
