/*
 * Turns a finished translation tree into a flat list with one record per translated word.
 * CreateDictSourceList starts an empty list and WalkForSource fills it in preorder, calling
 * makeRecord for word nodes that have a sense and non-empty extents on both sides. The records
 * copy the extents, so the extraction must have run over the same tree first. The tree itself is
 * only read for its fields here.
 */
#include "engine/transfer/DictSourceList.h"

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/DictType.h"
#include "engine/parser/sentence.h"
#include "engine/transfer/JapaneseWordForms.h"

namespace {

// The paraphrase whose dictionary a word's record names. A word translated through the
// always-use entry of its chart cell got its Japanese from that entry's first paraphrase.
Paraphrase_EX paraphraseUsed(const PARSED_NODE* node, const Sentence* sentence) {
    const Paraphrase_EX& own = node->entry->paraphrase;
    if (!(node->flags & (kNodeAlwaysUseIdiom | kNodeAlwaysUseSense))) return own;
    if (!sentence || !sentence->fChart || node->lastWord >= sentence->fNumWords || node->spanMinusOne > node->lastWord)
        return own;
    // The guard above keeps the span inside the sentence: a spanMinusOne greater than lastWord
    // would begin before word 0.
    const PCHART_CELL& cell = sentence->Cell(node->spanMinusOne, node->lastWord);
    if (cell.alwaysUseFinePOS.IsNull()) return own;
    ForwardIterator<Paraphrase_EX> it = cell.alwaysUseFinePOS->GetParaphraseIterator();
    if (it.IsAtEnd()) return own;
    Paraphrase_EX first = *it;
    return first == own ? own : first;
}

// The node must have a sense, which WalkForSource checks before calling. A null sentence is
// allowed.
DICT_SOURCE makeRecord(PARSED_NODE* node, Sentence* sentence) {
    DICT_SOURCE record;
    const POSAndParaphrase& sense = *node->entry;
    switch (GetDictType(sense.finePOS.GetOwningEntry().GetDictionary())) {
    case kMissingWordDict: record.dictionaryId = kMissingWordDictionaryID; break;
    case kSpecialDict: record.dictionaryId = kDictSourceSpecialDictionaryID; break;
    default: record.dictionaryId = paraphraseUsed(node, sentence).GetOwningEntry().GetDictionary().GetID(); break;
    }
    if (sentence) {
        record.japaneseDictLength = FindJDictLen(node, sense.paraphrase, *sentence);
    } else {
        // FindJDictLen takes its sentence by reference, so an empty one stands in when the caller
        // has none.
        const Sentence plain;
        record.japaneseDictLength = FindJDictLen(node, sense.paraphrase, plain);
    }

    JPOSN jpos = JPOSStrToN(static_cast<POS_J_Target>(node->dictJpos));
    record.jposAndMarks = jpos >= 0 && jpos <= 0xFF ? static_cast<std::uint16_t>(jpos) : 0;
    // Marks are added only when they leave the low ten bits alone, so they cannot corrupt the
    // part-of-speech number: number 5 with marks 0x0400 gives 0x0405, with marks 0x0401 it stays
    // 5.
    if ((node->analysisMarks & 0x03FF) == 0) record.jposAndMarks |= node->analysisMarks;
    record.englishPos = static_cast<std::uint32_t>(POS_E_SourceToEPOSN(static_cast<POS_E_Source>(node->category)));

    record.targetStart = node->targetExtent.start;
    record.targetLength = static_cast<std::uint16_t>(node->targetExtent.end - node->targetExtent.start);
    record.sourceStart = node->sourceExtent.start;
    record.sourceLength = static_cast<std::uint16_t>(node->sourceExtent.end - node->sourceExtent.start);

    // The idiom flag wins when both flags are set. A learned node then adds 4, so a learned idiom
    // gives 5.
    if (node->flags & kNodeAlwaysUseIdiom)
        record.sourceKind = 1;
    else if (node->flags & kNodeAlwaysUseSense)
        record.sourceKind = 2;
    if (node->top && (node->top->view.flags & kViewLearned)) record.sourceKind += 4;
    return record;
}

}  // namespace

void WalkForSource(std::vector<DICT_SOURCE>* list, PARSED_NODE* node, Sentence* sentence) {
    for (PARSED_NODE* n = node; n; n = n->next) {
        // Words that produced no text, such as a dropped article, have equal start and end and get
        // no record. The check also keeps the unsigned length subtractions in makeRecord from
        // wrapping.
        if ((n->flags & kNodeWord) && !n->entry.IsNull() && n->targetExtent.start < n->targetExtent.end &&
            n->sourceExtent.start < n->sourceExtent.end)
            list->push_back(makeRecord(n, sentence));
        WalkForSource(list, n->child, sentence);
    }
}

std::vector<DICT_SOURCE> CreateDictSourceList(PARSED_NODE* root, Sentence* sentence) {
    std::vector<DICT_SOURCE> list;
    WalkForSource(&list, root, sentence);
    return list;
}
