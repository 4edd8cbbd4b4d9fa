// The user English-to-Japanese dictionary module: opens a format-35 user dictionary (the file
// textengine reads), lists, reads, writes and deletes its entry groups as the dictionary
// editor's fixed-size entry records, and offers the forms a translation may rest on.
//
// Field mapping between a record and an entry group:
//   code 0 noun          e_genkei -> forms[0] (singular), e_fukusuukei -> forms[1] (plural)
//   code 1 verb          e_genkei, e_kakokei, e_kakobunshi, e_sannin, e_ingkei -> forms[0..4];
//                        e_jita -> transitivity (0 transitive, 1 intransitive, 2 either);
//                        j_yakugokakokei -> the Japanese reading (empty: the default one);
//                        j_joshi -> the postposition (none for an intransitive verb)
//   code 2 adjective,
//   code 6 phrase        e_genkei -> forms[0]; j_motoninaru -> the reading (empty: default)
//   code 3 adverb,
//   code 5 conjunctive   e_genkei -> forms[0]
//   code 4 preposition   e_genkei -> forms[0]; j_youhou -> use (the adverbial title: 1, else 0)
//   every code           j_yakugo -> the translation
// Candidates are the readings the engine's Japanese cooking table offers for the translation's
// ending, after the text that asks for the default one ("JidouSuitei"); a translation whose
// ending the class does not take gets the one text that says so ("FuseiGobi").
#pragma once

#include "engine/lookup/EJUserDict.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace udmodule {

struct Texts {
    QString jidouSuitei, fuseiGobi, usageAdverbial;
};

class UDModule {
public:
    explicit UDModule(Texts texts) : texts_(std::move(texts)) {}

    // Makes the file the current dictionary (made when missing); false when it cannot be.
    bool open(const std::string& path);
    bool isOpen() const { return dict_ != nullptr; }
    int count();
    // The code and record of the entry at an index; nothing past the end.
    std::optional<std::pair<int, QByteArray>> read(int index);
    // Adds (loc -1) or replaces the entry at loc; 1 done, else a negative refusal code.
    int write(int loc, int code, const QByteArray& record);
    int remove(int loc);

    // The current dictionary's file was removed, or another file took its name, since it was
    // opened: it is opened again (a removed one is closed), and an entry addressed by its
    // index in the file that has gone is refused with this code instead of being changed.
    static constexpr int kReplaced = -9;
    // N candidate titles in 256-byte slots. verb: the past form's; otherwise the base form's.
    std::pair<int, QByteArray> candidates(bool verb, const std::string& sjisTranslation) const;

    // The mapping, shared with the tests.
    std::optional<UDEntryGroupInfo_EX> groupOf(int code, const QByteArray& record) const;
    std::pair<int, QByteArray> recordOf(const UDEntryGroupInfo_EX& group) const;

private:
    // Answers whether the file at the path is another one than the file opened (and opens it).
    bool reopenWhenReplaced();

    Texts texts_;
    std::string path_;
    std::uint64_t device_ = 0, inode_ = 0;
    std::unique_ptr<EJUserDict> dict_;
};

}  // namespace udmodule
