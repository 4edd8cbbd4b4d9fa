// The front of a chain for the tests: the text through the producer, tokenizer, measure-unit
// splitter, sentence-end finder and sentence retriever, sentence by sentence.
#pragma once

#include "engine/driver/Translation.h"

#include <set>
#include <string>
#include <vector>

class ChainFront {
public:
    explicit ChainFront(const std::string& sjis) : producer(&source, &creator) {
        source.SpecifySourceText(static_cast<std::int32_t>(sjis.size()), sjis.data());
        producer.SetTokenStringDatabase(&strings);
        tokenizer.SetUpstreamProducer(&producer);
        tokenizer.SetTokenCreator(&creator);
        tokenizer.SetTokenStringDatabase(&strings);
        splitter.SetUpstreamProducer(&tokenizer);
        splitter.SetTokenCreator(&creator);
        splitter.SetTokenStringDatabase(&strings);
        finder.SetUpstreamProducer(&splitter);
        finder.SetDictionaries({});
        finder.SetTokenCreator(&creator);
        finder.SetTokenStringDatabase(&strings);
        finder.SetChapterHeadingSet(&chapters);
        retriever.SetUpstreamProducer(&finder);
        retriever.SetTokenCreator(&creator);
        retriever.SetTokenStringDatabase(&strings);
        retriever.SetSentenceTokensDatabase(&sentences);
    }

    // The tokens of the next sentence up to its end token (or EOF).
    TokenList NextSentence() {
        TokenList tokens;
        for (;;) {
            Token t = retriever.Produce();
            tokens.push_back(t);
            if (TokenType(t) == kEndOfSentence || TokenType(t) == kEOF) return tokens;
        }
    }

    MemoryTranslationSource source;
    TokenCreator creator;
    TokenStringDatabase strings;
    SentenceTokensDatabase sentences;
    std::set<std::uint32_t> chapters;
    MyProducer producer;
    LexTokenizer tokenizer;
    MeasureUnitSplitter splitter;
    EnglishSentenceEndFinder finder;
    SentenceRetriever retriever;
};
