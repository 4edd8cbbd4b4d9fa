// The records of the user dictionaries, their creation when missing, and the interface records
// that callers fill and the searches hand back.
#include "framework/ejdict/UserDictionary.h"

#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryWriter.h"

#include "platform/MacJapanese.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace ejdict {

namespace {

// Builds and reads the records of the user dictionaries and creates empty dictionary files. An add
// operation asks GetImiDataSizeE or GetImiDataSizeJ for the exact byte count first and then lets
// SetImiDataE or SetImiDataJ build the record, so each pair must change together. GetMidasiWord
// and GetMidasiWordK go the other way and take the headword back out of a stored record. The Init
// and Free functions manage the interface records, whose texts come from malloc while the size and
// index work records use new[].
bool writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

const std::string kHeader(kUserHeaderSize, '\0');

// High byte first, so 0xF5D1 becomes F5 D1. The braces make a two-character string, which keeps a
// zero byte as well.
std::string tagBytes(unsigned code) { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}; }

// Part-of-speech labels of English kind-1 entries by code 1-9.
const char* const kLabelsUtf8[10] = {nullptr, "[名]", "[代]", "[形]", "[副]", "[動]", "[動][他]", "[動][自]", "[前]", "[接]"};

// Records hold Mac Japanese bytes while the literals here are UTF-8. The size functions count
// converted lengths: a label such as [名] is 4 bytes and [動][他] is 8.
std::string sjis(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// Serves the kurei and bunrei arrays too. Array, pairs and texts must each come from malloc; null
// pairs are skipped. Pointer and count are references and end up null and zero, so a second call
// does nothing.
void freePairs(yourei**& pairs, std::uint16_t& count) {
    if (pairs) {
        for (std::uint16_t i = 0; i < count; ++i) {
            if (!pairs[i]) continue;
            std::free(pairs[i]->english);
            std::free(pairs[i]->japanese);
            std::free(pairs[i]);
        }
        std::free(pairs);
    }
    pairs = nullptr;
    count = 0;
}

std::size_t len(const char* s) { return s ? std::strlen(s) : 0; }

// The headword text of a record: after F5 D1 and the tags that follow it, up to LF or a tag.
bool headwordLine(const unsigned char* r, std::size_t n, std::size_t& from, std::size_t& to) {
    // For F5 D1 61 62 0A the tag moves i to 2, the scan stops there, and the result is from 2, to
    // 4. Bytes before the record tag are stepped over one at a time.
    std::size_t i = 0;
    bool seen = false;
    while (i + 1 < n) {
        if (IsTag(r[i], r[i + 1], nullptr)) {
            if (r[i] == kTag5 && r[i + 1] == 0xD1) seen = true;
            i += 2;
            continue;
        }
        if (seen) break;
        ++i;
    }
    // Fails without a record tag or when nothing follows the tags. An empty line still succeeds
    // with from equal to to, so callers test for that themselves.
    if (!seen || i >= n) return false;
    from = i;
    while (i < n && r[i] != '\n' && !(i + 1 < n && IsTag(r[i], r[i + 1], nullptr))) ++i;
    to = i;
    return true;
}

// The first 1B at an even offset of the text, or npos.
std::size_t separatorAt(const unsigned char* t, std::size_t n) {
    // The reading counts as two-byte characters, so the separator is looked for only where a
    // character would begin: after a reading of two characters it is found at offset 4.
    for (std::size_t k = 0; k < n; k += 2)
        if (t[k] == kReadingSeparator) return k;
    return std::string::npos;
}

}  // namespace

// Clears without freeing. Call it on a new record before FreeAddDicE can see it, and not on a
// filled one, whose texts would be lost.
void InitAddDicE(add_dic_e* r) {
    if (r) *r = add_dic_e{};
}
void InitAddDicJ(add_dic_j* r) {
    if (r) *r = add_dic_j{};
}

// The record owns its identification as well as its texts, but the struct itself stays with the
// caller. The final reset makes a repeated call harmless.
void FreeAddDicE(add_dic_e* r) {
    if (!r) return;
    std::free(r->midasi);
    std::free(r->imi);
    std::free(r->phrase);
    freePairs(r->yourei, r->yourei_cnt);
    std::free(r->sikibetu);
    InitAddDicE(r);
}

void FreeAddDicJ(add_dic_j* r) {
    if (!r) return;
    std::free(r->midasi);
    std::free(r->kanji);
    std::free(r->imi);
    freePairs(r->kurei, r->kurei_cnt);
    freePairs(r->bunrei, r->bunrei_cnt);
    std::free(r->sikibetu_kna);
    std::free(r->sikibetu_kji);
    InitAddDicJ(r);
}

void InitAddDicSizeE(add_dic_size_e* r) {
    if (r) *r = add_dic_size_e{};
}
void InitAddDicSizeJ(add_dic_size_j* r) {
    if (r) *r = add_dic_size_j{};
}
// Only the arrays go; the lengths and the count keep their values.
void FreeAddDicSizeE(add_dic_size_e* r) {
    if (!r) return;
    delete[] r->english;
    delete[] r->japanese;
    r->english = r->japanese = nullptr;
}
void FreeAddDicSizeJ(add_dic_size_j* r) {
    if (!r) return;
    for (auto** p : {&r->kurei_english, &r->kurei_japanese, &r->bunrei_english, &r->bunrei_japanese}) {
        delete[] *p;
        *p = nullptr;
    }
}

void InitIdxInfo(index_info* r) {
    if (r) *r = index_info{};
}
// The key must have been allocated with new[], as the add operations do. The other fields stay as
// they are.
void FreeIdxInfo(index_info* r) {
    if (!r) return;
    delete[] r->key;
    r->key = nullptr;
}

int GetMidasiWord(const unsigned char* record, std::size_t recordLength, std::string& word, std::size_t* length) {
    word.clear();
    if (!record || !length || recordLength < 1) return kNotSetUp;
    std::size_t from, to;
    if (!headwordLine(record, recordLength, from, to)) return kNotSetUp;
    std::size_t sep = separatorAt(record + from, to - from);
    // A Japanese record has reading, separator and notation on one line; cutting here leaves the
    // reading alone.
    if (sep != std::string::npos) to = from + sep;
    if (to == from) return kNotSetUp;
    word.assign(reinterpret_cast<const char*>(record + from), to - from);
    *length = word.size() + 1;
    return kOk;
}

int GetMidasiWordK(const unsigned char* record, std::size_t recordLength, std::string& key) {
    key.clear();
    if (!record || recordLength < 1) return kNotSetUp;
    std::size_t from, to;
    if (!headwordLine(record, recordLength, from, to)) return kNotSetUp;
    std::size_t sep = separatorAt(record + from, to - from);
    // A record without a notation is a valid result: kOk with an empty key, unlike a record
    // without a headword.
    if (sep == std::string::npos) return kOk;
    std::string notation(reinterpret_cast<const char*>(record + from + sep + 1), to - from - sep - 1);
    return ChangeMidasi(notation.c_str(), kKindKJI, key);
}

int MkUserDicE(const char* prefix, int) {
    if (!prefix) return 0;
    std::string p = prefix;
    try {
        IndexFiles f = writeIndex(kKindEJ, {}, true, 0, true);
        // Each file is truncated and written in turn, and the first failure ends the chain with 0.
        // The record and block files start as a bare header.
        return writeWhole(p + files::kUserEjDic, kHeader) && writeWhole(p + files::kUserEjIx3, kHeader) &&
               writeWhole(p + files::kUserEjIdx, f.idx);
    } catch (const std::exception&) {
        return 0;
    }
}

int MakeUserDicE(const char* prefix) { return MkUserDicE(prefix, 0); }

// Takes the full path of the index, not the user prefix. The middle argument is ignored.
int MkUserDicJ(const char* path, int, int parts) {
    if (!path || parts < 0 || parts > kMaxKanjiParts) return 0;
    try {
        return writeWhole(path, writeIndex(kKindKJI, {}, true, static_cast<unsigned>(parts)).idx);
    } catch (const std::exception&) {
        return 0;
    }
}

int MakeUserDicJ(const char* prefix) {
    if (!prefix) return 0;
    std::string p = prefix;
    try {
        IndexFiles kana = writeIndex(kKindKNA, {}, true, 0, true);
        return writeWhole(p + files::kUserJeDic, kHeader) && writeWhole(p + files::kUserKnaIx3, kHeader) &&
               writeWhole(p + files::kUserKjiIx3, kHeader) && writeWhole(p + files::kUserKnaIdx, kana.idx) &&
               MkUserDicJ((p + files::kUserKjiIdx).c_str(), 7, 0);
    } catch (const std::exception&) {
        return 0;
    }
}

// Must give exactly the length of the string SetImiDataE builds, without a NUL. The size is stored
// even when it exceeds the limit.
int GetImiDataSizeE(const add_dic_e* e, std::size_t* size) {
    if (!e || !size) return kNotSetUp;
    std::size_t h = len(e->midasi), t = len(e->imi), total;
    if (e->type == 1) {
        if (e->hinsi < 1 || e->hinsi > 9) return kBadArgument;
        // 18 is 7 for the headword line (three tags and LF), 8 for the part-of-speech line with a
        // 4-byte label, and 3 for the translation line. Codes 6 and 7 have 8-byte labels, hence
        // 22.
        total = h + t + (e->hinsi == 6 || e->hinsi == 7 ? 22 : 18);
    } else {
        // 17 is 7 for the headword line, 7 for the phrase line and 3 for the translation line.
        total = h + len(e->phrase) + t + 17;
    }
    // Two tags, a space and LF make the 6 bytes around each example.
    for (std::uint16_t i = 0; i < e->yourei_cnt; ++i) total += len(e->yourei[i]->english) + len(e->yourei[i]->japanese) + 6;
    *size = total;
    return total > kMaxUserRecord ? static_cast<int>(kRecordTooLarge) : static_cast<int>(kOk);
}

// Headword, translation and the phrase of a type 2 entry must not be null, and hinsi must be 1 to
// 9 for type 1, since it indexes the label table. addE checks the entry before coming here.
std::string SetImiDataE(const add_dic_e* e) {
    std::string r = tagBytes(kTagRecord) + tagBytes(kTagSenseLetter) + e->midasi + tagBytes(kTagItemEnd) + "\n";
    if (e->type == 1) {
        r += tagBytes(kTagPartOfSpeech) + "-" + sjis(kLabelsUtf8[e->hinsi]) + "\n";
        r += tagBytes(kTagTranslation) + e->imi + "\n";
    } else {
        r += tagBytes(kTagPhrase) + tagBytes(kTagSenseLetter) + e->phrase + tagBytes(kTagItemEnd) + "\n";
        r += tagBytes(kTagPhraseTranslation) + e->imi + "\n";
    }
    for (std::uint16_t i = 0; i < e->yourei_cnt; ++i)
        r += tagBytes(e->type == 1 ? kTagExample : kTagPhraseExample) + e->yourei[i]->english +
             tagBytes(kTagExampleSecond) + " " + e->yourei[i]->japanese + "\n";
    return r;
}

int GetImiDataSizeJ(const add_dic_j* e, std::size_t* size) {
    if (!e || !size) return kNotSetUp;
    std::size_t total = len(e->midasi) + len(e->imi) + 6;
    if (e->kanji) total += len(e->kanji) + 1;
    // The first kurei opens with a two-byte mark, later ones with a one-byte slash, hence 8 and
    // then 7.
    for (std::uint16_t i = 0; i < e->kurei_cnt; ++i)
        total += len(e->kurei[i]->english) + len(e->kurei[i]->japanese) + (i == 0 ? 8 : 7);
    // The first bunrei carries a 6-byte label and a separator where later ones have a slash, hence
    // 13 and then 7.
    for (std::uint16_t i = 0; i < e->bunrei_cnt; ++i)
        total += len(e->bunrei[i]->english) + len(e->bunrei[i]->japanese) + (i == 0 ? 13 : 7);
    *size = total;
    return total > kMaxUserRecord ? static_cast<int>(kRecordTooLarge) : static_cast<int>(kOk);
}

std::string SetImiDataJ(const add_dic_j* e) {
    std::string r = tagBytes(kTagRecord) + e->midasi;
    // GetMidasiWord and GetMidasiWordK split the line at this separator. Without a notation it is
    // left out, not written with nothing after it.
    if (e->kanji) r += static_cast<char>(kReadingSeparator) + std::string(e->kanji);
    r += "\n" + tagBytes(kTagTranslation) + e->imi + "\n";
    // The Japanese text comes first here, the reverse of the English records.
    for (std::uint16_t i = 0; i < e->kurei_cnt; ++i)
        r += tagBytes(kTagExample) + (i == 0 ? std::string("\x81\xF7") : std::string("/")) + e->kurei[i]->japanese +
             tagBytes(kTagExampleSecond) + " " + e->kurei[i]->english + "\n";
    for (std::uint16_t i = 0; i < e->bunrei_cnt; ++i)
        r += tagBytes(kTagPhrase) + (i == 0 ? sjis("[文例]") + static_cast<char>(kReadingSeparator) : std::string("/")) +
             e->bunrei[i]->japanese + tagBytes(kTagExampleSecond) + " " + e->bunrei[i]->english + "\n";
    return r;
}

}  // namespace ejdict
