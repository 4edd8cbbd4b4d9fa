// Checks of headwords and texts, index keys made from headwords, and the record tags. A key
// made for adding an entry is the same key a search makes later, so both go through here.
#pragma once

#include <cstddef>
#include <string>

namespace ejdict {

// One example pair (English and Japanese texts); set phrases and sentence examples share it.
struct yourei {
    char* english;
    char* japanese;
};
using kurei = yourei;
using bunrei = yourei;

// Texts are NUL-terminated; each check answers 1 (accepted) or 0.
int ChkMidasiStrE(const char* s);
int Chk1ByteStr(const char* s);
int ChkMixStr(const char* s);
int ChkMidasiStrJ(const char* s);
int ChkMidasiStrK(const char* s);
int ChkYurei(unsigned count, yourei* const* pairs);
int ChkKurei(unsigned count, kurei* const* pairs);
int ChkBunrei(unsigned count, bunrei* const* pairs);

// 1 when the key suits the index kind; 18 when it does not, 20 for null or an unknown kind.
int CheckInput(const char* key, int kind);

// The index key of a headword for kind 1 (English), 2 (kana) or 3 (kanji). Answers 1, 18 for a
// headword that cannot make such a key, 20 for null arguments or another kind.
int ChangeMidasi(const char* headword, int kind, std::string& key);
int ChangeMidasiStrE(const char* headword, std::string& key);
int ChangeMidasiStrJ(const char* headword, bool kanjiMode, std::string& key);

// 1 when the two bytes form a record tag (its code, first byte * 256 + second, goes to `code`
// when given); otherwise 0 and `code` is left alone.
int IsTag(unsigned first, unsigned second, unsigned* code);

// Keys, like the texts they come from, hold at most this many bytes.
constexpr std::size_t kMaxKeyLength = 65534;

}  // namespace ejdict
