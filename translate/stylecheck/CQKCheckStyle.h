// The Japanese style checker: analyses a text into morphemes, gives each a part-of-speech
// code, reports findings of a fixed set of checks, and rewrites the text into a proposal.
// Texts, positions and lengths count 32-bit characters.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QKMecabEngine;

// One finding: a span (-1, -1 for the whole text), the check's number, its message and a
// replacement text.
struct QKCheckedArray {
    int start = -1;
    int length = -1;
    int number = 0;
    std::wstring message;
    std::wstring replacement;
};
using QKCheckedList = std::vector<QKCheckedArray>;

class CQKCheckStyle {
public:
    CQKCheckStyle();
    // The last checker to go releases the analyser they all share.
    ~CQKCheckStyle();
    CQKCheckStyle(const CQKCheckStyle&) = delete;
    CQKCheckStyle& operator=(const CQKCheckStyle&) = delete;

    // Makes the shared analyser from a dictionary folder; once there, later folders are ignored.
    void iniMecab(const std::string& folder);

    // The checks pass: the number of findings added.
    int AnalyzeStart(int unused, const std::wstring& text, QKCheckedList& findings);
    // The rewriting pass: the corrected text and the total of the rules' results.
    int AnalyzeStart(int unused, const std::wstring& text, QKCheckedList& findings, std::wstring& corrected);

    // The analysis of a text: codes, dictionary forms (twice), readings and surfaces in parallel.
    std::vector<int> feAnalyzeJapanese(const std::wstring& text, std::vector<std::wstring>& forms1,
                                       std::vector<std::wstring>& forms2, std::vector<std::wstring>& readings,
                                       std::vector<std::wstring>& surfaces);

    static std::vector<std::wstring> split_(const std::wstring& text, wchar_t separator);
    static bool IsIgnore11(const std::wstring& expression);
    static void SetLAError(int start, int length, int number, const std::wstring& message,
                           const std::wstring& replacement, QKCheckedList& findings);

    struct Analysis {
        std::vector<int> codes;
        std::vector<std::wstring> forms1, forms2, readings, surfaces;
        std::vector<int> positions;  // start of each morpheme: the sum of the surfaces before it
        int count() const { return static_cast<int>(codes.size()); }
    };
    using Check = int (CQKCheckStyle::*)(const std::wstring&, const Analysis&, QKCheckedList&);
    using Rule = int (CQKCheckStyle::*)(const std::wstring&, const Analysis&, QKCheckedList&, std::wstring&);

    int Check01(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    int Check02(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    int Check03(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    int Check04(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    int Check05(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    int Check06(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    int Check07(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    int Check11(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    int Check13(const std::wstring& text, const Analysis& a, QKCheckedList& findings);
    // Checks 8 to 10, 12 and 14 to 22 report nothing.
    int CheckNone(const std::wstring& text, const Analysis& a, QKCheckedList& findings);

    int Rule01(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);
    int Rule02(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);
    int Rule04(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);
    int Rule05(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);
    int Rule06(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);
    int Rule07(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);
    int Rule11(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);
    int Rule13(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);
    // Rules 3, 8 to 10, 12 and 14 to 22 copy the text unchanged.
    int RuleCopy(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out);

    Analysis Analyze(const std::wstring& text);
};
