// Sentences checked per second on a Japanese text of 10,000 sentences.
#include "translate/stylecheck/CQKCheckStyle.h"
#include "translate/stylecheck/QKMecabEngine.h"

#include <chrono>
#include <cstdio>

int main() {
    const wchar_t* sentences[] = {L"病気になります。", L"研究を行う。", L"雨ですが、行きます。",
                                  L"りんご、みかん、バナナを買った。", L"これは（私が昨日書いた本の）例です。"};
    CQKCheckStyle checker;
    checker.iniMecab(kDefaultMecabDictionary);
    const int n = 10000;
    int findings = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        QKCheckedList list;
        findings += checker.AnalyzeStart(0, sentences[i % 5], list);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d sentences in %.3f s: %.0f sentences/s (%d findings)\n", n, seconds, n / seconds, findings);
}
