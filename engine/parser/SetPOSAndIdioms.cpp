// Decisions that remove readings before parsing: spans forced to one part of speech, always-use
// entries and almighty idioms; and the marks of cells inside multi-word entries.
#include "engine/linguistics/AlmightyIdioms.h"
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/sentence.h"

#include <algorithm>

namespace {

// The missing-word rows whose entries become the defaults of a forced span, by the low byte of
// its set-POS code.
std::vector<const char*> SetPOSDefaultRows(std::uint16_t code) {
    // Only the low byte counts, so a literal code gets the rows of its plain kind. A kind without
    // a case, such as 130, gets no defaults.
    switch (code & 0xFF) {
    case 1: return {"N_SETPOS"};
    case 2: return {"VI01_SETPOS", "VT01_SETPOS"};
    case 3: return {"ADJ_SETPOS"};
    case 4: return {"ADV_SETPOS"};
    case 5: return {"AUX_SETPOS"};
    case 6: return {"CONJ_SETPOS"};
    case 65: return {"NP_SETPOS"};
    case 66: return {"VP_SETPOS"};
    case 67: return {"PP_SETPOS"};
    case 68: return {"ADJP_SETPOS"};
    case 69: return {"ADVP_SETPOS"};
    case 129: return {"NP_SETPOS", "VP_SETPOS", "ADJP_SETPOS"};
    default: return {};
    }
}

void PutSetPOSDefaultEntryIntoChartCell(PCHART_CELL* cell, const char* row, const Dictionary_EX& dictionary) {
    cell->setPOSDefaults.push_back(CreateParaphraseInTempDict(dictionary, "SETPOS_DEF", "", row).GetFinePOS());
}

bool IsAlmighty(const FinePOS_EX& finePOS) {
    IdiomType type = finePOS.GetIdiomType();
    return type == eIdiomAlmighty || (type == eIdiomPreferential && gPrefsAsAlmighty);
}

int HasAnyFlag(std::uint16_t row, std::uint16_t last, Sentence* sentence, void* mask) {
    return (sentence->Cell(row, last).flags & *static_cast<std::uint16_t*>(mask)) ? 1 : 0;
}

// Empties a cell but leaves its always-use fine POS.
int ZapEntriesOnly(std::uint16_t row, std::uint16_t last, Sentence* sentence, void*) {
    sentence->Cell(row, last).ZapEntries();
    return 0;
}

int MarkDominated(std::uint16_t row, std::uint16_t last, Sentence* sentence, void*) {
    sentence->Cell(row, last).flags |= kCellDominated;
    return 0;
}

// Keeps the entries that pass, in order, zeroing the freed slots.
template <class Keep>
void CompactEntries(PCHART_CELL& cell, Keep keep) {
    // An entry is read before its slot can be overwritten, since kept never runs ahead of k. With
    // A, B, C and B refused, C moves to slot 1 and slot 2 is zeroed.
    std::uint16_t kept = 0;
    for (std::uint16_t k = 0; k < cell.count; ++k)
        if (keep(cell.entries[k])) cell.entries[kept++] = cell.entries[k];
    for (std::uint16_t k = kept; k < cell.count; ++k) cell.entries[k] = ParseChartEntry{};
    cell.count = kept;
}

}  // namespace

// Compares the span of each cell with the given one. The row is the number of words less one and
// last is the index of the final word, so row 1, last 3 means words 2 to 3. Against that, words 0
// to 3 contain it, words 1 to 2 cross it and word 2 alone lies inside; spans that share no word
// are passed over. A visitor's nonzero return ends the walk and becomes the result.
int ParseChartCreator::VisitRelatedCells(std::uint16_t row, std::uint16_t last, bool containing, bool crossing,
                                         bool inside, bool same, CellVisitor visitor, void* data) {
    const int n = fSentence->fNumWords;
    const int s = last - row, e = last;
    for (int r = 0; r < n; ++r) {
        for (int l = r; l < n; ++l) {
            const int s2 = l - r, e2 = l;
            if (e2 < s || s2 > e) continue;
            bool selected;
            // The equal span must be tested first, since it would also pass as containing and as
            // inside.
            if (s2 == s && e2 == e) selected = same;
            else if (s2 <= s && e2 >= e) selected = containing;
            else if (s2 >= s && e2 <= e) selected = inside;
            else selected = crossing;
            if (!selected) continue;
            if (int result = visitor(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(l), fSentence, data))
                return result;
        }
    }
    return 0;
}

// Clears the always-use fine POS too, so the cell drops out of the always-use contest;
// ZapEntriesOnly leaves it in place.
int ParseChartCreator::ZapDEs(std::uint16_t row, std::uint16_t last, Sentence* sentence, void*) {
    PCHART_CELL& cell = sentence->Cell(row, last);
    cell.alwaysUseFinePOS.Clear();
    cell.ZapEntries();
    return 0;
}

void ParseChartCreator::ZapInterferingDEsFromChart(std::uint16_t row, std::uint16_t last, bool containing,
                                                   bool crossing, bool inside, bool same) {
    VisitRelatedCells(row, last, containing, crossing, inside, same, &ZapDEs, nullptr);
}

// Empties the cells that contain or cross the forced span, so that none of their entries reaches
// over its edges. Cells inside it and its own cell keep their entries, and its own cell also gets
// the defaults.
void ParseChartCreator::MarkChartForOneSetPOS(const Dictionary_EX& dictionary, std::uint16_t start, std::uint16_t end,
                                              std::uint16_t code) {
    if (start > end || end >= fSentence->fNumWords) return;
    PCHART_CELL& cell = fSentence->Cell(end - start, end);
    cell.setPOS = static_cast<std::int16_t>(code);
    // This mark also holds back an almighty idiom that crosses the span: AlmightyVengeance then
    // changes nothing.
    cell.flags |= kCellSegment;
    VisitRelatedCells(end - start, end, true, true, false, false, &ZapDEs, nullptr);
    for (const char* row : SetPOSDefaultRows(code)) PutSetPOSDefaultEntryIntoChartCell(&cell, row, dictionary);
}

// Turns text positions into word indexes by exact comparison, so the records must already lie on
// word edges, as SetUPS leaves them.
void ParseChartCreator::MarkChartForSetPOS(const Dictionary_EX& dictionary) {
    const auto& words = fSentence->fWords;
    const std::size_t n = std::min<std::size_t>(words.size(), fSentence->fNumWords);
    for (const SetPOSRecord& record : fSentence->fSetPOS) {
        std::uint16_t start = 0, end = 0;
        for (std::size_t w = 0; w < n; ++w)
            if (words[w].start == record.start) {
                start = static_cast<std::uint16_t>(w);
                break;
            }
        for (std::size_t w = 0; w < n; ++w)
            if (words[w].end == record.end) {
                end = static_cast<std::uint16_t>(w);
                break;
            }
        // A record whose end lies before its start names no span; MarkChartForOneSetPOS skips it.
        MarkChartForOneSetPOS(dictionary, start, end, record.code);
    }
}

// The list is indexed by start word and holds the last word of the strongest always-use span from
// there, or -1. The second step settles the contests between overlapping spans and uses the list
// up.
void ParseChartCreator::AlwaysUse() {
    std::vector<std::int16_t> best(fSentence->fNumWords, -1);
    FindStrongestAlwaysUseDEsByStartWord(best);
    RemoveLosingAlwayUseDEs(best);
    MarkAlwaysUseShadows(std::vector<bool>(fSentence->fNumWords, false));
}

namespace {
bool IsAlwaysUseCell(const PCHART_CELL& cell, const Sentence& sentence) {
    return !cell.alwaysUseFinePOS.IsNull() && GatedIdiomType(*cell.alwaysUseFinePOS, sentence) == eIdiomPreferredAlways;
}
}  // namespace

void ParseChartCreator::FindStrongestAlwaysUseDEsByStartWord(std::vector<std::int16_t>& best) {
    std::fill(best.begin(), best.end(), -1);
    const int n = fSentence->fNumWords;
    for (int row = 0; row < n; ++row) {
        for (int last = row; last < n; ++last) {
            const int s = last - row;
            const PCHART_CELL& cell = fSentence->Cell(row, last);
            if (!IsAlwaysUseCell(cell, *fSentence)) continue;
            if (best[s] == -1) {
                best[s] = static_cast<std::int16_t>(last);
                continue;
            }
            const PCHART_CELL& recorded = fSentence->Cell(best[s] - s, best[s]);
            int cmp = AlwaysUseStrengthCmp(cell.alwaysUseFinePOS, recorded.alwaysUseFinePOS, *fSentence);
            // On equal strength the longer span wins: with equal entries from word 2 ending at
            // words 3 and 5, best[2] becomes 5.
            if (cmp > 0 || (cmp == 0 && last > best[s])) best[s] = static_cast<std::int16_t>(last);
        }
    }
}

// Only a strictly stronger entry takes the lead, so among equals the lowest start word wins. The
// result is -1 once the list is used up.
int ParseChartCreator::FindStrongestAlwaysUseDEInList(const std::vector<std::int16_t>& best) {
    int winner = -1;
    for (int s = 0; s < static_cast<int>(best.size()); ++s) {
        if (best[s] == -1) continue;
        if (winner == -1) {
            winner = s;
            continue;
        }
        const PCHART_CELL& cell = fSentence->Cell(best[s] - s, best[s]);
        const PCHART_CELL& leader = fSentence->Cell(best[winner] - winner, best[winner]);
        if (AlwaysUseStrengthCmp(cell.alwaysUseFinePOS, leader.alwaysUseFinePOS, *fSentence) > 0) winner = s;
    }
    return winner;
}

// The strongest span goes first and empties the other cells that overlap it. Its own start is then
// struck from the list with the overlapping ones, which is what lets the loop end. A start before
// the winner may come back with a shorter span and compete in a later round.
void ParseChartCreator::RemoveLosingAlwayUseDEs(std::vector<std::int16_t>& best) {
    for (int s; (s = FindStrongestAlwaysUseDEInList(best)) != -1;) {
        const auto e = static_cast<std::uint16_t>(best[s]);
        const auto row = static_cast<std::uint16_t>(e - s);
        VisitRelatedCells(row, e, true, true, true, false, &ZapDEs, nullptr);
        RemoveOverlappingFromDEColList(best, static_cast<std::uint16_t>(s), e);
        ZapNonMatchingDEsFromCell(row, e);
    }
}

void ParseChartCreator::RemoveOverlappingFromDEColList(std::vector<std::int16_t>& best, std::uint16_t start,
                                                       std::uint16_t last) {
    for (int d = 0; d <= last && d < static_cast<int>(best.size()); ++d) {
        if (best[d] == -1 || best[d] < start) continue;
        best[d] = -1;
        // Each span from a start inside the winner would overlap it, so no replacement is sought.
        if (d >= start) continue;
        // The start keeps its strongest always-use span that ends before the winner.
        for (int e = d; e < start; ++e) {
            // With a winner on words 4 to 6, a start at word 2 that had reached word 5 tries only
            // ends 2 and 3. Cells emptied for earlier winners have no always-use fine POS left and
            // are skipped.
            const PCHART_CELL& cell = fSentence->Cell(e - d, e);
            if (!IsAlwaysUseCell(cell, *fSentence)) continue;
            if (best[d] == -1 ||
                AlwaysUseStrengthCmp(cell.alwaysUseFinePOS, fSentence->Cell(best[d] - d, best[d]).alwaysUseFinePOS,
                                     *fSentence) >= 0)
                best[d] = static_cast<std::int16_t>(e);
        }
    }
}

// The winning cell keeps the winner and the entries that AlwaysUseCatMatch accepts beside it, and
// loses its other readings.
void ParseChartCreator::ZapNonMatchingDEsFromCell(std::uint16_t row, std::uint16_t last) {
    PCHART_CELL& cell = fSentence->Cell(row, last);
    if (cell.alwaysUseFinePOS.IsNull()) return;
    const FinePOS_EX winner = *cell.alwaysUseFinePOS;
    CompactEntries(cell, [&](const ParseChartEntry& entry) {
        const FinePOS_EX& finePOS = EntryFinePOS(entry);
        return finePOS == winner || AlwaysUseCatMatch(winner, finePOS);
    });
}

void ParseChartCreator::MarkAlwaysUseShadows(const std::vector<bool>& shadows) {
    const int n = fSentence->fNumWords;
    for (int a = 0; a < static_cast<int>(shadows.size()) && a < n; ++a) {
        if (!shadows[a] || (a > 0 && shadows[a - 1])) continue;
        for (int row = 0; row < n; ++row)
            for (int last = row; last < n; ++last)
                if (last - row >= a || last == n - 1) fSentence->Cell(row, last).flags |= kCellAlwaysUseShadow;
    }
}

// Long spans come first, so an almighty idiom can empty the shorter cells inside it before their
// turn; those then fail the HasEntries test.
void ParseChartCreator::AlmightySeek() {
    const int n = fSentence->fNumWords;
    for (int row = n - 1; row >= 0; --row) {
        for (int last = row; last < n; ++last) {
            const PCHART_CELL& cell = fSentence->Cell(row, last);
            if ((cell.flags & kCellSkipAlmighty) || !cell.HasEntries()) continue;
            for (std::uint16_t k = 0; k < cell.count; ++k) {
                if (IsAlmighty(EntryFinePOS(cell.entries[k]))) {
                    // One call deals with the whole cell and compacts its entries, so the scan
                    // over them stops here.
                    AlmightyVengeance(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(last));
                    break;
                }
            }
        }
    }
}

// A crossing cell marked almighty or segment blocks the idiom, and this is tested before the first
// change, so a blocked idiom leaves the chart as it was. Otherwise the cells inside lose their
// entries, and the cell itself keeps only its almighty ones. Cells that contain the span are not
// touched.
void ParseChartCreator::AlmightyVengeance(std::uint16_t row, std::uint16_t last) {
    std::uint16_t mask = kCellAlmighty | kCellSegment;
    if (VisitRelatedCells(row, last, false, true, false, false, &HasAnyFlag, &mask)) return;
    VisitRelatedCells(row, last, false, false, true, false, &ZapEntriesOnly, nullptr);
    PCHART_CELL& cell = fSentence->Cell(row, last);
    cell.flags |= kCellAlmightyKept;
    CompactEntries(cell, [&](const ParseChartEntry& entry) { return IsAlmighty(EntryFinePOS(entry)); });
}

void ParseChartCreator::DictEntrySeek() {
    if (fSentence->fNoWSANSwitch) gbUsingSWAN = false;
    const int n = fSentence->fNumWords;
    // Starts at row 1, since a single word has no shorter cell inside it to mark.
    for (int row = 1; row < n; ++row) {
        for (int last = row; last < n; ++last) {
            const PCHART_CELL& cell = fSentence->Cell(row, last);
            // A lone entry in a cell with the capital-sequence flag does not dominate the cells
            // inside; with a second entry the cell does.
            if (!cell.HasEntries() || (cell.count == 1 && (cell.flags & kCellCapitalSequence))) continue;
            DominatedMark(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(last));
        }
    }
}

void ParseChartCreator::DominatedMark(std::uint16_t row, std::uint16_t last) {
    VisitRelatedCells(row, last, false, false, true, false, &MarkDominated, nullptr);
}

// Only crossing cells count: a flagged cell that contains this one or lies inside it does not make
// the result true.
bool ParseChartCreator::IsCellOverlap(std::uint16_t row, std::uint16_t last, std::uint16_t mask) {
    return VisitRelatedCells(row, last, false, true, false, false, &HasAnyFlag, &mask) != 0;
}
