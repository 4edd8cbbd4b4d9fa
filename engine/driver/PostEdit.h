// The word correspondences of the last translated sentence, as post-edit records.
//
// The translator files one dictionary source per translated word; a sentence that went
// through untranslated has none, so its records are empty.
#pragma once

#include "engine/driver/TranslationOptions.h"
#include "engine/driver/VadoreInterface.h"

#include <string>
#include <vector>

class CPostEdit {
public:
    explicit CPostEdit(const BasicTranslationOptions* options) : options_(options) {}

    // Forgets the words of the previous sentence.
    void Reset() { records_.clear(); }
    void AddRecord(const PostIF& record) { records_.push_back(record); }

    // Records of the last sentence, positions in Shift-JIS bytes of `source` and `translation`.
    void GetPostInfo(std::vector<PostIF>& records, std::string source, std::string translation) const;

private:
    const BasicTranslationOptions* options_;
    std::vector<PostIF> records_;
};

// The alternative translations of one alternate run.
class AltTransSentence {
public:
    virtual ~AltTransSentence() = default;
    std::unique_ptr<CPostEdit> postEdit;  // may be null
    std::string source;                   // Shift-JIS
    std::string translation;              // Shift-JIS
};

class AltTransInfo {
public:
    std::vector<std::unique_ptr<AltTransSentence>> sentences;
};
