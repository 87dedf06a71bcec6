/*
 * Wraps malloc_trim; the 0 asks for no extra slack at the heap's top.
 */
#include "system/heap_return.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heap_return {

void give_back() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace heap_return
