// Morphological analysis of Japanese text on MeCab: one tagger per engine, made from a
// dictionary folder on the first parse, and morphemes with their positional feature fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct mecab_t;

// Debian's IPADIC in UTF-8: the folder the style checker is built and tested against.
inline constexpr const char* kDefaultMecabDictionary = "/var/lib/mecab/dic/ipadic-utf8";

class QKMecabNode {
public:
    const std::string& surface() const { return surface_; }
    void setSurface(std::string surface) { surface_ = std::move(surface); }

    const std::optional<std::string>& feature() const { return feature_; }
    // Setting the feature record also splits it into its fields; clearing it clears them.
    void setFeature(std::optional<std::string> feature);
    const std::optional<std::vector<std::string>>& features() const { return features_; }
    void setFeatures(std::optional<std::vector<std::string>> features) { features_ = std::move(features); }

    // The first nine fields of the feature record; nothing where the record is shorter.
    std::optional<std::string> partOfSpeech() const { return field(0); }
    std::optional<std::string> partOfSpeechSubtype1() const { return field(1); }
    std::optional<std::string> partOfSpeechSubtype2() const { return field(2); }
    std::optional<std::string> partOfSpeechSubtype3() const { return field(3); }
    std::optional<std::string> inflection() const { return field(4); }
    std::optional<std::string> useOfType() const { return field(5); }
    std::optional<std::string> originalForm() const { return field(6); }
    std::optional<std::string> reading() const { return field(7); }
    std::optional<std::string> pronunciation() const { return field(8); }

private:
    std::optional<std::string> field(std::size_t i) const;

    std::string surface_;
    std::optional<std::string> feature_;
    std::optional<std::vector<std::string>> features_;
};

class QKMecabEngine {
public:
    explicit QKMecabEngine(std::string dictPath);
    ~QKMecabEngine();
    QKMecabEngine(const QKMecabEngine&) = delete;
    QKMecabEngine& operator=(const QKMecabEngine&) = delete;

    // The morphemes of a UTF-8 text in order, or nothing when the tagger cannot be made or the
    // analysis fails (a line is logged). A failed tagger is tried again on the next call.
    std::optional<std::vector<QKMecabNode>> parseToNodeWithString(const std::string& text);
    // The same analysis handed over morpheme by morpheme without copies: `visit` sees each
    // surface and feature record (null where MeCab gives none), valid during the call only.
    // False as parseToNodeWithString answers nothing.
    using MorphemeVisitor = void (*)(void* context, std::string_view surface, const char* feature);
    bool parse(const std::string& text, MorphemeVisitor visit, void* context);

    const std::string& dictPath() const { return dictPath_; }

private:
    std::string dictPath_;
    mecab_t* mecab_ = nullptr;
};
