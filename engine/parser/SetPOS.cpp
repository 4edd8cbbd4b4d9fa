/*
 * Applies, removes and looks up the user's forced part-of-speech spans. SetUPS clamps a requested
 * span to the sentence, widens it to whole words and checks it against the stored spans before it
 * changes the list, so spans set through it may nest or touch but not cross. The list lives in the
 * sentence, while the look-up functions work on an array from the caller, such as the copy from
 * GetUPSList.
 */
#include "engine/parser/SetPOS.h"

#include "engine/linguistics/linguistics_e_source.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsWordKind(std::uint16_t kind) { return kind >= kSetPOSNoun && kind <= kSetPOSConjunction; }

bool Contains(const POS_SETTING& outer, const POS_SETTING& span) {
    return outer.start <= span.start && outer.end >= span.end;
}

bool NestedIn(const POS_SETTING& inner, const POS_SETTING& outer) {
    return (inner.start > outer.start && inner.end <= outer.end) ||
           (inner.start == outer.start && inner.end < outer.end);
}

// Of 0-20 and 5-12 around a request 6-9, the second is chosen whatever their order; of two equal
// spans the first stays. Null when none contains the request.
const POS_SETTING* Innermost(const POS_SETTING& request, std::uint16_t count, const POS_SETTING* settings) {
    const POS_SETTING* best = nullptr;
    for (std::uint16_t i = 0; i < count; ++i) {
        const POS_SETTING& s = settings[i];
        if (!Contains(s, request)) continue;
        if (!best || NestedIn(s, *best)) best = &s;
    }
    return best;
}

}  // namespace

bool SetPOSManager::FirstAndLastWord(std::uint16_t* first, std::uint16_t* last) const {
    bool any = false;
    for (const PreparsedWord& word : fSentence.fWords) {
        if (word.start == word.end) continue;
        if (!any) *first = word.start;
        *last = word.end;
        any = true;
    }
    return any;
}

// Needs the words in text order. The start moves back to a word start, the end forward to a word
// end: with words at 0-3, 4-8 and 9-12, a selection 5-10 becomes 4-12, and a start in the gap at 3
// goes back to 0.
void SetPOSManager::Snap(std::uint16_t start, std::uint16_t end, std::uint16_t* snappedStart,
                         std::uint16_t* snappedEnd) const {
    std::uint16_t l = 0, g = end;
    for (const PreparsedWord& word : fSentence.fWords) {
        if (word.start == word.end) continue;
        if (word.start <= start) l = word.start;
        if (word.end >= end) {
            g = word.end;
            break;
        }
    }
    *snappedStart = l;
    *snappedEnd = g;
}

void SetPOSManager::ClipEdges(POS_SETTING* setting) const {
    std::uint16_t b = 0, d = 0;
    if (!FirstAndLastWord(&b, &d)) return;
    setting->start = std::min(d, std::max(setting->start, b));
    setting->end = std::min(d, std::max(setting->end, b));
}

bool SetPOSManager::GrowSelection(POS_SETTING* setting) const {
    std::uint16_t b = 0, d = 0;
    if (!FirstAndLastWord(&b, &d)) {
        bool changed = setting->start != 0;
        setting->start = 0;
        return changed;
    }
    // Clamped first, so that Snap finds a word for both ends even when the selection reaches
    // beyond the words.
    std::uint16_t z = std::min(d, std::max(setting->end, b));
    std::uint16_t s = std::min(d, std::max(setting->start, b));
    std::uint16_t l, g;
    Snap(s, z, &l, &g);
    bool changed = l != setting->start || g != setting->end;
    setting->start = l;
    setting->end = g;
    return changed;
}

POS_SETTING* SetPOSManager::MakeNewUPS() {
    fSentence.fSetPOS.push_back(POS_SETTING{});
    return &fSentence.fSetPOS.back();
}

void SetPOSManager::GetUPSList(std::uint16_t* count, POS_SETTING** settings) const {
    const auto& list = fSentence.fSetPOS;
    *count = static_cast<std::uint16_t>(list.size());
    *settings = nullptr;
    if (list.empty()) return;
    *settings = new POS_SETTING[list.size()];
    std::copy(list.begin(), list.end(), *settings);
}

// The loop only checks and may refuse; the list changes after it, so a refused request leaves the
// stored settings alone. On refusal for a stored setting, the result holds that setting. A removal
// does not write the result.
std::uint16_t SetPOSManager::SetUPS(POS_SETTING* result, const POS_SETTING& request) {
    std::uint16_t b = 0, d = 0;
    // Without words there is nothing to snap the span to.
    if (!FirstAndLastWord(&b, &d)) return kSetPOSNoWords;
    std::uint16_t z = std::min(std::max(request.end, b), d);
    std::uint16_t s = std::min(d, std::max(request.start, b));
    std::uint16_t l, g;
    Snap(s, z, &l, &g);

    const std::uint16_t kind = request.code & 0xFF;
    auto& list = fSentence.fSetPOS;
    int identical = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const POS_SETTING& stored = list[i];
        const std::uint16_t t = stored.start, u = stored.end;
        bool covers = false, inside = false, partial = false;
        // The stored span is t to u, the new one l to g. For a new span 4-12, a stored 0-8
        // overlaps partly, while 0-4 only touches it and is allowed.
        if (t < l) {
            if (u >= g)
                covers = true;
            else
                partial = u > l;
        } else if (t > l) {
            if (u <= g)
                inside = true;
            else
                partial = t < g;
        } else if (u < g) {
            inside = true;
        } else if (u == g) {
            identical = static_cast<int>(i);
        } else {
            covers = true;
        }
        if (partial) {
            *result = stored;
            return kSetPOSPartialOverlap;
        }
        // A setting with code 1 to 6 may not enclose another span, whether it is the stored one
        // around the request or the request around a stored one.
        if ((covers && IsWordKind(stored.code)) || (inside && IsWordKind(kind))) {
            *result = stored;
            return kSetPOSConflict;
        }
    }

    // Removing a span that is not stored also counts as applied. The last setting fills the gap,
    // so the list order can change.
    if (kind == kSetPOSRemove) {
        if (identical >= 0) {
            list[identical] = list.back();
            list.pop_back();
        }
        return kSetPOSApplied;
    }
    if (identical >= 0) {
        POS_SETTING& stored = list[identical];
        // The bare literal code toggles bit 15 and keeps the kind. Other codes replace the kind
        // and keep the stored high byte: 0x8041 asked for kind 1 becomes 0x8001.
        if (request.code == kSetPOSLiteral)
            stored.code ^= kSetPOSLiteral;
        else
            stored.code = static_cast<std::uint16_t>((stored.code & 0xFF00) | kind);
        *result = stored;
        return kSetPOSApplied;
    }
    std::uint16_t code = request.code;
    // A literal request on a new span brings no kind, so it is stored as a group: 0x8081 is the
    // literal bit plus 129.
    if (kind == 0 && (code & kSetPOSLiteral)) code = 0x8081;
    POS_SETTING* added = MakeNewUPS();
    *added = POS_SETTING{code, l, g};
    *result = *added;
    return kSetPOSApplied;
}

std::uint16_t CSetPOS(Sentence* sentence, POS_SETTING* result, const POS_SETTING& request) {
    POS_SETTING copy = request;  // the caller may pass the same record as request and result
    return SetPOSManager(*sentence).SetUPS(result, copy);
}

// The high byte is ignored, so a literal setting matches like a plain one. Kinds without a case,
// such as kSetPOSRemove, match nothing.
bool SetPOSMatch(std::uint16_t kind, std::uint16_t category) {
    int list;
    switch (kind & 0xFF) {
        case kSetPOSNoun: list = 18; break;
        case kSetPOSVerb: list = 19; break;
        case kSetPOSAdjective: list = 20; break;
        case kSetPOSAdverb: list = 21; break;
        case kSetPOSAuxiliary: list = 37; break;
        case kSetPOSConjunction: list = 38; break;
        case kSetPOSNounPhrase: list = 22; break;
        case kSetPOSVerbPhrase: list = 23; break;
        case kSetPOSPrepPhrase: list = 26; break;
        case kSetPOSAdjPhrase: list = 24; break;
        case kSetPOSAdverbPhrase: list = 25; break;
        case kSetPOSGroup: return category < 14999;
        default: return false;
    }
    return CatMatch(list, category, false, false);
}

void CGetPOSList(Sentence* sentence, std::uint16_t* count, POS_SETTING** settings) {
    SetPOSManager(*sentence).GetUPSList(count, settings);
}

std::uint16_t GetUPS(POS_SETTING* result, const POS_SETTING& request, std::uint16_t count, const POS_SETTING* settings) {
    for (std::uint16_t i = 0; i < count; ++i) {
        if (settings[i].start == request.start && settings[i].end == request.end) {
            *result = settings[i];
            return 0;
        }
    }
    const POS_SETTING* best = Innermost(request, count, settings);
    if (!best) return kSetPOSNotFound;
    *result = *best;
    return 0;
}

std::uint16_t CGetPOS(POS_SETTING* result, const POS_SETTING& request, std::uint16_t count, const POS_SETTING* settings) {
    return GetUPS(result, request, count, settings);
}

// Passing each returned span back in steps through the settings: with 0-5, 0-12 and 6-9 stored,
// 0-5 leads to 0-12, that to 6-9, and that to kSetPOSNotFound. The result is written only on
// success.
std::uint16_t CFindPOS(POS_SETTING* result, const POS_SETTING& request, std::uint16_t count, const POS_SETTING* settings) {
    const POS_SETTING* best = Innermost(request, count, settings);
    if (best && !(best->start == request.start && best->end == request.end)) {
        *result = *best;
        return 0;
    }
    const POS_SETTING* after = nullptr;
    for (std::uint16_t i = 0; i < count; ++i) {
        const POS_SETTING& s = settings[i];
        bool isAfter = s.start > request.start || (s.start == request.start && s.end > request.end);
        if (!isAfter) continue;
        if (!after || s.start < after->start || (s.start == after->start && s.end < after->end)) after = &s;
    }
    if (!after) return kSetPOSNotFound;
    *result = *after;
    return 0;
}
