// The two Patricia-tree (crit-bit) indexes of a translation-memory file. Each node stands for
// one entry and tests one key bit; a link to a node whose bit index is not greater than the
// linking node's is a back link and designates that node's entry. The forward index reads the
// key from its first byte, the reverse index from its last byte backwards.
#include "engine/lookup/TBE_File.h"

#include "engine/lookup/TBE_FileInternal.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/tokens/dbcsval.h"

#include <bit>
#include <cstring>

namespace {

// Past its end a key reads as zero bytes, so keys of different lengths can be compared without a
// length check. For "CAT", byte 0 is C in the forward index and T in the reverse one.
unsigned char KeyByte(const std::string& key, unsigned long i, bool forward) {
    if (i >= key.size()) return 0;
    return static_cast<unsigned char>(forward ? key[i] : key[key.size() - 1 - i]);
}

// Bits are numbered in the direction of reading: bit 0 is the top bit of the first byte forward,
// but the lowest bit of the last byte in reverse. For "AB", bit 9 forward is bit 6 of B (0x42),
// which is 1; in reverse it is bit 1 of A (0x41), which is 0. CriticalBit counts zeros from the
// matching end, so the two must change together.
bool KeyBit(const std::string& key, unsigned long bit, bool forward) {
    unsigned char b = KeyByte(key, bit / 8, forward);
    return forward ? (b >> (7 - bit % 8)) & 1 : (b >> (bit % 8)) & 1;
}

// The lowest bit index at which two different keys differ, in the index's numbering.
unsigned long CriticalBit(const std::string& a, const std::string& b, bool forward) {
    unsigned long n = std::max(a.size(), b.size());
    for (unsigned long i = 0; i < n; ++i) {
        // "CAT" against "CAR" differs first, read forward, in byte 2: 0x54 ^ 0x52 = 0x06 has five
        // leading zeros, which gives bit 2 * 8 + 5 = 21. In reverse the same difference lies in
        // byte 0 and has one trailing zero, which gives bit 1.
        unsigned char x = KeyByte(a, i, forward) ^ KeyByte(b, i, forward);
        if (x)
            return i * 8 + static_cast<unsigned long>(forward ? std::countl_zero(x) : std::countr_zero(x));
    }
    // Reached only when the keys agree in every byte, zero padding included, so no bit separates
    // them. PatriciaInsertNode refuses equal keys before it asks.
    return n * 8;
}


}  // namespace

void StripExternalWhiteFromJapanese(std::string& text) {
    // Gives the width in bytes of the white space at i, or 0 for content: one byte for ASCII white
    // space, two for the pair 0x81 0x40, the full-width space of Shift-JIS. The range test keeps
    // isspace to values below 0x80.
    auto white = [&](std::size_t i) -> std::size_t {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80 && std::isspace(b)) return 1;
        if (b == 0x81 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x40) return 2;
        return 0;
    };
    std::size_t start = 0;
    while (start < text.size())
        if (std::size_t n = white(start)) start += n; else break;
    // The scan runs forward and remembers the end of the last content seen, so white space inside
    // the text stays and only what follows the last content is cut. For " A B " start is 1 and
    // contentEnd becomes 4, which leaves "A B". A text of nothing but white space ends with both
    // at its length and becomes empty.
    std::size_t contentEnd = start;
    for (std::size_t i = start; i < text.size();) {
        std::size_t n = white(i);
        if (n) {
            i += n;
        } else {
            ++i;
            contentEnd = i;
        }
    }
    text = text.substr(start, contentEnd - start);
}

// Brings the entry into the form in which it is stored and tells whether it can be stored at all.
// The entry is changed in place, and a refusal for its size or for want of Japanese text leaves
// those changes in it.
bool TBE_File::PrepareEntryForAdd(TBE_Entry& entry) {
    std::string english = entry.GetEnglish();
    TBE_Matcher::PrepareKeyForMatching(english, false);
    if (english.empty()) return false;
    entry.SetEnglish(english.c_str());
    std::string texts[3] = {entry.GetFormalJapanese(), entry.GetPoliteJapanese(), entry.GetInformalJapanese()};
    for (auto& t : texts) StripExternalWhiteFromJapanese(t);
    entry.SetFormalJapanese(texts[0].c_str());
    entry.SetPoliteJapanese(texts[1].c_str());
    entry.SetInformalJapanese(texts[2].c_str());
    // A record keeps its size in 16 bits; a longer entry has no form in the file.
    if (GetEntrySizeInFile(entry) > tma::kRecMaxSize) return false;
    return entry.HasAnyJapanese();
}

// ---------------------------------------------------------------------------------------------
// Searching

TBE_File::SearchResult TBE_File::Search(unsigned long root, const std::string& key, bool forward) {
    // Both fields stay 0 for an empty index. Otherwise the descent always ends at some entry,
    // whether or not the key is present, because only the tested bits are looked at; the caller
    // has to compare the whole key.
    SearchResult r;
    if (root == 0) return r;
    // Bit indexes rise strictly on the way down, so a sound path visits no node twice except the
    // target of the closing back link. That is where the one step beyond the number of slots comes
    // from.
    WalkBudget budget(*this, CachedNodeSlots() + 1);
    unsigned long cur = root, prev = 0;
    TBEFile_Node node, prevNode;
    for (bool first = true;; first = false) {
        budget.Step();
        ReadIndexNode(node, cur);
        // The root has no predecessor to compare with, hence the exception for the first round. A
        // link from a node to itself has equal bit indexes and so ends the search too.
        if (!first && node.bitIndex <= prevNode.bitIndex) break;
        unsigned long next;
        // A leaf tests no bit and has one link in use, on either side, so the search follows
        // whichever is not 0.
        if (node.bitIndex == tma::kLeafBit)
            next = node.leftOffset ? node.leftOffset : node.rightOffset;
        else
            next = KeyBit(key, node.bitIndex, forward) ? node.rightOffset : node.leftOffset;
        prev = cur;
        prevNode = node;
        cur = next;
    }
    // found holds the entry reached, while link is the node whose back link was followed. The two
    // differ whenever an entry is designated from lower down in the tree.
    r.found = cur;
    r.link = prev;
    return r;
}

std::string TBE_File::KeyOfRecord(unsigned long record) {
    TBE_Entry e;
    ReadEntry(record, &e);
    return UpcasedKey(e.GetEnglish());
}

bool TBE_File::GetExactMatchEntry(std::string& key, TBE_Entry& entry, bool forward) {
    ReadLock lock(*this);
    // On a mismatch entry is not left as it was: it holds the entry at which the search ended. The
    // prefix and suffix searches test that entry, and insertion takes its key to find the critical
    // bit.
    if (!SearchedEntry(key, forward, entry)) return false;
    return UpcasedKey(entry.GetEnglish()) == key;
}

bool TBE_File::SearchedEntry(std::string& key, bool forward, TBE_Entry& entry) {
    // The caller's key is normalised in place, and the insertion code goes on to use it in that
    // form. It happens before the test for emptiness because the normalised key is the one that
    // must not be empty.
    TBE_Matcher::PrepareKeyForMatching(key, true);
    unsigned long root = forward ? GetPatriciaHeadOffset() : GetPatriciaHeadOffsetRevIdx();
    if (key.empty() || root == 0) return false;
    TBEFile_Node node;
    ReadIndexNode(node, Search(root, key, forward).found);
    ReadEntry(node, &entry);
    return true;
}

bool TBE_File::GetPrefixMatchEntry(std::string& key, TBE_Entry& entry) {
    ReadLock lock(*this);
    if (GetPatriciaHeadOffset() == 0) return false;
    TBE_Matcher::PrepareKeyForMatching(key, true);
    if (key.empty()) return false;
    if (GetExactMatchEntry(key, entry, true)) return true;
    // Bits beyond the end of the key read as 0, so past the prefix the search keeps to the left
    // links and ends inside the group of entries that share the prefix, if there is one. One
    // comparison with the entry already read therefore settles the matter.
    return UpcasedKey(entry.GetEnglish()).starts_with(key);
}

bool TBE_File::GetSuffixMatchEntry(std::string& key, TBE_Entry& entry) {
    ReadLock lock(*this);
    if (GetPatriciaHeadOffset() == 0) return false;
    TBE_Matcher::PrepareKeyForMatching(key, true);
    if (key.empty()) return false;
    if (GetExactMatchEntry(key, entry, false)) return true;
    // The reverse index reads keys from their end, so a suffix plays the part there that a prefix
    // plays in the forward index, and the same single comparison is enough.
    return UpcasedKey(entry.GetEnglish()).ends_with(key);
}

// Searches by the entry's English text and not by its node number, so the text must be the stored
// one. In an index with a single entry the answer is the root itself; in an empty index it is 0.
unsigned long TBE_File::PatriciaGetLinkNode(const TBE_Entry& entry, bool forward) {
    unsigned long root = forward ? GetPatriciaHeadOffset() : GetPatriciaHeadOffsetRevIdx();
    return Search(root, UpcasedKey(entry.GetEnglish()), forward).link;
}

// ---------------------------------------------------------------------------------------------
// State of the index

bool TBE_File::Empty() {
    ReadLock lock(*this);
    return GetPatriciaHeadOffset() == 0;
}

bool TBE_File::MoreThanOneEntry() {
    ReadLock lock(*this);
    unsigned long root = GetPatriciaHeadOffset();
    // The root of a single entry links only to itself, which is no real child. A second entry
    // brings a second node, and one of the two then hangs below the other.
    return root != 0 && (PatriciaHasRealLeftChild(root) || PatriciaHasRealRightChild(root));
}

unsigned long TBE_File::CountEntries() {
    ReadLock lock(*this);
    return GetSavedEntryCount();
}

// Counts by walking the forward index, where CountEntries returns the number kept in the header.
unsigned long TBE_File::CountEntriesInFile() {
    unsigned long root = GetPatriciaHeadOffset();
    return root ? CountEntriesInPatriciaSubTree(root) : 0;
}

// Real children test a strictly higher bit than the node above them; an equal or lower bit index
// marks a back link. For a leaf to count as a child, kLeafBit has to compare greater than the bit
// its parent tests.
bool TBE_File::IsRealChild(unsigned long, const TBEFile_Node& of, unsigned long target) {
    if (target == 0) return false;
    TBEFile_Node t;
    ReadIndexNode(t, target);
    return t.bitIndex > of.bitIndex;
}

bool TBE_File::PatriciaHasRealLeftChild(unsigned long node) {
    TBEFile_Node n;
    ReadIndexNode(n, node);
    return IsRealChild(node, n, n.leftOffset);
}

bool TBE_File::PatriciaHasRealRightChild(unsigned long node) {
    TBEFile_Node n;
    ReadIndexNode(n, node);
    return IsRealChild(node, n, n.rightOffset);
}

bool TBE_File::PatriciaIsLeftChild(unsigned long node) {
    TBEFile_Node n;
    ReadIndexNode(n, node);
    if (n.parentOffset == 0) return false;
    TBEFile_Node p;
    ReadIndexNode(p, n.parentOffset);
    return p.leftOffset == node;
}

// Only unused links and links to the node itself pass here. A back link to some other node makes
// the answer false, although PatriciaHasRealLeftChild and PatriciaHasRealRightChild would not
// count it as a child.
bool TBE_File::PatriciaHasNoChildren(unsigned long node) {
    TBEFile_Node n;
    ReadIndexNode(n, node);
    return (n.leftOffset == 0 || n.leftOffset == node) && (n.rightOffset == 0 || n.rightOffset == node);
}

unsigned long TBE_File::CountEntriesInPatriciaSubTree(unsigned long node) {
    // Iterative, and no node may be counted twice: a damaged file could otherwise send the
    // count round a cycle or down a path as long as the node area.
    WalkBudget budget(*this, CachedNodeSlots() + 1);
    std::vector<unsigned long> pending{node};
    unsigned long count = 0;
    while (!pending.empty()) {
        unsigned long cur = pending.back();
        pending.pop_back();
        budget.Step();
        // Every node stands for exactly one entry, so counting nodes counts entries. Only real
        // children are followed, since a back link leads to a node that is counted where it hangs.
        ++count;
        TBEFile_Node n;
        ReadIndexNode(n, cur);
        if (IsRealChild(cur, n, n.leftOffset)) pending.push_back(n.leftOffset);
        if (IsRealChild(cur, n, n.rightOffset)) pending.push_back(n.rightOffset);
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Walking in key order

// The entry at the end of the subtree: down the real children on one side, then the link
// that leaves the last node on that side (the other one when that side has none).
bool TBE_File::PatriciaGetExtreme(unsigned long node, TBE_Entry* entry, bool leftmost) {
    // An empty index has root 0, which is how GetFirstAlphabeticEntry and GetLastAlphabeticEntry
    // come to return false for it.
    if (node == 0) return false;
    WalkBudget budget(*this, CachedNodeSlots() + 1);
    auto near = [&](const TBEFile_Node& x) { return leftmost ? x.leftOffset : x.rightOffset; };
    auto far = [&](const TBEFile_Node& x) { return leftmost ? x.rightOffset : x.leftOffset; };
    TBEFile_Node n;
    ReadIndexNode(n, node);
    while (IsRealChild(node, n, near(n))) {
        budget.Step();
        node = near(n);
        ReadIndexNode(n, node);
    }
    TBEFile_Node target;
    ReadIndexNode(target, near(n) ? near(n) : far(n));
    ReadEntry(target, entry);
    return true;
}

bool TBE_File::PatriciaGetLeftmost(unsigned long node, TBE_Entry* entry) { return PatriciaGetExtreme(node, entry, true); }

bool TBE_File::PatriciaGetRightmost(unsigned long node, TBE_Entry* entry) { return PatriciaGetExtreme(node, entry, false); }

// The nearest ancestor that the climb from node enters through its left (or right) link.
bool TBE_File::PatriciaFindEnclosingAncestor(unsigned long node, unsigned long* ancestor, bool left) {
    WalkBudget budget(*this, CachedNodeSlots() + 1);
    for (unsigned long from = node;;) {
        budget.Step();
        TBEFile_Node n;
        ReadIndexNode(n, from);
        // The climb has reached the root without entering any ancestor from the wanted side. For
        // NextOrPrev this means that the entry is the last, or the first, in key order.
        if (n.parentOffset == 0) return false;
        TBEFile_Node p;
        ReadIndexNode(p, n.parentOffset);
        if ((left ? p.leftOffset : p.rightOffset) == from) {
            *ancestor = n.parentOffset;
            return true;
        }
        from = n.parentOffset;
    }
}

bool TBE_File::PatriciaFindLeftEnclosingAncestor(unsigned long node, unsigned long* ancestor) {
    return PatriciaFindEnclosingAncestor(node, ancestor, true);
}

bool TBE_File::PatriciaFindRightEnclosingAncestor(unsigned long node, unsigned long* ancestor) {
    return PatriciaFindEnclosingAncestor(node, ancestor, false);
}

bool TBE_File::GetFirstAlphabeticEntry(TBE_Entry& entry) {
    ReadLock lock(*this);
    return PatriciaGetLeftmost(GetPatriciaHeadOffset(), &entry);
}

bool TBE_File::GetLastAlphabeticEntry(TBE_Entry& entry) {
    ReadLock lock(*this);
    return PatriciaGetRightmost(GetPatriciaHeadOffset(), &entry);
}

bool TBE_File::GetNextAlphabeticEntry(TBE_Entry& entry) { return NextOrPrev(entry, true); }

bool TBE_File::GetPrevAlphabeticEntry(TBE_Entry& entry) { return NextOrPrev(entry, false); }

// The next entry lies behind the link that follows, in key order, the back link designating
// this entry: in the same node's other side, or else at the nearest ancestor entered from the
// near side. The previous entry is the mirror image.
bool TBE_File::NextOrPrev(TBE_Entry& entry, bool next) {
    ReadLock lock(*this);
    // The entry must come from an earlier read: its ID is taken as its node in the forward index
    // and its English text leads the search to the link that designates it.
    if (GetPatriciaHeadOffset() == 0 || entry.GetEntryID() == kUnknown_TBE_EntryID) return false;
    auto n = static_cast<unsigned long>(entry.GetEntryID());
    unsigned long l = PatriciaGetLinkNode(entry, true);
    auto nearOf = [&](const TBEFile_Node& x) { return next ? x.leftOffset : x.rightOffset; };
    auto farOf = [&](const TBEFile_Node& x) { return next ? x.rightOffset : x.leftOffset; };
    // Tries the far link of node a. A real child there means the answer is the nearest entry of
    // that subtree, a back link designates the answer directly, and an unused link gives no
    // answer, so that the climb has to go on.
    auto answerAt = [&](unsigned long a, const TBEFile_Node& an, bool& answered) -> bool {
        unsigned long far = farOf(an);
        answered = true;
        if (IsRealChild(a, an, far))
            return PatriciaGetExtreme(far, &entry, next);
        if (far != 0) {
            TBEFile_Node t;
            ReadIndexNode(t, far);
            ReadEntry(t, &entry);
            return true;
        }
        answered = false;
        return false;
    };
    TBEFile_Node ln;
    ReadIndexNode(ln, l);
    bool answered = false;
    // The far side of this node comes next only if the entry was reached through its near link. If
    // it was reached through the far link, everything below this node is already behind it and the
    // climb starts at once.
    if (nearOf(ln) == n) {
        bool result = answerAt(l, ln, answered);
        if (answered) return result;
    }
    WalkBudget budget(*this, CachedNodeSlots() + 1);
    // Suppose node N tests bit 21, has the leaf A for "CAR" on its left and links to itself on its
    // right for "CAT". Going on from "CAR", A's far link is unused, the climb enters N from the
    // left, and N's right link gives "CAT". Going on from "CAT", N has no parent and the result is
    // false.
    for (unsigned long from = l;;) {
        budget.Step();
        unsigned long a;
        bool found = PatriciaFindEnclosingAncestor(from, &a, next);
        if (!found) return false;
        TBEFile_Node an;
        ReadIndexNode(an, a);
        bool result = answerAt(a, an, answered);
        if (answered) return result;
        from = a;
    }
}

// ---------------------------------------------------------------------------------------------
// Changes

bool TBE_File::Add(std::string english, TBE_Entry& entry) {
    WriteLock lock(*this);
    if (!PrepareEntryForAdd(entry)) return false;
    long forwardNode = 0;
    if (GetPatriciaHeadOffset() == 0) {
        DoAddFirstEntry(entry);
        forwardNode = static_cast<long>(GetPatriciaHeadOffset());
    } else {
        // The forward index goes first because DoAddEntryRevIdx looks the record up through it. In
        // the other order FindEntry would not find the key and would write a record of its own.
        forwardNode = DoAddEntry(english, entry);
        DoAddEntryRevIdx(english, entry);
    }
    if (forwardNode == 0) return false;
    TBEFile_Node node;
    ReadIndexNode(node, static_cast<unsigned long>(forwardNode));
    // Reading the entry back gives the caller the stored texts together with the node numbers of
    // both indexes, which Update, Remove and the walks in key order depend on.
    ReadEntry(node, &entry);
    return true;
}

void TBE_File::DoAddFirstEntry(TBE_Entry& entry) {
    Modification m(*this);
    entry.SetEntryID(0);
    entry.SetEntryIDRevIdx(0);
    // There is one record for both indexes. Each index then gets a node of its own that points to
    // it, and the record keeps both node numbers.
    unsigned long record = AddEntry(entry);
    DoAddNodeForFirstEntry(record);
    DoAddNodeForFirstEntryRevIdx(record);
    m.Done();
}

// The only entry of an index: a root that tests no bit and links to itself on the side of
// the key's bit 0.
void TBE_File::DoAddNodeForFirstEntryIn(unsigned long record, bool forward) {
    Modification m(*this);
    unsigned long node = NewNode(record);
    if (forward)
        SetNodeOffsetInEntry(record, node);
    else
        SetNodeOffsetInEntryRevIdx(record, node);
    // The two indexes can choose different sides for the same key. For "DOG", bit 0 forward is the
    // top bit of D (0x44), which is 0, so the root links to itself on the left; in reverse it is
    // the lowest bit of G (0x47), which is 1, so it does so on the right.
    bool right = KeyBit(KeyOfRecord(record), 0, forward);
    auto self = static_cast<uint32_t>(node);
    WriteNodeAt(TBEFile_Node{static_cast<uint32_t>(record), 0, right ? 0u : self, right ? self : 0u, tma::kLeafBit},
                node);
    if (forward)
        SetPatriciaHeadOffset(node);
    else
        SetPatriciaHeadOffsetRevIdx(node);
    m.Done();
}

void TBE_File::DoAddNodeForFirstEntry(unsigned long record) { DoAddNodeForFirstEntryIn(record, true); }

void TBE_File::DoAddNodeForFirstEntryRevIdx(unsigned long record) { DoAddNodeForFirstEntryIn(record, false); }

long TBE_File::DoAddEntry(std::string& key, TBE_Entry& entry) {
    TBE_Entry found;
    // A key already present is not added again: the entry takes over the node numbers of the
    // stored one and replaces its contents through Update. A refused update gives 0, which Add
    // reports as false.
    if (GetExactMatchEntry(key, found, true)) {
        entry.SetEntryID(found.GetEntryID());
        entry.SetEntryIDRevIdx(found.GetEntryIDRevIdx());
        if (!Update(entry)) return 0;
        return entry.GetEntryID();
    }
    Modification m(*this);
    entry.SetEntryID(0);
    entry.SetEntryIDRevIdx(0);
    unsigned long record = AddEntry(entry);
    unsigned long node = NewNode(record);
    SetNodeOffsetInEntry(record, node);
    // After the failed match, found holds the entry at which the search for this key ended. Its
    // first difference from the key is the bit at which the new node has to branch.
    PatriciaInsertNode(node, key, found, true);
    m.Done();
    return static_cast<long>(node);
}

void TBE_File::DoAddEntryRevIdx(std::string& key, TBE_Entry& entry) {
    TBE_Entry found;
    // Nothing is left to do when the key is already here, for instance after DoAddEntry has turned
    // the addition into an update of the stored entry.
    if (GetExactMatchEntry(key, found, false)) return;
    Modification m(*this);
    unsigned long record = FindEntry(key, entry);
    unsigned long node = NewNode(record);
    SetNodeOffsetInEntryRevIdx(record, node);
    PatriciaInsertNode(node, key, found, false);
    m.Done();
}

unsigned long TBE_File::FindEntry(std::string& key, TBE_Entry& entry) {
    TBE_Entry found;
    if (GetExactMatchEntry(key, found, true)) {
        TBEFile_Node node;
        ReadIndexNode(node, static_cast<unsigned long>(found.GetEntryID()));
        return node.entryOffset;
    }
    return AddEntry(entry);
}

void TBE_File::PatriciaInsertNode(unsigned long node, const std::string& key, const TBE_Entry& found,
                                  bool forward) {
    std::string other = UpcasedKey(found.GetEnglish());
    // Equal keys have no critical bit, and a node placed at the value CriticalBit returns for them
    // could not tell the two apart.
    if (other == key) ThrowBadFile("an index holds a key twice");
    PatriciaInsertAtBit(node, key, CriticalBit(key, other, forward), forward);
}

void TBE_File::PatriciaInsertAtBit(unsigned long n, const std::string& key, unsigned long b, bool forward) {
    Modification m(*this);
    unsigned long root = forward ? GetPatriciaHeadOffset() : GetPatriciaHeadOffsetRevIdx();
    TBEFile_Node rn;
    ReadIndexNode(rn, root);
    bool bitSet = KeyBit(key, b, forward);
    // The new node tests an earlier bit than the root and so becomes the root itself. Its link on
    // the key's side designates its own entry, the other one leads to the old root, and the
    // isLeftChild argument has no effect with parent 0.
    if (rn.bitIndex > b) {
        SetPatriciaLinks(n, 0, b, bitSet ? root : n, bitSet ? n : root, false, forward);
        m.Done();
        return;
    }
    WalkBudget budget(*this, CachedNodeSlots() + 1);
    unsigned long p = root, t = 0;
    TBEFile_Node pn = rn;
    for (;;) {
        budget.Step();
        unsigned long next;
        if (pn.bitIndex == tma::kLeafBit)
            next = pn.leftOffset ? pn.leftOffset : pn.rightOffset;
        else
            next = KeyBit(key, pn.bitIndex, forward) ? pn.rightOffset : pn.leftOffset;
        TBEFile_Node cn;
        ReadIndexNode(cn, next);
        // The walk stops at a back link or at a child that tests a bit beyond b, because the new
        // node has to go in between to keep bit indexes rising downwards. Leaves are exempt, so
        // the walk steps into them and they are split below.
        if (cn.bitIndex <= pn.bitIndex || (cn.bitIndex != tma::kLeafBit && cn.bitIndex > b)) {
            t = next;
            break;
        }
        p = next;
        pn = cn;
    }
    if (pn.leftOffset == 0 || pn.rightOffset == 0) {
        // P is a leaf: it becomes a branch at b whose own entry it designates itself, and the
        // new node hangs below it as a leaf.
        SetPatriciaLinks(p, pn.parentOffset, b, p, p, PatriciaIsLeftChild(p), forward);
        // This replaces one of the two self links that the call before has just set. Take root N
        // testing bit 5, with leaf A for "CAR" on its left and itself for "DOG" on its right.
        // Adding "CAT" gives b = 21 with the bit set: A becomes a branch at 21, keeps its left
        // link for "CAR" and gets the new leaf on its right.
        SetPatriciaLinks(n, p, tma::kLeafBit, n, 0, !bitSet, forward);
    } else {
        bool pSide = pn.bitIndex == tma::kLeafBit ? false : KeyBit(key, pn.bitIndex, forward);
        // The new node takes the place of the link from p to t and carries t on as its other link.
        // If t is a real child, SetPatriciaLinks gives it the new parent; the target of a back
        // link keeps the one it has.
        SetPatriciaLinks(n, p, b, bitSet ? t : n, bitSet ? n : t, !pSide, forward);
    }
    m.Done();
}

void TBE_File::SetPatriciaLinks(unsigned long node, unsigned long parent, unsigned long bit,
                                unsigned long left, unsigned long right, bool isLeftChild, bool forward) {
    Modification m(*this);
    TBEFile_Node n;
    ReadIndexNode(n, node);
    n.parentOffset = static_cast<uint32_t>(parent);
    n.leftOffset = static_cast<uint32_t>(left);
    n.rightOffset = static_cast<uint32_t>(right);
    n.bitIndex = static_cast<uint32_t>(bit);
    // The node must be in the file before IsRealChild is asked, because that reads the link's
    // target from there. When a leaf is turned into a branch with links to itself, its old
    // kLeafBit would otherwise look like a higher bit and the node would be made its own parent.
    WriteNodeAt(n, node);
    PatriciaAdjustLinkOfParent(node, parent, isLeftChild, forward);
    if (IsRealChild(node, n, n.leftOffset)) SetPatriciaParent(n.leftOffset, node);
    if (IsRealChild(node, n, n.rightOffset)) SetPatriciaParent(n.rightOffset, node);
    m.Done();
}

void TBE_File::PatriciaAdjustLinkOfParent(unsigned long node, unsigned long parent, bool isLeftChild,
                                          bool forward) {
    // Parent 0 stands for the header: the node becomes the root of the index chosen by forward,
    // and isLeftChild is ignored.
    if (parent == 0) {
        if (forward)
            SetPatriciaHeadOffset(node);
        else
            SetPatriciaHeadOffsetRevIdx(node);
        return;
    }
    TBEFile_Node p;
    ReadIndexNode(p, parent);
    DoWriteTBEOffset(parent + (isLeftChild ? tma::kNodeLeftAt : tma::kNodeRightAt), node);
}

void TBE_File::SetPatriciaParent(unsigned long node, unsigned long parent) {
    TBEFile_Node n;
    ReadIndexNode(n, node);
    DoWriteTBEOffset(node + tma::kNodeParentAt, parent);
}

// The node must really link to oldTarget: if the left link does not match, the right one is
// replaced without a test. A new target of 0 leaves the node with a single link and so makes it a
// leaf.
void TBE_File::PatriciaReplaceLink(unsigned long node, unsigned long oldTarget, unsigned long newTarget) {
    Modification m(*this);
    TBEFile_Node n;
    ReadIndexNode(n, node);
    if (n.leftOffset == oldTarget)
        n.leftOffset = static_cast<uint32_t>(newTarget);
    else
        n.rightOffset = static_cast<uint32_t>(newTarget);
    if (newTarget == 0) n.bitIndex = tma::kLeafBit;
    WriteNodeAt(n, node);
    m.Done();
}

bool TBE_File::Update(TBE_Entry& entry) {
    WriteLock lock(*this);
    if (entry.GetEntryID() == kUnknown_TBE_EntryID || entry.GetEntryIDRevIdx() == kUnknown_TBE_EntryID)
        return false;
    auto fwdId = static_cast<unsigned long>(entry.GetEntryID());
    auto revId = static_cast<unsigned long>(entry.GetEntryIDRevIdx());
    TBEFile_Node fwd, rev;
    ReadIndexNode(fwd, fwdId);
    ReadIndexNode(rev, revId);
    // Both nodes of an entry must point to the same record. The branch that moves a record keeps
    // this true by redirecting both of them.
    if (fwd.entryOffset != rev.entryOffset) ThrowBadFile("the two indexes disagree about an entry");
    TBE_Entry stored;
    ReadEntry(fwd, &stored);
    // This check comes before any change, so an entry that cannot be stored is turned down while
    // the stored one is still in place.
    if (!PrepareEntryForAdd(entry)) return false;
    // The place of a node depends on the key, so a different English text means taking the entry
    // out of both indexes and adding it anew. The entry then gets new node numbers.
    if (stored.GetEnglish() != entry.GetEnglish()) {
        Modification m(*this);
        Remove(stored);
        bool added = Add(entry.GetEnglish(), entry);
        m.Done();
        return added;
    }
    unsigned long record = fwd.entryOffset;
    unsigned short oldSize = ReadEntrySize(record);
    if (oldSize < GetEntrySizeInFile(entry)) {
        Modification m(*this);
        unsigned long moved = AddEntry(entry);
        FreeEntry(record);
        // The entry only moves to a larger record, so the count is lowered by one to balance the
        // one put in by AddEntry.
        SetSavedEntryCount(GetSavedEntryCount() - 1);
        DoWriteTBEOffset(fwdId + tma::kNodeEntryAt, moved);
        DoWriteTBEOffset(revId + tma::kNodeEntryAt, moved);
        m.Done();
    } else {
        // The new contents fit into the old record. Passing oldSize and not the smaller size of
        // the entry keeps the record at its present length.
        WriteEntry(entry, record, oldSize);
    }
    return true;
}

bool TBE_File::Remove(TBE_Entry& entry) {
    WriteLock lock(*this);
    if (entry.GetEntryID() == kUnknown_TBE_EntryID || GetPatriciaHeadOffset() == 0) return false;
    auto n = static_cast<unsigned long>(entry.GetEntryID());
    TBEFile_Node nn;
    ReadIndexNode(nn, n);
    unsigned long e = nn.entryOffset;
    // Only the ID given by the caller counts: the texts are replaced by the stored ones, because
    // the searches below must run with the key under which the entry was indexed.
    ReadEntry(e, &entry);
    if (static_cast<unsigned long>(entry.GetEntryID()) != n) ThrowBadFile("an entry and its node disagree");

    // Bring the entry into the node whose back link designates it, so that the node to take
    // out of each index has a link to itself.
    unsigned long l = PatriciaGetLinkNode(entry, true);
    if (l != n) {
        TradeEntries(n, l, true);
        // The trade has changed the node number in the record, so the copy in memory is read
        // again. Without this the wrong node would be unlinked and freed below.
        ReadEntry(e, &entry);
    }
    auto r = static_cast<unsigned long>(entry.GetEntryIDRevIdx());
    unsigned long d = PatriciaGetLinkNode(entry, false);
    if (d != r) {
        TradeEntries(r, d, false);
        ReadEntry(e, &entry);
    }
    Modification m(*this);
    auto x = static_cast<unsigned long>(entry.GetEntryID());
    auto xr = static_cast<unsigned long>(entry.GetEntryIDRevIdx());
    // Both nodes are unlinked before anything is freed, since the free lists reuse fields: the
    // next free node is kept where a node has its parent, and the next free record where a record
    // has its forward node.
    PatriciaRemoveSelfRefNode(x, true);
    PatriciaRemoveSelfRefNode(xr, false);
    FreeNode(x);
    FreeNode(xr);
    FreeEntry(e);
    SetSavedEntryCount(GetSavedEntryCount() - 1);
    m.Done();
    // With the IDs cleared, a second Remove or an Update with the same object returns false and
    // does not touch nodes that may by then belong to another entry.
    entry.SetEntryID(kUnknown_TBE_EntryID);
    entry.SetEntryIDRevIdx(kUnknown_TBE_EntryID);
    return true;
}

// Swaps the entries of two nodes while both nodes keep their places and bits in the tree. Back
// links designate an entry by its node, so the links that led to the two entries must be swapped
// as well, or searches would end at the wrong one.
void TBE_File::TradeEntries(unsigned long a, unsigned long b, bool forward) {
    if (a == b) return;
    TBEFile_Node an, bn;
    ReadIndexNode(an, a);
    ReadIndexNode(bn, b);
    unsigned long ra = an.entryOffset, rb = bn.entryOffset;
    TBE_Entry ea, eb;
    ReadEntry(ra, &ea);
    ReadEntry(rb, &eb);
    // Both link nodes are looked up before any link is changed, while the searches still see the
    // tree as it was.
    unsigned long la = PatriciaGetLinkNode(ea, forward);
    unsigned long lb = PatriciaGetLinkNode(eb, forward);
    unsigned long nodeField = forward ? tma::kRecNodeAt : tma::kRecNodeRevIdxAt;
    Modification m(*this);
    DoWriteTBEOffset(a + tma::kNodeEntryAt, rb);
    DoWriteTBEOffset(rb + nodeField, a);
    DoWriteTBEOffset(b + tma::kNodeEntryAt, ra);
    DoWriteTBEOffset(ra + nodeField, b);
    // When both links leave the same node they have to be exchanged in one step. With a on the
    // left and b on the right, two calls of PatriciaReplaceLink would first make both links b and
    // then turn the left one back into a, so nothing would have been exchanged.
    if (la == lb) {
        TBEFile_Node ln;
        ReadIndexNode(ln, la);
        bool leftWasA = ln.leftOffset == a;
        ln.leftOffset = static_cast<uint32_t>(leftWasA ? b : a);
        ln.rightOffset = static_cast<uint32_t>(leftWasA ? a : b);
        WriteNodeAt(ln, la);
    } else {
        PatriciaReplaceLink(la, a, b);
        PatriciaReplaceLink(lb, b, a);
    }
    m.Done();
}

// Expects a node that designates its own entry, which Remove arranges by trading entries first.
// The self link goes away with the entry, so only the other link, k, has to be kept.
void TBE_File::PatriciaRemoveSelfRefNode(unsigned long x, bool forward) {
    Modification m(*this);
    TBEFile_Node xn;
    ReadIndexNode(xn, x);
    unsigned long k = 0;
    if (xn.leftOffset != 0 && xn.leftOffset != x) k = xn.leftOffset;
    else if (xn.rightOffset != 0 && xn.rightOffset != x) k = xn.rightOffset;
    if (k != 0) {
        PatriciaPromoteChild(x, k, forward);
    } else if (xn.parentOffset != 0) {
        // Without a second link x is a leaf, and its parent loses one of its two sides. With no
        // parent either, x held the last entry and the index becomes empty.
        PatriciaRemoveChild(xn.parentOffset, x, forward);
    } else if (forward) {
        SetPatriciaHeadOffset(0);
    } else {
        SetPatriciaHeadOffsetRevIdx(0);
    }
    m.Done();
}

void TBE_File::PatriciaPromoteChild(unsigned long x, unsigned long k, bool forward) {
    Modification m(*this);
    TBEFile_Node xn;
    ReadIndexNode(xn, x);
    unsigned long p = xn.parentOffset;
    // A real child moves up into the place of x and gets its parent, or becomes the root when p is
    // 0. A back link has no subtree to move: p simply takes over the link, and the parent of its
    // target stays as it is.
    if (k != 0 && IsRealChild(x, xn, k)) {
        bool wasLeft = PatriciaIsLeftChild(x);
        SetPatriciaParent(k, p);
        PatriciaAdjustLinkOfParent(k, p, wasLeft, forward);
    } else {
        if (p == 0) ThrowBadFile("an index root links back to another node");
        PatriciaReplaceLink(p, x, k);
    }
    m.Done();
}

void TBE_File::PatriciaRemoveChild(unsigned long p, unsigned long x, bool forward) {
    Modification m(*this);
    TBEFile_Node pn;
    ReadIndexNode(pn, p);
    // What remains on the other side of p. With only one side left there is nothing for p to
    // decide, so it can no longer stay a branch at this place.
    unsigned long b = pn.leftOffset == x ? pn.rightOffset : pn.leftOffset;
    if (b == p) {
        // The remaining link is p's own entry, so p becomes a leaf where it stands. This undoes a
        // split: when the leaf for "CAT" is taken from branch A, which designates "CAR" itself, A
        // is a leaf for "CAR" again.
        SetPatriciaLinks(p, pn.parentOffset, tma::kLeafBit, p, 0, PatriciaIsLeftChild(p), forward);
    } else {
        TBE_Entry own;
        ReadEntry(pn, &own);
        // The entry of p is still needed, and l is the node whose link designates it. The other
        // side moves up into the place of p, and p is hung under l as a leaf, on the side where l
        // already linked to it.
        unsigned long l = PatriciaGetLinkNode(own, forward);
        PatriciaPromoteChild(p, b, forward);
        TBEFile_Node ln;
        // Read only after the promotion, which may have rewritten links of the same node.
        ReadIndexNode(ln, l);
        SetPatriciaLinks(p, l, tma::kLeafBit, p, 0, ln.leftOffset == p, forward);
    }
    m.Done();
}
