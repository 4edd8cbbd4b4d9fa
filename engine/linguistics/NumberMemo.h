// The answers of a pure function of a small number, kept as they are first asked for: the
// part-of-speech conversions search name tables, and transfer asks them the same few questions
// for every word. Safe from several threads at once: an answer may be worked out twice, but it is
// always the same one.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

template <std::size_t N>
class NumberMemo {
public:
    // The answer for `key`, from `compute` the first time (and for keys past the table).
    template <class Compute>
    std::int32_t Get(std::int64_t key, Compute&& compute) {
        if (key < 0 || static_cast<std::uint64_t>(key) >= N) return compute();
        std::atomic<std::uint64_t>& slot = fAnswers[static_cast<std::size_t>(key)];
        const std::uint64_t held = slot.load(std::memory_order_relaxed);
        if (held & kKnown) return static_cast<std::int32_t>(static_cast<std::uint32_t>(held));
        const std::int32_t answer = compute();
        slot.store(kKnown | static_cast<std::uint32_t>(answer), std::memory_order_relaxed);
        return answer;
    }

private:
    static constexpr std::uint64_t kKnown = std::uint64_t{1} << 32;
    // Zero-filled in static storage: nothing known yet, and no page touched before it is used.
    std::array<std::atomic<std::uint64_t>, N> fAnswers{};
};
