/*
 * Splits UTF-8 text into morphemes through MeCab's C interface. parse builds the tagger when there
 * is none yet and hands each node to a visitor; parseToNodeWithString runs it with a visitor that
 * copies the nodes into QKMecabNode objects, whose setFeature prepares the fields that the getters
 * look up by position.
 */
#include "translate/stylecheck/QKMecabEngine.h"

#include <mecab.h>

#include <cstdio>

void QKMecabNode::setFeature(std::optional<std::string> feature) {
    feature_ = std::move(feature);
    if (!feature_) {
        features_.reset();
        return;
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Empty fields stay, since the getters go by position: "a,,b" gives three fields, and an empty
    // record gives one empty field.
    for (;;) {
        std::size_t comma = feature_->find(',', start);
        fields.push_back(feature_->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    features_ = std::move(fields);
}

std::optional<std::string> QKMecabNode::field(std::size_t i) const {
    if (!features_ || features_->size() <= i) return std::nullopt;
    return (*features_)[i];
}

QKMecabEngine::QKMecabEngine(std::string dictPath) : dictPath_(std::move(dictPath)) {}

QKMecabEngine::~QKMecabEngine() {
    if (mecab_) mecab_destroy(mecab_);
}

bool QKMecabEngine::parse(const std::string& text, MorphemeVisitor visit, void* context) {
    if (!mecab_) {
        // The folder is one argument of its own, so a path with blanks stays whole.
        std::string dicdir = "--dicdir=" + dictPath_;
        const char* argv[] = {"mecab", dicdir.c_str()};
        mecab_ = mecab_new(2, const_cast<char**>(argv));
        if (!mecab_) {
            // No tagger exists to ask, so null fetches MeCab's global error.
            std::fprintf(stderr, "ME error in mecab_new2: %s\n", mecab_strerror(nullptr));
            return false;
        }
    }
    // The nodes belong to the tagger and its next parse overwrites them, so a visitor must copy
    // what it keeps.
    const mecab_node_t* node = mecab_sparse_tonode2(mecab_, text.data(), text.size());
    if (!node) {
        std::fprintf(stderr, "ME error\n");
        return false;
    }
    // The first node opens the sentence and the last one closes it; neither is a morpheme.
    for (node = node->next; node && node->next; node = node->next)
        visit(context, std::string_view(node->surface, node->length), node->feature);
    return true;
}

std::optional<std::vector<QKMecabNode>> QKMecabEngine::parseToNodeWithString(const std::string& text) {
    std::vector<QKMecabNode> nodes;
    // Captures nothing, so it converts to the plain function pointer; the vector travels through
    // context.
    auto add = [](void* context, std::string_view surface, const char* feature) {
        QKMecabNode n;
        n.setSurface(std::string(surface));
        n.setFeature(feature ? std::optional<std::string>(feature) : std::nullopt);
        static_cast<std::vector<QKMecabNode>*>(context)->push_back(std::move(n));
    };
    if (!parse(text, add, &nodes)) return std::nullopt;
    return nodes;
}
