#include "engine/tokens/MeasureUnitSplitter.h"

#include "engine/tokens/dbcsval.h"

#include <cstring>
#include <string>
#include <string_view>

// "am", "in" and "ins" get keys of their own: as words they would be read as the verb, the
// preposition and a plural.
const MeasureUnitSplitter::SeparableUnit MeasureUnitSplitter::kSeparableUnits[44] = {
    {"am", "q@", "q@"},    {"bn", "bn", "bn"},    {"cm", "cm", "cm"},    {"ft", "ft", "ft"},
    {"Gb", "Gb", "Gb"},    {"GB", "GB", "GB"},    {"grm", "grm", "grm"}, {"in", "m@", "m@"},
    {"ins", "mz@", "mz@"}, {"ish", "ish", "ish"}, {"Kb", "Kb", "Kb"},    {"KB", "KB", "KB"},
    {"kg", "kg", "kg"},    {"km", "km", "km"},    {"lb", "lb", "lb"},    {"lbs", "lbs", "lbs"},
    {"Mb", "Mb", "Mb"},    {"MB", "MB", "MB"},    {"mm", "mm", "mm"},    {"mph", "mph", "mph"},
    {"oz", "oz", "oz"},    {"pc", "pc", "pc"},    {"pm", "pm", "pm"},    {"pw", "pw", "pw"},
    {"rpm", "rpm", "rpm"}, {"Tb", "Tb", "Tb"},    {"TB", "TB", "TB"},
    // Clinical units, which doses, readings and results are written with as often run together
    // as apart ("5mg", "110bpm", "95mmHg"). The micro sign has no Shift-JIS form: "ug" is what
    // "µg" is folded to.
    {"mg", "mg", "mg"},    {"mcg", "mcg", "mcg"}, {"ug", "ug", "ug"},    {"ng", "ng", "ng"},    {"g", "g", "g"},
    {"mL", "mL", "mL"},    {"ml", "ml", "ml"},    {"dL", "dL", "dL"},
    {"L", "L", "L"},       {"mmHg", "mmHg", "mmHg"}, {"mmol", "mmol", "mmol"},
    {"mEq", "mEq", "mEq"}, {"IU", "IU", "IU"},    {"bpm", "bpm", "bpm"},
    {"kcal", "kcal", "kcal"}, {"cc", "cc", "cc"}, {"nmol", "nmol", "nmol"},
};

namespace {

const char* const kCurrencyWords[] = {"eur", "Eur", "EUR", "euro", "Euro", "EURO"};

bool hasDigit(std::wstring_view s) {
    for (wchar_t c : s)
        if (c >= L'0' && c <= L'9') return true;
    return false;
}

}  // namespace

MeasureUnitSplitter::MeasureUnitSplitter(Producer* upstream, TokenStringDatabase* strings, TokenCreator* creator) {
    SetUpstreamProducer(upstream);
    SetTokenStringDatabase(strings);
    SetTokenCreator(creator);
}

Token MeasureUnitSplitter::MakeToken(TokenTypeID type, const std::wstring& text) {
    Token t = fTokenCreator->NewToken(type);
    fTokenStringDatabase->Insert(t, text.data(), text.size());
    return t;
}

Token MeasureUnitSplitter::Produce() {
    if (!fQueue.empty()) {
        Token t = fQueue.front();
        fQueue.pop_front();
        return t;
    }
    Token t = GetUpstreamProducer()->Produce();
    const wchar_t* chars = nullptr;
    if (TokenType(t) != kWord || !fTokenStringDatabase->Find(t, &chars)) return t;
    // Views: most words are neither, and go on without a copy made of them.
    const std::wstring_view text(chars);

    // An amount before a unit.
    std::size_t p = 0;
    while (p < text.size() && ((text[p] >= L'0' && text[p] <= L'9') || text[p] == L'.')) ++p;
    const std::wstring_view amount = text.substr(0, p);
    if (!amount.empty() && hasDigit(amount)) {
        const std::string unit = WideToSJIS(std::wstring(text.substr(p)));
        for (const auto& u : kSeparableUnits) {
            if (unit != u.unit) continue;
            Token number = MakeToken(kNumber, std::wstring(amount));
            const std::wstring replacement = SJISToWide(amount == L"1" ? u.replacementAfter1 : u.replacement);
            if (!replacement.empty()) fQueue.push_back(MakeToken(kWord, replacement));
            return number;
        }
    }

    // A currency word before an amount.
    std::size_t w = 0;
    while (w < text.size() && ((text[w] >= L'a' && text[w] <= L'z') || (text[w] >= L'A' && text[w] <= L'Z'))) ++w;
    if (w == 0) return t;
    const std::wstring_view rest = text.substr(w);
    bool amountOnly = hasDigit(rest);
    for (wchar_t c : rest)
        if (!((c >= L'0' && c <= L'9') || c == L'.')) amountOnly = false;
    if (!amountOnly) return t;
    const std::string word = WideToSJIS(std::wstring(text.substr(0, w)));
    for (const char* currency : kCurrencyWords) {
        if (word != currency) continue;
        Token wordToken = MakeToken(kWord, std::wstring(text.substr(0, w)));
        fQueue.push_back(MakeToken(kNumber, std::wstring(rest)));
        return wordToken;
    }
    return t;
}
