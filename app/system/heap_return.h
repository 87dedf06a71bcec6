// Giving the allocator's free memory back to the system.
#pragma once

namespace heap_return {

// Hands the free pages of the heap back to the system (glibc's malloc_trim); a whole render of a
// large library frees the tens of megabytes of copies it replaced, which glibc keeps otherwise.
// Does nothing where the C library has no such call.
void give_back();

}  // namespace heap_return
