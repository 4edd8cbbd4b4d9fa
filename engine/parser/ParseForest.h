// The records of the parse-forest graph: the view the experts read and fill for one candidate
// node, the graph node and its alternatives, and the categories the graph names by number.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/linguistics/Semantics_E_Source.h"

#include <cstdint>

// Categories named by number.
inline constexpr std::uint16_t kCatCAPSEQ = 12;
inline constexpr std::uint16_t kCatCMA = 14;
inline constexpr std::uint16_t kCatGLOM = 19;
inline constexpr std::uint16_t kCatGLOMTOP = 20;
inline constexpr std::uint16_t kCatNP = 26;
inline constexpr std::uint16_t kCatRAWWORDS = 38;
inline constexpr std::uint16_t kCatS = 42;
inline constexpr std::uint16_t kCatS01 = 44;
inline constexpr std::uint16_t kCatN1 = 57;
inline constexpr std::uint16_t kCatN2 = 955;
inline constexpr std::uint16_t kCatNP_CommaList = 1454;
inline constexpr std::uint16_t kCatN2_CommaList = 3363;
inline constexpr std::uint16_t kCatN1_CommaList = 4077;
// The graph builder's category for the inner nodes of a partial graph.
inline constexpr std::uint16_t kCatPartialInner = 15000;

struct POSAndParaphrase {
    FinePOS_EX finePOS;
    Paraphrase_EX paraphrase;
};

// View flags.
inline constexpr std::uint16_t kViewPrimed = 0x0001;
inline constexpr std::uint16_t kViewDictionary = 0x0004;
inline constexpr std::uint16_t kViewConstituent = 0x0008;
inline constexpr std::uint16_t kViewIntermediate = 0x0010;
inline constexpr std::uint16_t kViewCapitalSequence = 0x0020;
inline constexpr std::uint16_t kViewRawWords = 0x0040;
inline constexpr std::uint16_t kViewCommaPenalty = 0x0080;
inline constexpr std::uint16_t kViewLearned = 0x0100;
inline constexpr std::uint16_t kViewCrossesForcedUnit = 0x0200;
inline constexpr std::uint16_t kViewDispreferred = 0x0400;

// One candidate node as the experts see it. Copying deep-copies the paraphrase holder.
struct EXPERT_VIEW {
    std::uint16_t category = 0;
    std::uint16_t category2 = 0;  // always 0
    std::uint16_t featureOffset = 0;
    std::uint16_t flags = 0;
    CanBeNull<POSAndParaphrase> paraphrase;  // dictionary views only
    std::uint16_t spanLength = 0;  // words - 1
    std::uint16_t spanLast = 0;
    std::uint8_t wordCount = 0;
    std::uint8_t pendingLength = 0;
    float carriedWeight = 0;
    Semantics_E_Source semantics;

    EXPERT_VIEW() = default;
    EXPERT_VIEW(const FinePOS_EX& finePOS, const Paraphrase_EX& para) : paraphrase(POSAndParaphrase{finePOS, para}) {}
};

struct ALLP_SOURCE;

// A graph node; allocated from the sentence's data heap, never moved or freed on its own.
struct ALLP_TOP {
    std::uint16_t walkFlags = 0;
    EXPERT_VIEW view;
    ALLP_TOP* next = nullptr;
    ALLP_SOURCE* firstSource = nullptr;
    float derivations = 0;  // distinct trees under the node
    std::int32_t serial = 0;
};

// One alternative of a node.
struct ALLP_SOURCE {
    ALLP_SOURCE* next = nullptr;
    ALLP_TOP* first = nullptr;
    ALLP_TOP* second = nullptr;
    std::uint16_t rule = 0;  // 0 dictionary view, 0xFFFF partial-graph link
    float score = 0;
    std::int32_t serial = 0;  // full-forest mode only
};

inline constexpr std::uint16_t kPartialGraphLinkRule = 0xFFFF;
// Sources come in blocks of this many.
inline constexpr int kSourcesPerBlock = 666;
