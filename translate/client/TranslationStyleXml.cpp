/*
 * Turns translation styles kept as property-list values into an XML document and reads such a
 * document back. Writing builds a tree of XmlElement values (key/val pairs in an Opt, inside a Dir
 * for each direction, inside a Style, inside Prefs) and serializes it at the end. Reading feeds
 * libxml2's SAX events to StyleDocumentReader, which remembers the current key, text and direction
 * and files a value when its val element ends. Both halves use the same option tables, and the
 * context's medical flag chooses between two layouts. Two more functions format and parse local
 * time stamps.
 */
#include "translate/client/TranslationStyleXml.h"

#include "translate/client/QKTObject.h"
#include "translate/client/TextSearch.h"
#include "translate/client/TranslateResources.h"

#include "platform/Unicode.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/entities.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace translate {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

// ---- element tree ----------------------------------------------------------------------------

XmlElement& XmlElement::add(XmlElement child) {
    children.push_back(std::move(child));
    // The stored child is returned, not the argument, so the caller can go on filling it in place.
    return children.back();
}

namespace {

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            // Attribute values are written between double quotes, so a quote inside must be
            // escaped there. In element text it falls through and is copied as it is.
            if (attribute) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default: out += c;
        }
    }
}

// Writes an element depth first, its own text before its children. Names go out unescaped, so they
// must already be valid XML names.
void serialize(const XmlElement& e, std::string& out) {
    out += '<';
    out += e.name;
    for (const auto& [name, value] : e.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value, true);
        out += '"';
    }
    // An element with neither text nor children takes the short form: a Style with no content
    // would be "<Style/>". An empty val therefore reaches the reader without characters and is
    // ignored there.
    if (e.text.empty() && e.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    appendEscaped(out, e.text, false);
    for (const XmlElement& child : e.children) serialize(child, out);
    out += "</";
    out += e.name;
    out += '>';
}

XmlElement textElement(std::string name, std::string text) {
    XmlElement e;
    e.name = std::move(name);
    e.text = std::move(text);
    return e;
}

}  // namespace

std::string XmlElement::toString() const {
    std::string out;
    serialize(*this, out);
    return out;
}

// ---- the option tables that writer and reader share -------------------------------------------

namespace {

// Ties a number in the style to a word in the document. A word's position is its stored number, so
// reordering the values changes what existing styles mean. TOpt1 = 2 is written as GENE_LIST
// "gerund" and read back as 2.
struct NumberedTable {
    std::string_view styleKey;  // key in the style plist
    std::string_view xmlKey;    // key in the document
    std::vector<std::string_view> values;  // by number
};

const std::array<NumberedTable, 3>& translationTables() {
    static const std::array<NumberedTable, 3> tables = {{
        {"TOpt1", "GENE_LIST", {"imperative", "declarative", "gerund", "toinf", "3sp"}},
        {"TOpt2", "TRAN_NO_SUBJ", {"not_human", "passive", "human", "imperative", "3sp"}},
        {"TOpt3", "GENE_ARTCL", {"the", "a", "Null", "Default"}},
    }};
    return tables;
}

// The reader looks for these names by substring search, so no name in a flag table may be part of
// another name in the same table.
constexpr std::array<std::string_view, 6> kHeaderFixFlags = {"number", "maru_num", "roma_num",
                                                             "alphabet", "katakana", "kigou"};
constexpr std::array<std::string_view, 10> kFlexModeFlags = {"KATA1",      "KATA2",   "KATA3", "CHOUON_CNV",
                                                             "NAKATEN",    "EQUAL",   "SPACE", "TAIL_CHOUON",
                                                             "CHOUON_IN_KANA", "KIGOU_CNV"};
// Medical keys written with their values unchanged, in this order.
constexpr std::array<std::string_view, 18> kMedicalPlainKeys = {
    "GENE_LIST",    "TRAN_NO_SUBJ",  "GENE_ARTCL",    "TRAN_ABBR",   "GENE_IMP",       "IMP_SUBJ",
    "ENGM_COMPN",   "KATA_ROMAN",    "TRAN_CST",      "TRAN_SAHEN",  "TRAN_RENGO",     "TRAN_TEIRU_PG",
    "TRAN_TEIRU_PF", "TRAN_SARETA",  "GENE_NADONO",   "ENGM_TITLE_CAP", "TRAN_NIHA",   "TRAN_SAHEN_TITLE"};
// Keys the reader takes over with their text.
constexpr std::array<std::string_view, 15> kReadPlainKeys = {
    "PARS_SAHEN",   "GENE_IMP",    "IMP_SUBJ",      "ENGM_COMPN",  "KATA_ROMAN",
    "TRAN_CST",     "TRAN_SAHEN",  "TRAN_RENGO",    "TRAN_TEIRU_PG", "TRAN_TEIRU_PF",
    "TRAN_SARETA",  "GENE_NADONO", "ENGM_TITLE_CAP", "TRAN_NIHA",   "TRAN_SAHEN_TITLE"};

// Text of a scalar plist value as the document carries it.
std::string scalarText(const PlistValue& v) {
    // Real values go through integer() like whole ones, so no decimal point gets into the
    // document. Lists, dictionaries and other types give an empty text.
    switch (v.type()) {
    case PlistValue::Type::String: return v.string();
    case PlistValue::Type::Integer: return std::to_string(v.integer());
    case PlistValue::Type::Real: return std::to_string(v.integer());
    case PlistValue::Type::Boolean: return v.boolean() ? "1" : "0";
    default: return {};
    }
}

// Styles may hold an option as a number, a boolean or a string, and this brings the three to one
// integer. Other types count as 0.
std::int64_t numberOf(const PlistValue& v) {
    if (v.isNumber()) return v.integer();
    if (v.isBoolean()) return v.boolean() ? 1 : 0;
    if (v.isString()) return QKTObject::readCode(v.string());
    return 0;
}

bool truthOf(const PlistValue& v) {
    if (v.isBoolean()) return v.boolean();
    // A value that is not a boolean is true when numberOf() gives something other than 0, so a
    // string is judged by the code read from it.
    return numberOf(v) != 0;
}

// Collects the strings of a list and skips other entries. A missing list gives an empty result, so
// callers can loop without checking.
std::vector<std::string> stringsAt(const PlistValue& dict, std::string_view key) {
    std::vector<std::string> out;
    if (const PlistArray* list = dict.arrayAt(key))
        for (const PlistValue& v : *list)
            if (v.isString()) out.push_back(v.string());
    return out;
}

// Collects the key/val pairs of one Opt element.
class OptWriter {
public:
    // Key and value are written as neighbours, not nested. The reader pairs them by order, so
    // nothing may be added between the two.
    void pair(std::string key, std::string value) {
        opt_.add(textElement("key", std::move(key)));
        opt_.add(textElement("val", std::move(value)));
    }
    // Numbers run from Dictionary_0 in the order of the calls, so the sequence of calls in the
    // writers below sets the order of the dictionaries in the document.
    void dictionary(std::string value) { pair("Dictionary_" + std::to_string(dictionaries_++), std::move(value)); }
    void skipDictionary() { ++dictionaries_; }
    // Moves the collected element out, so it must be the last call on the writer.
    XmlElement take() { return std::move(opt_); }

private:
    XmlElement opt_{"Opt", {}, {}, {}};
    int dictionaries_ = 0;
};

// The server name given for a local user-dictionary file, by the first matching entry.
std::optional<std::string> serverNameFor(const PlistArray* serverUD, std::string_view localFile) {
    if (!serverUD) return std::nullopt;
    // Names are compared without folder and without regard to ASCII case. An entry {"mine.jud2":
    // "srv7.jud2"} turns "/x/Mine.jud2" into "srv7.jud2".
    std::string_view name = lastPathComponent(localFile);
    for (const PlistValue& entry : *serverUD) {
        if (!entry.isDict()) continue;
        for (const auto& [key, value] : entry.dict())
            if (equalsNoCase(key, name) && value.isString()) return value.string();
    }
    return std::nullopt;
}

std::string flagList(const PlistValue& dir, const auto& names) {
    std::string out;
    for (std::string_view name : names) {
        auto v = dir.stringAt(name);
        // The names whose value is the string "1" are joined in table order, for example
        // "number/kigou". With none set the word is "Null", which contains no flag name and so
        // reads back as all flags off.
        if (v && *v == "1") {
            if (!out.empty()) out += '/';
            out += name;
        }
    }
    return out.empty() ? "Null" : out;
}

void writeTmaPairs(OptWriter& opt, const PlistValue& dir) {
    int n = 0;
    for (const std::string& tma : stringsAt(dir, "UserTMA")) opt.pair("TMA_" + std::to_string(n++), tma);
}

// Builds the Dir element for Japanese to English. Dictionaries are written first, in the order
// user, technical, built-in, and then the options. Medical styles carry their own user
// dictionaries and option words, other styles use one fixed user dictionary and numbered options.
XmlElement japaneseToEnglish(const PlistValue& je, const PlistArray* serverUD, const StyleXmlContext& ctx) {
    const std::string& account = ctx.accountWithoutDashes;
    OptWriter opt;
    if (ctx.medical) {
        for (const std::string& ud : stringsAt(je, "UD"))
            if (auto server = serverNameFor(serverUD, ud))
                opt.dictionary("file:///" + account + "_" + std::string(deletingPathExtension(*server)) + ".lpuje");
    } else {
        opt.dictionary("file:///" + account + "_user1.lpuje");
    }
    for (const std::string& td : stringsAt(je, "TD")) {
        // Without the technical list no display name can be turned into file names, so the rest of
        // the TD list is passed over.
        if (!ctx.jeTech) break;
        for (const PlistValue& entry : *ctx.jeTech) {
            auto disp = entry.stringAt("DispDict");
            // The style holds display names while the document needs files. The first list entry
            // with the same name supplies them, and one name may bring several files.
            if (!disp || !equalsNoCase(*disp, td)) continue;
            for (const std::string& m : stringsAt(entry, "MetaDict")) {
                if (m.find("jat") != std::string::npos || m.find("jau") != std::string::npos)
                    opt.dictionary("file:///" + std::string(deletingPathExtension(m)) + ".lptje");
                else
                    opt.dictionary("file:///" + m);
            }
            break;
        }
    }
    opt.dictionary("builtin://Orvantide J to E Dictionary.sdje");
    if (ctx.medical) writeTmaPairs(opt, je);
    opt.pair("HTML", "0");
    opt.pair("UseLearning", "1");
    opt.pair("LearningFile_0", "file:///" + account + "_selfCheck_.lpuje");
    if (!ctx.medical) {
        // An option missing from the style writes no pair at all. For a present one, TOpt3 = 9 or
        // -1 becomes 3 and is written as "Default".
        for (const NumberedTable& table : translationTables()) {
            const PlistValue* v = je.find(table.styleKey);
            if (!v) continue;
            std::int64_t n = numberOf(*v);
            // A number outside the table writes the table's last word, which reads back the same.
            if (n < 0 || n >= static_cast<std::int64_t>(table.values.size())) n = table.values.size() - 1;
            opt.pair(std::string(table.xmlKey), std::string(table.values[n]));
        }
        if (const PlistValue* v = je.find("TOpt4")) opt.pair("TRAN_ABBR", truthOf(*v) ? "yes" : "no");
    } else {
        if (const PlistValue* v = je.find("PARS_SAHEN")) opt.pair("PARS_SAHEN", scalarText(*v));
        opt.pair("META_HEADER_FIX", flagList(je, kHeaderFixFlags));
        opt.pair("FLEX_MODE", flagList(je, kFlexModeFlags));
        // Medical styles already hold the document's own keys and words, so values pass through
        // without a table.
        for (std::string_view key : kMedicalPlainKeys)
            if (const PlistValue* v = je.find(key)) opt.pair(std::string(key), scalarText(*v));
    }
    XmlElement dir{"Dir", {{"Lang", "JE"}}, {}, {}};
    dir.add(opt.take());
    return dir;
}

XmlElement englishToJapanese(const PlistValue& ej, const StyleXmlContext& ctx) {
    const std::string& account = ctx.accountWithoutDashes;
    OptWriter opt;
    if (ctx.medical) {
        for (const std::string& ud : stringsAt(ej, "UD"))
            opt.dictionary("file:///" + account + "_" + std::string(deletingPathExtension(ud)) + ".lpuej");
    } else {
        opt.dictionary("file:///" + account + "_user1.lpuej");
    }
    for (const std::string& td : stringsAt(ej, "TD")) opt.dictionary("file:///" + td);
    opt.dictionary("builtin://Orvantide E to J Dictionary.sdej");
    if (ctx.medical) writeTmaPairs(opt, ej);
    opt.pair("HTML", "0");
    if (const PlistValue* v = ej.find("Opt1")) {
        static constexpr std::array<std::string_view, 3> words = {"Da", "Desu", "Dearu"};
        // Clamping keeps the number inside the three words: 7 gives "Dearu" and -1 gives "Da".
        std::int64_t n = std::clamp<std::int64_t>(numberOf(*v), 0, 2);
        opt.pair("Politeness", std::string(words[n]));
    }
    if (const PlistValue* v = ej.find("Opt2")) {
        static constexpr std::array<std::string_view, 3> words = {"Any", "Human", "Combined"};
        std::int64_t n = std::clamp<std::int64_t>(numberOf(*v), 0, 2);
        opt.pair("TheyTransType", std::string(words[n]));
    }
    if (const PlistValue* v = ej.find("Opt3")) {
        std::int64_t n = numberOf(*v);
        opt.pair("LearningStrength", "Strong");
        // Both 0 and 1 are written as "1", which the reader turns into 1. Other numbers give "0",
        // which comes back as 2.
        opt.pair("UseLearning", n == 0 || n == 1 ? "1" : "0");
        opt.pair("LearningFile_0", "file:///_" + account + "_selfCheck.lpuej");
    }
    XmlElement dir{"Dir", {{"Lang", "EJ"}}, {}, {}};
    dir.add(opt.take());
    return dir;
}

}  // namespace

// Writes one style with both directions. A direction that is missing or not a dictionary is
// replaced by an empty one, so its Dir still carries the fixed entries such as the built-in
// dictionary. A missing ID becomes 0 and a missing name an empty text.
XmlElement styleElement(const PlistValue& style, const PlistArray* serverUD, const StyleXmlContext& context) {
    XmlElement element{"Style", {}, {}, {}};
    const PlistValue* id = style.find("ID");
    element.attributes.emplace_back("No", std::to_string(id ? numberOf(*id) : 0));
    element.attributes.emplace_back("Name", style.stringAt("Name").value_or(""));
    static const PlistValue emptyDict{PlistDict{}};
    const PlistValue* je = style.find("JE");
    const PlistValue* ej = style.find("EJ");
    element.add(japaneseToEnglish(je && je->isDict() ? *je : emptyDict, serverUD, context));
    element.add(englishToJapanese(ej && ej->isDict() ? *ej : emptyDict, context));
    return element;
}

// Flattens the list of dictionaries into one run of key/val pairs. The reader makes one dictionary
// per pair, so an entry with two keys comes back as two entries.
XmlElement serverDictionaryElement(const PlistArray& serverUD) {
    XmlElement element{"UDName", {}, {}, {}};
    for (const PlistValue& entry : serverUD) {
        if (!entry.isDict()) continue;
        for (const auto& [key, value] : entry.dict()) {
            element.add(textElement("key", key));
            element.add(textElement("val", scalarText(value)));
        }
    }
    return element;
}

// Puts the styles first and the server dictionary names after them. A null serverUD leaves out the
// UDName element, while an empty list writes it without content. The serializer copies bytes
// unchanged, so names and values must already be UTF-8 to agree with the declaration.
std::string styleDocument(std::string_view time, bool versionUpKit, const PlistArray& styles,
                          const PlistArray* serverUD, const StyleXmlContext& context) {
    XmlElement prefs{"Prefs", {{"QKTime", std::string(time)}, {"QKVersionUpKit", versionUpKit ? "true" : "false"}},
                     {}, {}};
    for (const PlistValue& style : styles)
        if (style.isDict()) prefs.add(styleElement(style, serverUD, context));
    if (serverUD) prefs.add(serverDictionaryElement(*serverUD));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + prefs.toString();
}

// ---- reading -----------------------------------------------------------------------------------

namespace {

// Rebuilds the property-list form from a stream of element events. Flags tell whether the text now
// arriving belongs to a key, a value or the server-name section, and direction_ tells which
// dictionary receives an option. Elements are matched by name alone, without checking their
// parents, except that a Dir needs an earlier Style and an option needs an open Dir.
class StyleDocumentReader {
public:
    explicit StyleDocumentReader(const StyleXmlContext& context) : ctx_(context) {}

    StyleDocument result;

    void didStartElement(std::string_view name, const std::vector<std::pair<std::string, std::string>>& attributes) {
        auto attribute = [&](std::string_view key) -> std::optional<std::string> {
            for (const auto& [k, v] : attributes)
                if (k == key) return v;
            return std::nullopt;
        };
        if (name == "Prefs") {
            // A Prefs element starts the result afresh, so styles and server names gathered before
            // it are dropped.
            result.time = attribute("QKTime");
            direction_ = nullptr;
            result.styles.clear();
            result.serverUD.clear();
        } else if (name == "Style") {
            PlistDict style;
            style["ID"] = static_cast<std::int64_t>(QKTObject::readCode(attribute("No").value_or("")));
            style["Name"] = attribute("Name").value_or("");
            result.styles.emplace_back(std::move(style));
            direction_ = nullptr;
        } else if (name == "Dir") {
            if (result.styles.empty()) return;
            PlistDict dir;
            // The lists are made in advance because appendTo() adds to an existing list and
            // creates none. Since a non-medical direction gets no UD or UserTMA list, such values
            // in its document are dropped.
            dir["TD"] = PlistArray{};
            if (ctx_.medical) {
                dir["UD"] = PlistArray{};
                dir["UserTMA"] = PlistArray{};
            }
            bool japanese = attribute("Lang").value_or("") == "JE";
            if (japanese) {
                dir["Opt1"] = 1;
                dir["Opt2"] = 0;
                dir["Opt3"] = 1;
                dir["Opt4"] = true;
            }
            PlistValue& style = result.styles.back();
            // Any Lang other than "JE", a missing one included, counts as English to Japanese. A
            // second Dir of the same direction replaces the first.
            direction_ = &(style[japanese ? "JE" : "EJ"] = PlistValue(std::move(dir)));
        } else if (name == "UDName") {
            udFlag_ = true;
        } else if (name == "key") {
            keyFlag_ = true;
            keyString_.clear();
            collected_.clear();
        } else if (name == "val") {
            valFlag_ = true;
            collected_.clear();
        }
    }

    void foundCharacters(std::string_view text) {
        // Text may arrive in pieces (around entities, at buffer ends); it is taken whole when
        // its element ends.
        if (keyFlag_ || valFlag_) collected_.append(text);
    }

    void didEndElement(std::string_view name) {
        if (name == "Style" || name == "Dir") {
            direction_ = nullptr;
        } else if (name == "UDName") {
            udFlag_ = false;
        } else if (name == "key") {
            // Server names have a key variable of their own, so they never mix with the option key
            // used by endValue().
            if (udFlag_)
                udKeyString_ = collected_;
            else
                keyString_ = collected_;
            collected_.clear();
            keyFlag_ = false;
        } else if (name == "val") {
            // The value must be handled before the clearing below, since endValue() reads both the
            // text and the key. Clearing the key keeps a later val without a key from being taken
            // for the same option.
            endValue();
            collected_.clear();
            valFlag_ = false;
            keyString_.clear();
        }
    }

private:
    void endValue() {
        // An empty value is treated as absent, so a default set when the Dir started stays in
        // place.
        if (collected_.empty()) return;
        const std::string& v = collected_;
        if (udFlag_) {
            if (!udKeyString_.empty()) {
                PlistDict pair;
                pair[udKeyString_] = v;
                result.serverUD.emplace_back(std::move(pair));
            }
            return;
        }
        if (!direction_) return;
        // Numbered keys are recognised by their stem, so Dictionary_0 and Dictionary_12 go the
        // same way and the number itself is not used. The order of the list comes from the order
        // in the document.
        if (keyString_.find("Dictionary_") != std::string::npos) {
            fileDictionary(v);
        } else if (keyString_.find("TMA_") != std::string::npos) {
            appendTo("UserTMA", v);
        } else {
            applyOption(v);
        }
    }

    void appendTo(std::string_view list, std::string value) {
        if (PlistValue* l = direction_->find(list); l && l->isArray()) l->array().emplace_back(std::move(value));
    }

    // Sorts a dictionary address by its extension into the TD or UD list. Addresses of other
    // kinds, such as the built-in ".sdje" and ".sdej", are dropped, because the writer adds them
    // again by itself. The extension is compared with regard to case.
    void fileDictionary(const std::string& v) {
        std::string_view last = lastPathComponent(v);
        std::string_view ext = pathExtension(v);
        if (ext == "lptje" || (!last.empty() && last.front() == '+')) {
            // The callback is optional and may give no name. In both cases the dictionary is left
            // out of the list.
            if (ctx_.localDictName)
                if (auto name = ctx_.localDictName(v)) appendTo("TD", *name);
        } else if (ext == "ZRet") {
            appendTo("TD", last == localizedString("ShortWord") ? localizedString("AppleWord") : std::string(last));
        } else if (ext == "lpuje" || ext == "lpuej") {
            std::string base(deletingPathExtension(last));
            // The writer names a user dictionary "<account>_<name>"; strip exactly that prefix.
            std::string prefix = ctx_.accountWithoutDashes + "_";
            // With account "A1", "A1_mine.lpuej" gives "mine" and then "mine.eud2". compare()
            // copes with a base shorter than the prefix, and a name without the prefix is kept
            // whole.
            if (base.compare(0, prefix.size(), prefix) == 0) base.erase(0, prefix.size());
            appendTo("UD", base + (ext == "lpuje" ? ".jud2" : ".eud2"));
        }
    }

    void setFlags(const auto& names, std::string_view text) {
        // Every name of the table gets a value, "1" when it occurs in the text and "0" otherwise,
        // so flags from an earlier pair do not linger.
        for (std::string_view n : names)
            (*direction_)[n] = text.find(n) != std::string_view::npos ? "1" : "0";
    }

    // Stores one option under the key the style uses. Table options come first, then the keys with
    // a conversion of their own, then those kept as text. A key found nowhere, such as "HTML" or
    // "LearningFile_0", is ignored.
    void applyOption(const std::string& text) {
        const std::string& key = keyString_;
        PlistValue& dir = *direction_;
        for (const NumberedTable& table : translationTables()) {
            if (key != table.xmlKey) continue;
            if (ctx_.medical) {
                dir[key] = text;
            } else {
                // An unknown word ends as the table's last number: "some" for GENE_ARTCL gives 3,
                // the place of "Default".
                std::int64_t n = static_cast<std::int64_t>(table.values.size()) - 1;
                for (std::size_t i = 0; i < table.values.size(); ++i)
                    if (table.values[i] == text) n = static_cast<std::int64_t>(i);
                dir[table.styleKey] = n;
            }
            return;
        }
        if (key == "TRAN_ABBR") {
            if (ctx_.medical)
                dir[key] = text;
            else
                dir["TOpt4"] = text == "yes";
        } else if (key == "Politeness") {
            // The reverse of the writer's word lists, with an unknown word counted as the last
            // one, number 2.
            dir["Opt1"] = text == "Da" ? 0 : text == "Desu" ? 1 : 2;
        } else if (key == "TheyTransType") {
            dir["Opt2"] = text == "Any" ? 0 : text == "Human" ? 1 : 2;
        } else if (key == "UseLearning") {
            dir["Opt3"] = text == "1" ? 1 : 2;
        } else if (key == "META_HEADER_FIX") {
            setFlags(kHeaderFixFlags, text);
        } else if (key == "FLEX_MODE") {
            setFlags(kFlexModeFlags, text);
        } else {
            for (std::string_view plain : kReadPlainKeys)
                if (key == plain) dir[key] = text;
        }
    }

    // Held by reference, so the context must outlive the reader.
    const StyleXmlContext& ctx_;
    // Points into the last element of result.styles. Adding a style may move the elements, so the
    // pointer is cleared when a Style starts and set again by the next Dir. Null means that
    // options have no place to go and are ignored.
    PlistValue* direction_ = nullptr;
    bool keyFlag_ = false;
    bool valFlag_ = false;
    bool udFlag_ = false;
    std::string keyString_;
    std::string udKeyString_;
    std::string collected_;
};

std::string_view xmlText(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Without entity replacement the parser hands attribute values over with their references still
// in them (an ampersand comes as "&#38;"); resolve character references and the predefined
// entities here.
std::string attributeValue(std::string_view raw) {
    if (raw.find('&') == std::string_view::npos) return std::string(raw);
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t semi = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        // An ampersand with no semicolon after it is ordinary text and is copied.
        if (semi == std::string_view::npos) {
            out += raw[i++];
            continue;
        }
        std::string_view ref = raw.substr(i + 1, semi - i - 1);
        std::string replacement;
        if (ref.size() > 1 && ref[0] == '#') {
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            std::string digits(ref.substr(hex ? 2 : 1));
            char* end = nullptr;
            unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The number must use up the whole reference and lie within Unicode's range. "&#38;"
            // and "&#x26;" both give an ampersand, while "&#0;" or "&#12z;" gives no replacement.
            if (!digits.empty() && end && *end == '\0' && code > 0 && code <= 0x10FFFF)
                replacement = platform::utf32ToUtf8(std::u32string(1, static_cast<char32_t>(code)));
        } else if (xmlEntityPtr e = xmlGetPredefinedEntity(reinterpret_cast<const xmlChar*>(std::string(ref).c_str()))) {
            replacement = reinterpret_cast<const char*>(e->content);
        }
        if (replacement.empty()) {
            // An unresolved reference keeps its ampersand and the loop goes on with the next
            // character, so "&foo;" comes out unchanged.
            out += raw[i++];
            continue;
        }
        out += replacement;
        i = semi + 1;
    }
    return out;
}

void onStart(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**,
             int attributeCount, int, const xmlChar** attributes) {
    std::vector<std::pair<std::string, std::string>> attrs;
    for (int i = 0; i < attributeCount; ++i) {
        // libxml2 passes five pointers for each attribute. The value is not ended by a zero byte,
        // so its length is taken from the distance between the start and end pointers.
        const xmlChar** a = attributes + i * 5;  // localname, prefix, URI, value, end
        attrs.emplace_back(std::string(xmlText(a[0])),
                           attributeValue(std::string_view(reinterpret_cast<const char*>(a[3]),
                                                           static_cast<std::size_t>(a[4] - a[3]))));
    }
    static_cast<StyleDocumentReader*>(user)->didStartElement(xmlText(localname), attrs);
}

void onEnd(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*) {
    static_cast<StyleDocumentReader*>(user)->didEndElement(xmlText(localname));
}

void onCharacters(void* user, const xmlChar* text, int length) {
    static_cast<StyleDocumentReader*>(user)->foundCharacters(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
}

// Only the five predefined entities exist: nothing the document declares is ever expanded or
// fetched.
xmlEntityPtr onGetEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }

// Parser messages are swallowed here. Failure is noticed through the return value of
// xmlParseChunk().
void onDiagnostic(void*, const char*, ...) {}

}  // namespace

// Parses a document in push mode and returns what the reader gathered. A parse error is not
// reported to the caller: the result holds whatever was read before it, and it is empty when no
// parser could be made.
StyleDocument readStyleDocument(std::string_view xml, const StyleXmlContext& context) {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });

    StyleDocumentReader reader(context);
    xmlSAXHandler handler;
    // Callbacks left at null are not called, so no document tree is built from the elements. The
    // magic number below is needed for libxml2 to use the namespace-aware start and end callbacks.
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStart;
    handler.endElementNs = onEnd;
    handler.characters = onCharacters;
    handler.getEntity = onGetEntity;
    handler.warning = onDiagnostic;
    handler.error = onDiagnostic;
    handler.fatalError = onDiagnostic;

    xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, &reader, nullptr, 0, nullptr);
    if (!parser) return std::move(reader.result);
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Fed in bounded pieces: the length argument is an int.
    constexpr std::size_t kPiece = 1 << 20;
    std::size_t offset = 0;
    // The body runs at least once, so an empty input still gets its final call with length 0. An
    // input of 2.5 MiB goes in as two full pieces and a last one of half a MiB.
    do {
        std::size_t n = std::min(kPiece, xml.size() - offset);
        bool last = offset + n == xml.size();
        // The terminating flag makes the parser report a document that ends too early.
        if (xmlParseChunk(parser, xml.data() + offset, static_cast<int>(n), last ? 1 : 0) != 0) break;
        offset += n;
        if (last) break;
    } while (true);
    // A document type declaration makes the parser keep a document of its own for the entities
    // declared there, even without tree building.
    if (parser->myDoc) xmlFreeDoc(parser->myDoc);
    xmlFreeParserCtxt(parser);
    return std::move(reader.result);
}

std::string formatStyleTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    // The format gives 19 characters for a four-digit year, which fits with its ending zero.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

std::optional<std::time_t> parseStyleTime(std::string_view text) {
    std::string s(text);
    std::tm local{};
    // strptime needs a zero-terminated string, hence the copy, and returns the first character it
    // did not use. Anything left after the seconds makes the whole text invalid.
    const char* end = strptime(s.c_str(), "%Y-%m-%d %H:%M:%S", &local);
    if (!end || *end != '\0') return std::nullopt;
    // The text does not say whether summer time applies, and -1 lets mktime() work it out from the
    // local zone.
    local.tm_isdst = -1;
    std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

}  // namespace translate
