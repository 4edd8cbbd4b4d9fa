// The answers of a pure function of a small number, kept as they are first asked for: the
// part-of-speech conversions search name tables, and transfer asks them the same few questions
// for every word. Safe from several threads at once: an answer may be worked out twice, but it is
// always the same one.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

// `Slot` is the width an answer is kept in: a memo of yes-or-no answers keeps bytes, so that the
// few answers a short job asks for lie on fewer pages.
template <std::size_t N, class Slot = std::uint32_t>
class NumberMemo {
public:
    // The answer for `key`, from `compute` the first time (and for keys past the table, or
    // answers too large to keep).
    template <class Compute>
    std::int32_t Get(std::int64_t key, Compute&& compute) {
        if (key < 0 || static_cast<std::uint64_t>(key) >= N) return compute();
        std::atomic<Slot>& slot = fAnswers[static_cast<std::size_t>(key)];
        const Slot held = slot.load(std::memory_order_relaxed);
        if (held != kUnknown) return static_cast<std::int32_t>(held) - kBias;
        const std::int32_t answer = compute();
        if (answer > -kBias && std::int64_t{answer} < std::int64_t{kLargest} - kBias)
            slot.store(static_cast<Slot>(answer + kBias), std::memory_order_relaxed);
        return answer;
    }

private:
    // Kept as answer + 2, so that the zero of a fresh table means "not asked yet"; answers from
    // -1 up fit.
    static constexpr std::int32_t kBias = 2;
    static constexpr Slot kUnknown = 0;
    static constexpr std::int64_t kLargest = std::min<std::int64_t>(std::numeric_limits<Slot>::max(), INT32_MAX);
    // Zero-filled in static storage: nothing known yet, and no page touched before it is used.
    std::array<std::atomic<Slot>, N> fAnswers{};
};
