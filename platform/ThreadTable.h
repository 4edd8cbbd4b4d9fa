// A per-thread scratch table on the heap. A large thread_local array is part of every thread's
// static block, which the loader clears page by page when the program starts, whether or not the
// table is ever used; a short job pays for each of those pages. Here the table is made on the
// thread's first use, value-initialised, and freed when the thread ends.
#pragma once

#include <cstddef>
#include <memory>

namespace platform {

template <class T, std::size_t Count>
T* threadTable() {
    thread_local const std::unique_ptr<T[]> table = std::make_unique<T[]>(Count);
    return table.get();
}

}  // namespace platform
