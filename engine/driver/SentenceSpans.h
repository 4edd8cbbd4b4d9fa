// The sentence spans of a judged text, kept small: a long document has hundreds of thousands of
// sentences, and the spans are all kept from the scan until the last one is translated. Each
// span is stored as two variable-length numbers, its distance from the previous span's end and
// its length, about two bytes for an ordinary sentence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>

class SentenceSpans {
public:
    // Byte offsets into the text, end >= start.
    struct Span {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        bool operator==(const Span&) const = default;
    };

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Span;
        using difference_type = std::ptrdiff_t;
        using pointer = const Span*;
        using reference = const Span&;

        const Span& operator*() const { return span_; }
        const Span* operator->() const { return &span_; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return left_ == other.left_; }

    private:
        friend class SentenceSpans;
        const_iterator(const SentenceSpans* spans, std::size_t left);
        void decode();

        const SentenceSpans* spans_ = nullptr;
        std::size_t left_ = 0;  // spans from this one to the end
        std::size_t at_ = 0;    // the next byte to decode
        Span span_;
    };

    void push_back(Span span);
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear();
    const_iterator begin() const { return {this, count_}; }
    const_iterator end() const { return {this, 0}; }

private:
    void put(std::uint64_t value);

    std::deque<std::uint8_t> bytes_;  // grows without copying what it holds
    std::size_t count_ = 0;
    std::uint32_t lastEnd_ = 0;
};
