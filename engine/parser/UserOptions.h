// Per-sentence option records the parser and its experts read: dictionary priorities, how
// "they" may be translated, and how strongly learned choices weigh.
#pragma once

#include <cstdint>
#include <map>

// Lower is better. Dynamic dictionaries (ids 30001-32767) rank behind every listed one.
class DictionaryPriorityMap {
public:
    // An id already present keeps its first priority.
    void Set(std::uint16_t id, double priority) { fPriorities.emplace(id, priority); }

    double Get(std::uint16_t id) const {
        if (id >= 30001 && id <= 32767) return fRange + 1.0;
        auto it = fPriorities.find(id);
        return it == fPriorities.end() ? 0.0 : it->second;
    }

    // Shifts the priorities so the best is 0; the range is then best to worst.
    void Normalize() {
        double lo = 32767.0, hi = -32768.0;
        for (const auto& [id, p] : fPriorities) {
            lo = p < lo ? p : lo;
            hi = p > hi ? p : hi;
        }
        for (auto& [id, p] : fPriorities) p -= lo;
        fRange = hi - lo;
        fNormalized = true;
    }

    bool IsNormalized() const { return fNormalized; }
    double Range() const { return fRange; }
    const std::map<std::uint16_t, double>& Priorities() const { return fPriorities; }

private:
    bool fNormalized = false;
    double fRange = -32768.0;
    std::map<std::uint16_t, double> fPriorities;
};

class TheyTransUserOption {
public:
    // 41 any, 42 human only, 43 non-human only, 44 combined only; other values are stored
    // without changing which kinds are allowed.
    void SetCPVAL_THEY_TRANS(std::int32_t value) {
        fValue = value;
        switch (value) {
        case 41: fHuman = fNonHuman = fCombined = true; break;
        case 42: fHuman = true, fNonHuman = fCombined = false; break;
        case 43: fNonHuman = true, fHuman = fCombined = false; break;
        case 44: fCombined = true, fHuman = fNonHuman = false; break;
        default: break;
        }
    }
    std::int32_t GetCPVAL_THEY_TRANS() const { return fValue; }
    bool HumanAllowed() const { return fHuman; }
    bool NonHumanAllowed() const { return fNonHuman; }
    bool CombinedAllowed() const { return fCombined; }

private:
    bool fHuman = true, fNonHuman = true, fCombined = true;
    std::int32_t fValue = 41;
};

class LearningStrengthUserOption {
public:
    // The factor weighs the user-preference expert; the default is deliberately not
    // 20 x 0.0011.
    void Set(unsigned long strength) {
        fStrength = strength;
        fFactor = static_cast<float>(strength) * 0.0011f;
    }
    unsigned long Strength() const { return fStrength; }
    float Factor() const { return fFactor; }

private:
    unsigned long fStrength = 20;
    float fFactor = 0.11f;
};
