// The exported entry points of the English-Japanese dictionary library. Each returns a status
// in the low 16 bits of an int: 1 is success, the codes are in LibraryLayout.h. Text arguments
// are NUL-terminated (ASCII for English, Shift-JIS for Japanese) and some are changed in place,
// so callers pass copies. Result lists are movable blocks (WinMemory.h) that the caller
// disposes of with DisposeHandle; a size of 0 comes with no block.
#pragma once

#include "framework/ejdict/WinMemory.h"

namespace ejdict {

struct add_dic_e;
struct add_dic_j;
struct sikibetu_data;

// `folder` is a prefix: file names are appended to it as they stand, so a folder is passed
// with its trailing "/". The user dictionaries are prefixes too (folder and a 1-5 character
// stem) or null.
int InitAPI(const char* folder, const char* userEnglish, const char* userJapanese);
int EndAPI();

// Headword lists: items of {u16 length n; n bytes of label and NUL}; `size` is the byte total.
// mode: 0 all, 1 labels beginning "***", 2 labels beginning "**" but not "***".
// selector: 1 basic, 2 user, 3 both.
int SerchMidasiE(char* key, unsigned char mode, unsigned long* size, Handle* list, unsigned char selector);
int SerchMidasiJ(char* key, unsigned long* size, Handle* list, unsigned char selector);

// Meaning records: items of {u32 length n; n bytes of one record or what the filter kept}.
// label: the chosen headword-list label or null. filter: 0 all, 3 parts of speech and
// translations, 4 phrases, 5 examples.
int SerchImiE(char* headword, const char* label, unsigned char filter, unsigned long* size, Handle* list,
              unsigned char selector);
int SerchImiJ(char* headword, const char* label, unsigned char filter, unsigned long* size, Handle* list,
              unsigned char selector);

// Inflected forms: items of {u16 length n (form length + 1); u8 form code 1-10; n bytes of form
// and NUL}. Codes: 1 singular, 2 plural, 3 positive, 4 comparative, 5 superlative, 6 base form,
// 7 third person singular present, 8 past, 9 past participle, 10 present participle.
int GetKatuyo(char* word, unsigned long* size, Handle* list);

// User dictionaries (UserDictionary.h): entries are added, replaced (with the identification
// of the entry to replace) and deleted by the identifications that searches hand out.
int AddUserDicE(add_dic_e* entry);
int AddUserDicJ(add_dic_j* entry);
int DelUserDicE(sikibetu_data* id);
int DelUserDicJ(sikibetu_data* kana, sikibetu_data* kanji);
// Every entry stored under the key of `headword` (only those whose headword equals `exact`
// when it is given), laid out flat in one block; `count` entries.
int SerchUserDicE(char* headword, char* exact, unsigned short* count, Handle* list);
int SerchUserDicJ(char* headword, char* exact, unsigned short* count, Handle* list);
// Every distinct headword (reading), each with its NUL, in letter-and-kana order.
int GetListUserDicE(unsigned short* count, Handle* list, unsigned long* size);
int GetListUserDicJ(unsigned short* count, Handle* list, unsigned long* size);
// Compaction: rewrites the files with only what the indexes reach.
int ArrangeUserDicE();
int ArrangeUserDicJ();

}  // namespace ejdict
