// The Japanese style checker: analyses a text into morphemes, gives each a part-of-speech
// code, reports findings of a fixed set of checks, and rewrites the text into a proposal.
// Texts, positions and lengths count 32-bit characters.
#pragma once

#include <memory>
#include <string>
#include <string_view>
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
    static bool IsIgnore11(std::wstring_view expression);
    static void SetLAError(int start, int length, int number, std::wstring_view message,
                           std::wstring_view replacement, QKCheckedList& findings);

    // The one analysis every check of a pass reads. The surfaces lie one after another in one
    // wide buffer, so a morpheme's position (the sum of the surfaces before it) is where its
    // surface starts; the dictionary forms (both form lists are the same) lie in another.
    struct Analysis {
        std::vector<int> codes;
        std::vector<int> positions{0};   // start of each surface; the last entry ends the last one
        std::vector<int> formStarts{0};  // start of each dictionary form; the last entry likewise
        std::wstring surfaceText, formText;

        int count() const { return static_cast<int>(codes.size()); }
        std::wstring_view surface(int i) const { return slice(surfaceText, positions, i); }
        std::wstring_view form(int i) const { return slice(formText, formStarts, i); }
        int surfaceLength(int i) const { return positions[i + 1] - positions[i]; }
        // Empties the analysis and keeps its buffers for the next text.
        void clear();

    private:
        static std::wstring_view slice(const std::wstring& chars, const std::vector<int>& starts, int i) {
            return std::wstring_view(chars).substr(starts[i], starts[i + 1] - starts[i]);
        }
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

    // Analyses a text into `into`, which is emptied first.
    void Analyze(const std::wstring& text, Analysis& into);
};
