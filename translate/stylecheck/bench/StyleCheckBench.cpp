// The style checker's time beside MeCab's own analysis of the same sentences: rounds of 10,000
// sentences, the two taking turns, and the median of each with their ratio. Times are the
// thread's processor time, so a busy machine slows neither side. The sentences are a few of
// our own, or the lines of a UTF-8 file given as the argument (a tab-separated line gives its
// last field: the Japanese of the corpus).
#include "translate/stylecheck/CQKCheckStyle.h"
#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/Unicode.h"

#include <mecab.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double seconds(auto&& run) {
    const double start = threadSeconds();
    run();
    return threadSeconds() - start;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::wstring> sentences = {
        L"病気になります。", L"研究を行う。", L"雨ですが、行きます。", L"りんご、みかん、バナナを買った。",
        L"これは（私が昨日書いた本の）例です。",
        L"患者は毎日一錠を服用し、医師は一週間後に血液検査を行いました。",
        L"この薬は食後に服用してください。",
    };
    if (argc > 1) {
        std::ifstream in(argv[1]);
        if (!in) {
            std::fprintf(stderr, "stylecheck_bench: cannot read %s\n", argv[1]);
            return 1;
        }
        sentences.clear();
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            const std::u32string u = platform::utf8ToUtf32(line.substr(line.rfind('\t') + 1));
            sentences.emplace_back(u.begin(), u.end());
        }
        if (sentences.empty()) {
            std::fprintf(stderr, "stylecheck_bench: no sentences in %s\n", argv[1]);
            return 1;
        }
    }
    std::vector<std::string> utf8;
    for (const auto& s : sentences) utf8.push_back(platform::utf32ToUtf8(std::u32string(s.begin(), s.end())));

    CQKCheckStyle checker;
    checker.iniMecab(kDefaultMecabDictionary);
    const std::string dicdir = std::string("--dicdir=") + kDefaultMecabDictionary;
    const char* args[] = {"mecab", dicdir.c_str()};
    mecab_t* mecab = mecab_new(2, const_cast<char**>(args));
    if (!mecab) {
        std::fprintf(stderr, "stylecheck_bench: no MeCab tagger over %s\n", kDefaultMecabDictionary);
        return 1;
    }

    const int n = 10000, rounds = 15;
    int findings = 0;
    std::size_t morphemes = 0;
    std::vector<double> mecabTimes, checkTimes;
    for (int r = 0; r < rounds; ++r) {
        mecabTimes.push_back(seconds([&] {
            for (int i = 0; i < n; ++i) {
                const std::string& text = utf8[std::size_t(i) % utf8.size()];
                for (const mecab_node_t* node = mecab_sparse_tonode2(mecab, text.data(), text.size()); node;
                     node = node->next)
                    morphemes += node->length;
            }
        }));
        checkTimes.push_back(seconds([&] {
            for (int i = 0; i < n; ++i) {
                QKCheckedList list;
                findings += checker.AnalyzeStart(0, sentences[std::size_t(i) % sentences.size()], list);
            }
        }));
    }
    mecab_destroy(mecab);
    const double own = median(mecabTimes), check = median(checkTimes);
    std::printf("%d sentences, median of %d rounds taking turns (thread CPU time):\n", n, rounds);
    std::printf("  MeCab's analysis alone   %8.3f s  %8.0f sentences/s\n", own, n / own);
    std::printf("  style checks             %8.3f s  %8.0f sentences/s  (%d findings)\n", check, n / check,
                findings / rounds);
    std::printf("  checks / MeCab           x%.2f\n", check / own);
    return morphemes > 0 ? 0 : 1;
}
