#include "engine/driver/TextEJTranslationHelper.h"

#if defined(ORVANTIDE_MIMALLOC)
#include <mimalloc.h>

// A short job touches a few hundred kilobytes of heap spread over many allocator pages, and each
// first touch of a 4 KiB page is a fault the kernel serves one at a time (on a virtual machine a
// slow one). Asking for large pages makes the heap's first megabytes a couple of faults instead;
// where the system has none, the allocator falls back to ordinary pages. This must run before the
// first allocation reserves the heap, so before the other constructors of the program.
__attribute__((constructor(101))) static void preferLargeHeapPages() {
  mi_option_set(mi_option_large_os_pages, 1);
}
#endif

int main(int argc, char** argv) { return textEngineMain(argc, argv); }
