// Small source-rule tables written by a test, for the passes to read instead of the grammar's.
#pragma once

#include "engine/transfer/PureRuleTables.h"
#include "engine/transfer/tests/TestTrees.h"

#include <cstring>
#include <string>
#include <vector>

namespace transfer_test {

// A virtual category as a test writes it, by name; Add turns the name into a code. The primed mark
// selects the condition value stored in the table.
struct TestVCat {
    TestVCat(std::string c, std::uint8_t a = 0, bool p = false) : category(std::move(c)), arity(a), primed(p) {}
    std::string category;
    std::uint8_t arity;
    bool primed;
};

// One term of a rule. Its virtual categories are those that come before it, which is why the ones
// after the last daughter hang on the terminator.
struct TestTerm {
    TestTerm(std::string c, std::uint8_t k = kTermDaughter, std::vector<TestVCat> v = {})
        : category(std::move(c)), kind(k), vcats(std::move(v)) {}
    std::string category;  // "" for the terminator
    std::uint8_t kind;
    std::vector<TestVCat> vcats;
};

// Builds the four flat tables. A rule points to its terms and codes, and a term to its virtual
// categories, by first index and count, so the entries of one owner must be added in one unbroken
// run.
class TestPureRuleTables {
public:
    // An empty rule takes number 0, so the first rule added gets number 1.
    TestPureRuleTables() { fRules.push_back(PureRule{}); }

    // Adds a rule; the terminator term is added after the given terms. Codes are written as
    // "21" or "VCAT:21". Returns the rule's number.
    std::uint16_t Add(const std::string& mother, std::vector<TestTerm> terms, const std::vector<std::string>& codes = {},
                      std::uint16_t grammarLine = 0) {
        // The pending categories go to this rule's terminator and are then cleared, so they do not
        // leak into the next rule.
        terms.push_back(TestTerm{"", kTermEnd, fEndVCats});
        fEndVCats.clear();
        PureRule rule{};
        rule.grammarLine = grammarLine;
        rule.mother = static_cast<std::uint16_t>(test_trees::CategoryOf(mother));
        // The terminator is counted too: a rule with two daughters has a termCount of 3.
        rule.termCount = static_cast<std::uint16_t>(terms.size());
        rule.firstTerm = static_cast<std::uint32_t>(fTerms.size());
        for (const TestTerm& t : terms) {
            PureTerm term{};
            term.category = t.category.empty() ? 0 : static_cast<std::uint16_t>(test_trees::CategoryOf(t.category));
            term.kind = t.kind;
            term.vcatCount = static_cast<std::uint8_t>(t.vcats.size());
            // Taken before the categories are appended, so it is the index of the first of them.
            term.firstVcat = static_cast<std::uint16_t>(fVCats.size());
            for (const TestVCat& v : t.vcats)
                fVCats.push_back(PureVCat{static_cast<std::uint16_t>(test_trees::CategoryOf(v.category)), 0,
                                          static_cast<std::uint8_t>(v.primed ? kVCatPrimed : 21), v.arity});
            fTerms.push_back(term);
        }
        rule.codeCount = static_cast<std::uint16_t>(codes.size());
        rule.firstCode = static_cast<std::uint16_t>(fCodes.size());
        for (const std::string& text : codes) {
            PureCCode code{};
            std::string body = text;
            // "VCAT:21" gives the code of VCAT and the text "21"; plain "21" leaves vcat at 0.
            std::size_t colon = text.rfind(':');
            if (colon != std::string::npos) {
                code.vcat = static_cast<std::uint16_t>(test_trees::CategoryOf(text.substr(0, colon)));
                body = text.substr(colon + 1);
            }
            // Longer text is cut; the last byte stays zero from the initialisation and ends the
            // string.
            std::strncpy(code.codeText, body.c_str(), sizeof code.codeText - 1);
            fCodes.push_back(code);
        }
        fRules.push_back(rule);
        return static_cast<std::uint16_t>(fRules.size() - 1);
    }

    // Virtual categories that come after the last daughter of the next rule added.
    void AfterLastDaughter(std::vector<TestVCat> vcats) { fEndVCats = std::move(vcats); }

    PureRuleTables View() const { return PureRuleTables{fRules, fTerms, fVCats, fCodes}; }

private:
    std::vector<PureRule> fRules;
    std::vector<PureTerm> fTerms;
    std::vector<PureVCat> fVCats;
    std::vector<PureCCode> fCodes;
    // Set by AfterLastDaughter and used up by the next Add.
    std::vector<TestVCat> fEndVCats;
};

// Terms of plain daughters.
inline std::vector<TestTerm> Daughters(std::initializer_list<const char*> names) {
    // The terminator is left out here because Add appends it.
    std::vector<TestTerm> terms;
    for (const char* n : names) terms.push_back(TestTerm{n, kTermDaughter, {}});
    return terms;
}

}  // namespace transfer_test
