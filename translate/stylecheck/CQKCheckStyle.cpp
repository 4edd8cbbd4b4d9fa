#include "translate/stylecheck/CQKCheckStyle.h"

#include "translate/stylecheck/QKMecabEngine.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace {

// One analyser for every checker of the process. MeCab's tagger keeps its lattice inside, so
// parses are serialised: the translation editor checks on one worker thread per document.
std::mutex gAnalyserMutex;
std::unique_ptr<QKMecabEngine> gAnalyser;
int gCheckers = 0;  // live checkers; the analyser goes with the last of them

std::string toUtf8(const std::wstring& w) {
    return platform::utf32ToUtf8(std::u32string(w.begin(), w.end()));
}

std::wstring toWide(std::string_view s) {
    std::u32string u = platform::utf8ToUtf32(s);
    return std::wstring(u.begin(), u.end());
}

// The first fields of a morpheme's feature record, split at its commas in place; a field the
// record does not reach is empty.
struct Fields {
    static constexpr std::size_t kUsed = 8;  // part of speech ... reading
    std::string_view at[kUsed];

    explicit Fields(const char* feature) {
        if (!feature) return;
        std::string_view rest(feature);
        for (std::size_t i = 0; i < kUsed; ++i) {
            const std::size_t comma = rest.find(',');
            at[i] = rest.substr(0, comma);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    std::string_view partOfSpeech() const { return at[0]; }
    std::string_view subtype1() const { return at[1]; }
    std::string_view inflection() const { return at[4]; }
    std::string_view originalForm() const { return at[6]; }
    std::string_view reading() const { return at[7]; }
};

int codeOf(const Fields& n) {
    const std::string_view pos = n.partOfSpeech();
    const std::string_view sub1 = n.subtype1();
    if (pos == "名詞") return sub1 == "サ変接続" ? 101 : sub1 == "形容動詞語幹" ? 103 : 100;
    if (pos == "動詞") return n.inflection() == "五段・ラ行" ? 208 : 213;
    if (pos == "形容詞") return 300;
    if (pos == "形容動詞" || pos == "副詞" || pos == "連体詞" || pos == "接頭語" || pos == "接尾語") return 0;
    if (pos == "記号") {
        if (sub1 == "括弧開") return 910;
        if (sub1 == "括弧閉") return 911;
        if (sub1 == "読点") return 908;
        if (sub1 == "句点") return 907;
        return 0;
    }
    if (pos == "助動詞") return 1000;
    if (pos == "助詞") return 1100;
    if (pos == "接頭詞") return 1200;
    return n.originalForm() == "。" ? 907 : 0;
}

inline bool isNoun(int code) { return code >= 100 && code <= 199; }

const wchar_t* const kMessage01 = L"箇条書きの文の前後は完成させてください。";
const wchar_t* const kMessage02 = L"不要な空白文字は使用しないでください。";
const wchar_t* const kMessage04 = L"一文はできるだけ短くしてください。";
const wchar_t* const kMessage05 = L"文の中に括弧書きで長い文章を入れないでください。";
const wchar_t* const kMessage06 = L"連続する名詞句は、読点「、」ではなく中黒「・」で区切ってください。";
const wchar_t* const kMessage07 = L"「ですが」を使って文をつなげるのは、「しかし」の意味を持つ場合だけにしてください。";
const wchar_t* const kMessage11 = L"口語表現の「～になります」表現を避けてください。";
const wchar_t* const kMessage13 = L"サ変動詞にはなるべく「行う」を付けないでください。";

const wchar_t* const kIgnore11[] = {
    L"ものになる", L"ことになる", L"棒になる", L"歪になる", L"お見えになる", L"がたがたになる",
    L"からからになる", L"かりかりになる", L"気になる", L"首になる", L"煙になる", L"心任せになる",
    L"ごちゃごちゃになる", L"さまになる", L"様になる", L"丈夫になる", L"好きになる", L"ずるずるになる",
    L"並みになる", L"世話になる", L"退屈になる", L"しになる", L"為になる", L"頼りになる",
    L"野放しになる", L"ばらばらになる", L"反対になる", L"ふいになる", L"不自由になる", L"不精になる",
    L"ぺちゃんこになる", L"身ふたつになる", L"身になる", L"ミイラになる", L"密接になる", L"無になる",
    L"むきになる", L"いっぱいになる", L"点になる", L"めちゃくちゃになる", L"目茶苦茶になる",
    L"めちゃめちゃになる", L"目茶目茶になる", L"物になる", L"横になる", L"楽になる", L"留守になる",
};

// The output of a rule that replaces the spans its check reported: the text between spans is
// kept once, each span becomes what `replace` makes of it.
std::wstring replaceSpans(const std::wstring& text, const QKCheckedList& spans,
                          const std::function<std::wstring(const std::wstring&)>& replace) {
    std::wstring out;
    std::size_t prev = 0;
    for (const auto& f : spans) {
        std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(std::max(f.start, 0)), text.size());
        std::size_t end = std::min<std::size_t>(start + static_cast<std::size_t>(std::max(f.length, 0)), text.size());
        if (start < prev) continue;  // overlapping spans: the first one wins
        out += text.substr(prev, start - prev);
        out += replace(text.substr(start, end - start));
        prev = end;
    }
    out += text.substr(std::min(prev, text.size()));
    return out;
}

}  // namespace

CQKCheckStyle::CQKCheckStyle() {
    std::lock_guard lock(gAnalyserMutex);
    ++gCheckers;
}

CQKCheckStyle::~CQKCheckStyle() {
    std::lock_guard lock(gAnalyserMutex);
    if (--gCheckers == 0) gAnalyser.reset();
}

void CQKCheckStyle::iniMecab(const std::string& folder) {
    std::lock_guard lock(gAnalyserMutex);
    if (!gAnalyser) gAnalyser = std::make_unique<QKMecabEngine>(folder);
}

std::vector<int> CQKCheckStyle::feAnalyzeJapanese(const std::wstring& text, std::vector<std::wstring>& forms1,
                                                  std::vector<std::wstring>& forms2,
                                                  std::vector<std::wstring>& readings,
                                                  std::vector<std::wstring>& surfaces) {
    struct Collected {
        std::vector<int> codes;
        std::vector<std::wstring>&forms1, &forms2, &readings, &surfaces;
    } out{{}, forms1, forms2, readings, surfaces};
    // The morphemes are read where MeCab keeps them: only the fields the checks use are copied.
    auto collect = [](void* context, std::string_view surface, const char* feature) {
        auto& c = *static_cast<Collected*>(context);
        const Fields fields(feature);
        c.codes.push_back(codeOf(fields));
        std::wstring form = toWide(fields.originalForm());
        c.forms1.push_back(form);
        c.forms2.push_back(std::move(form));
        c.readings.push_back(toWide(fields.reading()));
        c.surfaces.push_back(toWide(surface));
    };
    const std::string utf8 = toUtf8(text);
    std::lock_guard lock(gAnalyserMutex);
    if (!gAnalyser) return {};
    // A failed analysis fails before its first morpheme: nothing was collected.
    if (!gAnalyser->parse(utf8, collect, &out)) return {};
    return std::move(out.codes);
}

CQKCheckStyle::Analysis CQKCheckStyle::Analyze(const std::wstring& text) {
    Analysis a;
    a.codes = feAnalyzeJapanese(text, a.forms1, a.forms2, a.readings, a.surfaces);
    int position = 0;
    for (const auto& s : a.surfaces) {
        a.positions.push_back(position);
        position += static_cast<int>(s.size());
    }
    return a;
}

std::vector<std::wstring> CQKCheckStyle::split_(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        std::wstring piece = text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start);
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (at == std::wstring::npos) break;
        start = at + 1;
    }
    return pieces;
}

bool CQKCheckStyle::IsIgnore11(const std::wstring& expression) {
    for (const wchar_t* e : kIgnore11)
        if (expression == e) return true;
    return false;
}

void CQKCheckStyle::SetLAError(int start, int length, int number, const std::wstring& message,
                               const std::wstring& replacement, QKCheckedList& findings) {
    findings.push_back({start, length, number, message, replacement});
}

int CQKCheckStyle::AnalyzeStart(int, const std::wstring& text, QKCheckedList& findings) {
    const Analysis a = Analyze(text);
    static constexpr Check kChecks[] = {&CQKCheckStyle::Check01, &CQKCheckStyle::Check02, &CQKCheckStyle::Check04,
                                        &CQKCheckStyle::Check05, &CQKCheckStyle::Check06, &CQKCheckStyle::Check07,
                                        &CQKCheckStyle::Check11, &CQKCheckStyle::Check13};
    int total = 0;
    for (Check check : kChecks) total += (this->*check)(text, a, findings);
    return total;
}

int CQKCheckStyle::AnalyzeStart(int, const std::wstring& text, QKCheckedList& findings, std::wstring& corrected) {
    static constexpr Rule kRules[22] = {
        &CQKCheckStyle::Rule01,   &CQKCheckStyle::Rule02,   &CQKCheckStyle::RuleCopy, &CQKCheckStyle::Rule04,
        &CQKCheckStyle::Rule05,   &CQKCheckStyle::Rule06,   &CQKCheckStyle::Rule07,   &CQKCheckStyle::RuleCopy,
        &CQKCheckStyle::RuleCopy, &CQKCheckStyle::RuleCopy, &CQKCheckStyle::Rule11,   &CQKCheckStyle::RuleCopy,
        &CQKCheckStyle::Rule13,   &CQKCheckStyle::RuleCopy, &CQKCheckStyle::RuleCopy, &CQKCheckStyle::RuleCopy,
        &CQKCheckStyle::RuleCopy, &CQKCheckStyle::RuleCopy, &CQKCheckStyle::RuleCopy, &CQKCheckStyle::RuleCopy,
        &CQKCheckStyle::RuleCopy, &CQKCheckStyle::RuleCopy,
    };
    corrected = text;
    int total = 0, previous = 1;
    Analysis a;
    for (Rule rule : kRules) {
        // A rule that changed the text makes the next one analyse it afresh.
        if (previous != 0) a = Analyze(corrected);
        const std::wstring input = corrected;
        previous = (this->*rule)(input, a, findings, corrected);
        total += previous;
    }
    return total;
}

int CQKCheckStyle::Check01(const std::wstring& text, const Analysis&, QKCheckedList& findings) {
    const auto lines = split_(text, L'\n');
    bool before = false, inList = false, after = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const bool bullet = lines[k].starts_with(L"・");
        if (!bullet) {
            (inList ? after : before) = true;
            continue;
        }
        if (!before) break;
        if (!inList) {
            if (k == 0 || !lines[k - 1].ends_with(L"、")) break;
            inList = true;
        }
    }
    if (!(before && inList && after)) return 0;
    SetLAError(-1, -1, 1, kMessage01, L"", findings);
    return 1;
}

int CQKCheckStyle::Check02(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    int n = 0;
    for (int i = 0; i < a.count(); ++i) {
        const auto& form = a.forms2[i];
        if (form == L" " || form == L"　" || form.find(L'\t') != std::wstring::npos) {
            SetLAError(a.positions[i], 1, 2, kMessage02, L"", findings);
            ++n;
        }
    }
    return n;
}

int CQKCheckStyle::Check03(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    bool comma = std::count(a.codes.begin(), a.codes.end(), 908) > 0;
    bool period = std::count(a.codes.begin(), a.codes.end(), 907) > 0;
    if (!comma || period) return 0;
    SetLAError(-1, -1, 99, L"", L"", findings);
    return 1;
}

int CQKCheckStyle::Check04(const std::wstring& text, const Analysis&, QKCheckedList& findings) {
    if (text.size() < 71) return 0;
    SetLAError(-1, -1, 4, kMessage04, L"", findings);
    return 1;
}

int CQKCheckStyle::Check05(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    int n = 0, open = -1;
    bool predicate = false;
    for (int i = 0; i < a.count(); ++i) {
        int code = a.codes[i];
        if (code == 910 && i != 0) {
            open = i;
        } else if (code == 911) {
            if (predicate && open >= 0 && i - open - 1 >= 6) {
                SetLAError(a.positions[open], a.positions[i] + 1 - a.positions[open], 5, kMessage05, L"", findings);
                ++n;
            }
            open = -1;
            predicate = false;
        } else if (open >= 0 && ((code >= 200 && code <= 499) || code == 101)) {
            predicate = true;
        }
    }
    return n;
}

int CQKCheckStyle::Check06(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    int n = 0;
    for (int i = 1; i + 1 < a.count(); ++i) {
        if (a.codes[i] != 908) continue;
        if (isNoun(a.codes[i - 1]) && (isNoun(a.codes[i + 1]) || a.codes[i + 1] == 1200)) {
            SetLAError(a.positions[i], 1, 6, kMessage06, L"", findings);
            ++n;
        }
    }
    return n;
}

int CQKCheckStyle::Check07(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    int n = 0;
    bool blocked = false;
    for (int i = 0; i < a.count(); ++i) {
        const auto& s = a.surfaces[i];
        if (s != L"だ" && s != L"です") continue;
        if (n == 0 && a.codes[i] != 1000) blocked = true;
        if (i + 1 < a.count() && !blocked && a.surfaces[i + 1] == L"が") {
            SetLAError(a.positions[i], static_cast<int>(s.size()) + 1, 7, kMessage07, L"", findings);
            ++n;
        }
    }
    return n;
}

int CQKCheckStyle::Check11(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    int n = 0;
    for (int i = 2; i < a.count(); ++i) {
        if (a.codes[i] != 208 || a.forms1[i] != L"なる" || a.surfaces[i - 1] != L"に" || a.codes[i - 2] == 103)
            continue;
        // The fixed expressions are listed in their dictionary form; an inflected "なり" of
        // 「気になります」 is the same expression.
        if (IsIgnore11(a.surfaces[i - 2] + a.surfaces[i - 1] + a.surfaces[i]) ||
            IsIgnore11(a.surfaces[i - 2] + a.surfaces[i - 1] + a.forms1[i]))
            continue;
        int start = i;
        while (start > 0 && (a.codes[start - 1] == 0 || a.codes[start - 1] == 1100)) --start;
        int end = i;
        while (end + 1 < a.count() && (a.codes[end + 1] == 0 || a.codes[end + 1] == 1000)) ++end;
        if (end + 1 < a.count() && a.codes[end + 1] != 907) continue;
        int spanEnd = a.positions[end] + static_cast<int>(a.surfaces[end].size());
        SetLAError(a.positions[start], spanEnd - a.positions[start], 11, kMessage11, L"", findings);
        ++n;
    }
    return n;
}

int CQKCheckStyle::Check13(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    int n = 0, last101 = -1;
    for (int i = 0; i < a.count(); ++i) {
        if (a.forms1[i] == L"行う" && last101 == i - 2 && i >= 1 && a.surfaces[i - 1] == L"を") {
            int length = static_cast<int>(a.surfaces[i].size()) + 1;
            if (i + 1 < a.count()) length += static_cast<int>(a.surfaces[i + 1].size());
            SetLAError(a.positions[i] - 1, length, 13, kMessage13, L"", findings);
            ++n;
        }
        if (a.codes[i] == 101) last101 = i;
    }
    return n;
}

int CQKCheckStyle::CheckNone(const std::wstring&, const Analysis&, QKCheckedList&) { return 0; }

int CQKCheckStyle::RuleCopy(const std::wstring& text, const Analysis&, QKCheckedList&, std::wstring& out) {
    out = text;
    return 0;
}

int CQKCheckStyle::Rule01(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out) {
    out = text;
    int result = Check01(text, a, findings);
    std::wstring work = text;
    if (result) {
        std::vector<std::wstring> lead, bullets, tail;
        int state = 0;  // 0 before the list, 1 in it, 2 after it
        for (const auto& line : split_(text, L'\n')) {
            if (line.starts_with(L"・")) {
                bullets.push_back(line);
                if (state == 0) state = 1;
            } else if (state == 0) {
                lead.push_back(line);
            } else if (state == 1) {
                // The sentence the list interrupted closes the lead sentence.
                if (lead.empty()) lead.emplace_back();
                lead.back() += L"以下" + line;
                state = 2;
            } else {
                tail.push_back(line);
            }
        }
        work.clear();
        for (const auto* list : {&lead, &bullets, &tail})
            for (const auto& line : *list) work += line + L"\r";
    }
    out.clear();
    for (wchar_t c : work) {
        if (c == L'\n') {
            ++result;
            continue;
        }
        out.push_back(c == L'\r' ? L'\n' : c);
    }
    return result;
}

int CQKCheckStyle::Rule02(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out) {
    out = text;
    std::size_t before = findings.size();
    int result = Check02(text, a, findings);
    for (std::size_t k = findings.size(); k > before; --k) {
        const auto& f = findings[k - 1];
        if (f.start >= 0 && static_cast<std::size_t>(f.start) < out.size())
            out.erase(static_cast<std::size_t>(f.start), static_cast<std::size_t>(f.length));
    }
    return result;
}

int CQKCheckStyle::Rule04(const std::wstring& text, const Analysis& a, QKCheckedList& findings, std::wstring& out) {
    out = text;
    if (text.size() < 71) return 0;
    SetLAError(-1, -1, 4, kMessage04, L"", findings);
    // A comma and no period: the text is left as it is. So is a text without morphemes, which
    // could not be rebuilt from them.
    if (Check03(text, a, findings) || a.count() == 0) return 1;
    std::wstring work;
    for (int i = 0; i < a.count(); ++i) {
        work += a.surfaces[i];
        if (a.codes[i] == 908) work += L'\n';
    }
    const auto pieces = split_(work, L'\n');
    out.clear();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const auto& piece = pieces[k];
        out += piece;
        bool join = k + 1 < pieces.size() && piece.size() >= 2 && piece.size() + pieces[k + 1].size() <= 70 &&
                    (piece[piece.size() - 2] == L'は' || piece[piece.size() - 2] == L'が');
        if (!join) out += L'\n';
    }
    return 1;
}

int CQKCheckStyle::Rule05(const std::wstring& text, const Analysis& a, QKCheckedList&, std::wstring& out) {
    QKCheckedList own;
    int result = Check05(text, a, own);
    if (!result) {
        out = text;
        return 0;
    }
    out = replaceSpans(text, own, [](const std::wstring&) { return std::wstring(L"以下"); });
    out += L'\n';
    for (const auto& f : own) out += text.substr(static_cast<std::size_t>(f.start), static_cast<std::size_t>(f.length)) + L'\n';
    return result;
}

int CQKCheckStyle::Rule06(const std::wstring& text, const Analysis& a, QKCheckedList&, std::wstring& out) {
    QKCheckedList own;
    int result = Check06(text, a, own);
    out = result ? replaceSpans(text, own, [](const std::wstring&) { return std::wstring(L"・"); }) : text;
    return result;
}

int CQKCheckStyle::Rule07(const std::wstring& text, const Analysis& a, QKCheckedList&, std::wstring& out) {
    QKCheckedList own;
    int result = Check07(text, a, own);
    out = result ? replaceSpans(text, own, [](const std::wstring&) { return std::wstring(L"が"); }) : text;
    return result;
}

int CQKCheckStyle::Rule11(const std::wstring& text, const Analysis& a, QKCheckedList&, std::wstring& out) {
    QKCheckedList own;
    int result = Check11(text, a, own);
    // The copula takes the place of 「になる」 in the sentence's own politeness and tense; an
    // ending not listed is left as it is rather than turned into something else.
    static const std::pair<const wchar_t*, const wchar_t*> kEndings[] = {
        {L"になります", L"です"}, {L"になりました", L"でした"}, {L"になりません", L"ではありません"},
        {L"になる", L"だ"},       {L"になった", L"だった"},     {L"にならない", L"ではない"},
    };
    out = result ? replaceSpans(text, own,
                                [](const std::wstring& span) {
                                    for (const auto& [from, to] : kEndings)
                                        if (span == from) return std::wstring(to);
                                    return span;
                                })
                 : text;
    return result;
}

int CQKCheckStyle::Rule13(const std::wstring& text, const Analysis& a, QKCheckedList&, std::wstring& out) {
    QKCheckedList own;
    int result = Check13(text, a, own);
    if (!result) {
        out = text;
        return 0;
    }
    // The span ends one morpheme after 「行う」, so a polite ending shows as its first piece:
    // 「を行いまし」 of 「を行いました」.
    static const std::pair<const wchar_t*, const wchar_t*> kTable[] = {
        {L"を行う", L"する"},   {L"を行わない", L"しない"}, {L"を行った", L"した"}, {L"を行おう", L"しよう"},
        {L"を行ったら", L"すれば"}, {L"を行えば", L"すれば"}, {L"を行え", L"しろ"},
        {L"を行います", L"します"}, {L"を行いまし", L"しまし"}, {L"を行いませ", L"しませ"},
        {L"を行いましょ", L"しましょ"}, {L"を行って", L"して"}, {L"を行い", L"し"},
        {L"を行われ", L"され"}, {L"を行わ", L"さ"},
    };
    out = replaceSpans(text, own, [](const std::wstring& span) {
        std::wstring rest = span, mark;
        if (rest.ends_with(L"、") || rest.ends_with(L"。")) {
            mark = rest.substr(rest.size() - 1);
            rest.pop_back();
        }
        // A form not listed keeps its words: a proposal must not break the sentence.
        for (const auto& [from, to] : kTable)
            if (rest == from) return std::wstring(to) + mark;
        return span;
    });
    return result;
}
