// The engine's growable array: a length, a capacity and the elements.
//
// The capacity grows in small steps for short arrays and by a tenth for long ones, as the
// engine's other arrays do. Elements are moved, never copied bitwise, so that arrays of
// entries and of span lists are safe.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class Array {
public:
    Array() = default;

    unsigned long GetLength() const { return static_cast<unsigned long>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    T& operator[](unsigned long i) { return items_[i]; }
    const T& operator[](unsigned long i) const { return items_[i]; }

    // Grows (filling new slots with copies of fill) or shrinks to n elements.
    void SetLength(unsigned long n, const T& fill = T()) {
        Reserve(n);
        items_.resize(n, fill);
    }

    void InsertAt(const T& value, unsigned long position) {
        Reserve(items_.size() + 1);
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), value);
    }
    void Append(const T& value) { InsertAt(value, GetLength()); }

    void RemoveAt(unsigned long position) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
    }
    // Empties the array; with release set its storage goes too.
    void Clear(bool release = false) {
        items_.clear();
        if (release) items_.shrink_to_fit();
    }
    std::size_t Capacity() const { return items_.capacity(); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void Reserve(std::size_t n) {
        if (n <= items_.capacity()) return;
        std::size_t capacity = n <= 160 ? n + 64 / sizeof(T) : n + n / 10;
        items_.reserve(capacity < n ? n : capacity);
    }

    std::vector<T> items_;
};
