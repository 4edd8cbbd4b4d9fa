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

// The conversions write into buffers the caller keeps from text to text: copying every piece
// of every morpheme into strings of its own used to cost more than the analysis itself. A
// buffer that an unusually long text made larger than this is let go afterwards.
constexpr std::size_t kKeptBuffer = std::size_t(1) << 16;

std::wstring toWide(std::string_view s) {
    std::wstring w;
    platform::appendUtf8Decoded(s, w);
    return w;
}

// Walks the pieces of a text between separators, empty pieces left out.
class Pieces {
public:
    Pieces(std::wstring_view text, wchar_t separator) : rest_(text), separator_(separator) {}
    bool next(std::wstring_view& piece) {
        while (!done_) {
            const std::size_t at = rest_.find(separator_);
            piece = rest_.substr(0, at);
            if (at == std::wstring_view::npos) done_ = true;
            else rest_.remove_prefix(at + 1);
            if (!piece.empty()) return true;
        }
        return false;
    }

private:
    std::wstring_view rest_;
    wchar_t separator_;
    bool done_ = false;
};

// The first fields of a morpheme's feature record, split at its commas in place; a field the
// record does not reach is empty. The checks need the fields up to the dictionary form; the
// reading is split off only when asked for. Every morpheme comes through here, so the fields
// found are counted rather than all cleared first.
class Fields {
public:
    static constexpr std::size_t kForm = 6, kReading = 7;

    Fields(const char* feature, std::size_t last) {
        if (!feature) return;
        const char* start = feature;
        for (;; ++feature) {
            if (*feature != ',' && *feature != '\0') continue;
            at_[count_++] = {start, static_cast<std::size_t>(feature - start)};
            if (*feature == '\0' || count_ > last) break;
            start = feature + 1;
        }
    }
    std::string_view partOfSpeech() const { return field(0); }
    std::string_view subtype1() const { return field(1); }
    std::string_view inflection() const { return field(4); }
    std::string_view originalForm() const { return field(kForm); }
    std::string_view reading() const { return field(kReading); }

private:
    std::string_view field(std::size_t i) const { return i < count_ ? std::string_view(at_[i].start, at_[i].size) : std::string_view(); }

    struct Span {
        const char* start;
        std::size_t size;
    };
    Span at_[kReading + 1];  // the first `count_` are set
    std::size_t count_ = 0;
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

// Whether a piece of the analysis is one of the checks' short words: compared in line, since
// the checks ask it of every morpheme.
template <std::size_t N>
bool is(std::wstring_view piece, const wchar_t (&word)[N]) {
    if (piece.size() != N - 1) return false;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (piece[i] != word[i]) return false;
    return true;
}

constexpr std::wstring_view kMessage01 = L"箇条書きの文の前後は完成させてください。";
constexpr std::wstring_view kMessage02 = L"不要な空白文字は使用しないでください。";
constexpr std::wstring_view kMessage04 = L"一文はできるだけ短くしてください。";
constexpr std::wstring_view kMessage05 = L"文の中に括弧書きで長い文章を入れないでください。";
constexpr std::wstring_view kMessage06 = L"連続する名詞句は、読点「、」ではなく中黒「・」で区切ってください。";
constexpr std::wstring_view kMessage07 = L"「ですが」を使って文をつなげるのは、「しかし」の意味を持つ場合だけにしてください。";
constexpr std::wstring_view kMessage11 = L"口語表現の「～になります」表現を避けてください。";
constexpr std::wstring_view kMessage13 = L"サ変動詞にはなるべく「行う」を付けないでください。";

constexpr std::wstring_view kIgnore11[] = {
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

namespace {

// Reads the morphemes where MeCab keeps them into an analysis (and the readings, when asked).
// A failed analysis fails before its first morpheme: nothing is collected.
bool analyse(const std::wstring& text, CQKCheckStyle::Analysis& into, std::vector<std::wstring>* readings) {
    struct Collector {
        CQKCheckStyle::Analysis& a;
        std::vector<std::wstring>* readings;
    };
    auto collect = [](void* context, std::string_view surface, const char* feature) {
        auto& c = *static_cast<Collector*>(context);
        const Fields fields(feature, c.readings ? Fields::kReading : Fields::kForm);
        c.a.codes.push_back(codeOf(fields));
        platform::appendUtf8Decoded(surface, c.a.surfaceText);
        c.a.positions.push_back(static_cast<int>(c.a.surfaceText.size()));
        platform::appendUtf8Decoded(fields.originalForm(), c.a.formText);
        c.a.formStarts.push_back(static_cast<int>(c.a.formText.size()));
        if (c.readings) c.readings->push_back(toWide(fields.reading()));
    };
    thread_local std::string utf8;
    utf8.clear();
    platform::appendUtf8Encoded(std::wstring_view(text), utf8);
    Collector out{into, readings};
    bool parsed;
    {
        std::lock_guard lock(gAnalyserMutex);
        parsed = gAnalyser && gAnalyser->parse(utf8, collect, &out);
    }
    if (utf8.capacity() > kKeptBuffer) utf8 = std::string();
    return parsed;
}

}  // namespace

void CQKCheckStyle::Analysis::clear() {
    codes.clear();
    positions.assign(1, 0);
    formStarts.assign(1, 0);
    surfaceText.clear();
    formText.clear();
}

std::vector<int> CQKCheckStyle::feAnalyzeJapanese(const std::wstring& text, std::vector<std::wstring>& forms1,
                                                  std::vector<std::wstring>& forms2,
                                                  std::vector<std::wstring>& readings,
                                                  std::vector<std::wstring>& surfaces) {
    Analysis a;
    if (!analyse(text, a, &readings)) return {};
    for (int i = 0; i < a.count(); ++i) {
        forms1.emplace_back(a.form(i));
        forms2.emplace_back(a.form(i));
        surfaces.emplace_back(a.surface(i));
    }
    return std::move(a.codes);
}

void CQKCheckStyle::Analyze(const std::wstring& text, Analysis& into) {
    into.clear();
    if (!analyse(text, into, nullptr)) into.clear();
}

std::vector<std::wstring> CQKCheckStyle::split_(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    Pieces walk(text, separator);
    for (std::wstring_view piece; walk.next(piece);) pieces.emplace_back(piece);
    return pieces;
}

bool CQKCheckStyle::IsIgnore11(std::wstring_view expression) {
    return std::find(std::begin(kIgnore11), std::end(kIgnore11), expression) != std::end(kIgnore11);
}

void CQKCheckStyle::SetLAError(int start, int length, int number, std::wstring_view message,
                               std::wstring_view replacement, QKCheckedList& findings) {
    findings.push_back({start, length, number, std::wstring(message), std::wstring(replacement)});
}

int CQKCheckStyle::AnalyzeStart(int, const std::wstring& text, QKCheckedList& findings) {
    // The editor checks sentence after sentence: each thread keeps one analysis's buffers.
    thread_local Analysis a;
    Analyze(text, a);
    static constexpr Check kChecks[] = {&CQKCheckStyle::Check01, &CQKCheckStyle::Check02, &CQKCheckStyle::Check04,
                                        &CQKCheckStyle::Check05, &CQKCheckStyle::Check06, &CQKCheckStyle::Check07,
                                        &CQKCheckStyle::Check11, &CQKCheckStyle::Check13};
    int total = 0;
    for (Check check : kChecks) total += (this->*check)(text, a, findings);
    if (a.surfaceText.capacity() > kKeptBuffer) a = Analysis{};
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
    std::wstring input;
    for (Rule rule : kRules) {
        // A rule that changed the text makes the next one analyse it afresh.
        if (previous != 0) Analyze(corrected, a);
        // Every rule sets its output first: the text it reads moves out of the way.
        input.swap(corrected);
        previous = (this->*rule)(input, a, findings, corrected);
        total += previous;
    }
    return total;
}

int CQKCheckStyle::Check01(const std::wstring& text, const Analysis&, QKCheckedList& findings) {
    Pieces lines(text, L'\n');
    std::wstring_view line, previous;
    bool before = false, inList = false, after = false;
    for (bool first = true; lines.next(line); previous = line, first = false) {
        const bool bullet = line.starts_with(L"・");
        if (!bullet) {
            (inList ? after : before) = true;
            continue;
        }
        if (!before) break;
        if (!inList) {
            if (first || !previous.ends_with(L"、")) break;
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
        const std::wstring_view form = a.form(i);
        if (is(form, L" ") || is(form, L"　") || std::find(form.begin(), form.end(), L'\t') != form.end()) {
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
        const std::wstring_view s = a.surface(i);
        if (!is(s, L"だ") && !is(s, L"です")) continue;
        if (n == 0 && a.codes[i] != 1000) blocked = true;
        if (i + 1 < a.count() && !blocked && is(a.surface(i + 1), L"が")) {
            SetLAError(a.positions[i], static_cast<int>(s.size()) + 1, 7, kMessage07, L"", findings);
            ++n;
        }
    }
    return n;
}

int CQKCheckStyle::Check11(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    int n = 0;
    for (int i = 2; i < a.count(); ++i) {
        if (a.codes[i] != 208 || !is(a.form(i), L"なる") || !is(a.surface(i - 1), L"に") || a.codes[i - 2] == 103)
            continue;
        // The fixed expressions are listed in their dictionary form; an inflected "なり" of
        // 「気になります」 is the same expression. The two morphemes before lie side by side.
        const std::wstring_view lead(a.surfaceText.data() + a.positions[i - 2],
                                     static_cast<std::size_t>(a.positions[i] - a.positions[i - 2]));
        if (IsIgnore11(std::wstring(lead) += a.surface(i)) || IsIgnore11(std::wstring(lead) += a.form(i)))
            continue;
        int start = i;
        while (start > 0 && (a.codes[start - 1] == 0 || a.codes[start - 1] == 1100)) --start;
        int end = i;
        while (end + 1 < a.count() && (a.codes[end + 1] == 0 || a.codes[end + 1] == 1000)) ++end;
        if (end + 1 < a.count() && a.codes[end + 1] != 907) continue;
        int spanEnd = a.positions[end + 1];
        SetLAError(a.positions[start], spanEnd - a.positions[start], 11, kMessage11, L"", findings);
        ++n;
    }
    return n;
}

int CQKCheckStyle::Check13(const std::wstring&, const Analysis& a, QKCheckedList& findings) {
    int n = 0, last101 = -1;
    for (int i = 0; i < a.count(); ++i) {
        if (is(a.form(i), L"行う") && last101 == i - 2 && i >= 1 && is(a.surface(i - 1), L"を")) {
            int length = a.surfaceLength(i) + 1;
            if (i + 1 < a.count()) length += a.surfaceLength(i + 1);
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
        work += a.surface(i);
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
