#include "platform/PropertyList.h"

#include "platform/PlistEpoch.h"
#include "platform/ReplacingFile.h"

#include <plist/plist.h>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include <optional>
#include <sstream>
#include <utility>

namespace platform {

namespace {

// The deepest nesting of values read (the top value is at depth 0). No list the suite writes
// or reads comes near it; a deeper one is refused before anything recurses over it.
constexpr int kMaxPlistDepth = 512;

// libplist, loaded the first time a list needs it: a program that reads only plain XML lists
// and writes its results through the stream writer (the engine) never has the loader map and
// bind it at start-up.
struct Libplist {
    decltype(&::plist_array_append_item) array_append_item;
    decltype(&::plist_array_get_item) array_get_item;
    decltype(&::plist_array_get_size) array_get_size;
    decltype(&::plist_dict_new_iter) dict_new_iter;
    decltype(&::plist_dict_next_item) dict_next_item;
    decltype(&::plist_dict_set_item) dict_set_item;
    decltype(&::plist_free) free;
    decltype(&::plist_from_bin) from_bin;
    decltype(&::plist_from_xml) from_xml;
    decltype(&::plist_get_bool_val) get_bool_val;
    decltype(&::plist_get_data_val) get_data_val;
    decltype(&::plist_get_date_val) get_date_val;
    decltype(&::plist_get_key_val) get_key_val;
    decltype(&::plist_get_node_type) get_node_type;
    decltype(&::plist_get_real_val) get_real_val;
    decltype(&::plist_get_string_val) get_string_val;
    decltype(&::plist_get_uint_val) get_uint_val;
    decltype(&::plist_is_binary) is_binary;
    decltype(&::plist_new_array) new_array;
    decltype(&::plist_new_bool) new_bool;
    decltype(&::plist_new_data) new_data;
    decltype(&::plist_new_date) new_date;
    decltype(&::plist_new_dict) new_dict;
    decltype(&::plist_new_real) new_real;
    decltype(&::plist_new_string) new_string;
    decltype(&::plist_new_uint) new_uint;
    decltype(&::plist_to_xml) to_xml;
    decltype(&::plist_to_xml_free) to_xml_free;
    // Frees the strings, data and iterators the library hands out.
    decltype(&::free) release;
};

const Libplist& libplist() {
    static const Libplist library = [] {
        void* handle = ::dlopen(ORVANTIDE_LIBPLIST_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw PlistError(std::string("cannot load the property list library: ") + ::dlerror());
        Libplist l;
        auto bind = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            if (!function) throw PlistError(std::string("the property list library lacks ") + name);
        };
        bind(l.array_append_item, "plist_array_append_item");
        bind(l.array_get_item, "plist_array_get_item");
        bind(l.array_get_size, "plist_array_get_size");
        bind(l.dict_new_iter, "plist_dict_new_iter");
        bind(l.dict_next_item, "plist_dict_next_item");
        bind(l.dict_set_item, "plist_dict_set_item");
        bind(l.free, "plist_free");
        bind(l.from_bin, "plist_from_bin");
        bind(l.from_xml, "plist_from_xml");
        bind(l.get_bool_val, "plist_get_bool_val");
        bind(l.get_data_val, "plist_get_data_val");
        bind(l.get_date_val, "plist_get_date_val");
        bind(l.get_key_val, "plist_get_key_val");
        bind(l.get_node_type, "plist_get_node_type");
        bind(l.get_real_val, "plist_get_real_val");
        bind(l.get_string_val, "plist_get_string_val");
        bind(l.get_uint_val, "plist_get_uint_val");
        bind(l.is_binary, "plist_is_binary");
        bind(l.new_array, "plist_new_array");
        bind(l.new_bool, "plist_new_bool");
        bind(l.new_data, "plist_new_data");
        bind(l.new_date, "plist_new_date");
        bind(l.new_dict, "plist_new_dict");
        bind(l.new_real, "plist_new_real");
        bind(l.new_string, "plist_new_string");
        bind(l.new_uint, "plist_new_uint");
        bind(l.to_xml, "plist_to_xml");
        bind(l.to_xml_free, "plist_to_xml_free");
        // A program that runs without the loader (the engine is linked static) gets the library
        // with a C library of its own, whose malloc is not the program's: what the library
        // allocates must go back to that one. Elsewhere the library shares the program's.
        if (::getauxval(AT_BASE) == 0)
            bind(l.release, "free");
        else
            l.release = &std::free;
        return l;
    }();
    return library;
}

struct PlistFree {
    void operator()(plist_t p) const { libplist().free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

[[noreturn]] void typeError(const char* wanted) {
    throw PlistError(std::string("property list value is not ") + wanted);
}

PlistValue fromNode(plist_t node, int depth) {
    if (depth > kMaxPlistDepth) throw PlistError("property list nested too deeply");
    switch (libplist().get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        libplist().get_bool_val(node, &b);
        return PlistValue(b != 0);
    }
    case PLIST_UINT: {
        // libplist keeps integers as 64-bit patterns; negative values come back wrapped.
        uint64_t u = 0;
        libplist().get_uint_val(node, &u);
        return PlistValue(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        libplist().get_real_val(node, &d);
        return PlistValue(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* s = nullptr;
        if (libplist().get_node_type(node) == PLIST_KEY)
            libplist().get_key_val(node, &s);
        else
            libplist().get_string_val(node, &s);
        std::string out = s ? s : "";
        libplist().release(s);
        return PlistValue(std::move(out));
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        libplist().get_data_val(node, &d, &len);
        PlistData out(reinterpret_cast<std::uint8_t*>(d), reinterpret_cast<std::uint8_t*>(d) + (d ? len : 0));
        libplist().release(d);
        return PlistValue(std::move(out));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        libplist().get_date_val(node, &sec, &usec);
        return PlistValue(PlistDate{sec + usec / 1e6 + kPlistEpochOffset});
    }
    case PLIST_ARRAY: {
        PlistArray out;
        uint32_t n = libplist().array_get_size(node);
        out.reserve(n);
        for (uint32_t i = 0; i < n; ++i) out.push_back(fromNode(libplist().array_get_item(node, i), depth + 1));
        return PlistValue(std::move(out));
    }
    case PLIST_DICT: {
        PlistDict out;
        plist_dict_iter raw = nullptr;
        libplist().dict_new_iter(node, &raw);
        // A value that cannot be read throws out of the loop: the iterator and the key go too.
        std::unique_ptr<void, decltype(&std::free)> it(raw, libplist().release);
        for (;;) {
            char* rawKey = nullptr;
            plist_t val = nullptr;
            libplist().dict_next_item(node, it.get(), &rawKey, &val);
            std::unique_ptr<char, decltype(&std::free)> key(rawKey, libplist().release);
            if (!val) break;
            out.insert_or_assign(key ? key.get() : "", fromNode(val, depth + 1));
        }
        return PlistValue(std::move(out));
    }
    default:
        throw PlistError("property list holds a value of an unsupported type");
    }
}

plist_t toNode(const PlistValue& v) {
    switch (v.type()) {
    case PlistValue::Type::String: return libplist().new_string(v.string().c_str());
    case PlistValue::Type::Integer: return libplist().new_uint(static_cast<uint64_t>(v.integer()));
    case PlistValue::Type::Real: return libplist().new_real(v.real());
    case PlistValue::Type::Boolean: return libplist().new_bool(v.boolean());
    case PlistValue::Type::Date: {
        // The list holds whole seconds in 32 bits: a date beyond that is written as the nearest
        // one it can hold.
        double t = v.date().unixSeconds - kPlistEpochOffset;
        if (!(t >= INT32_MIN)) t = std::isnan(t) ? 0 : INT32_MIN;
        if (t > INT32_MAX) t = INT32_MAX;
        const double whole = static_cast<double>(static_cast<std::int32_t>(t));  // cut towards zero
        return libplist().new_date(static_cast<int32_t>(whole), static_cast<int32_t>((t - whole) * 1e6));
    }
    case PlistValue::Type::Data: {
        const auto& d = v.data();
        return libplist().new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case PlistValue::Type::Array: {
        plist_t a = libplist().new_array();
        for (const auto& item : v.array()) libplist().array_append_item(a, toNode(item));
        return a;
    }
    case PlistValue::Type::Dict: {
        plist_t d = libplist().new_dict();
        for (const auto& [key, item] : v.dict()) libplist().dict_set_item(d, key.c_str(), toNode(item));
        return d;
    }
    }
    return nullptr;
}

}  // namespace

const std::string& PlistValue::string() const {
    if (auto p = std::get_if<std::string>(&v_)) return *p;
    typeError("a string");
}
std::int64_t PlistValue::integer() const {
    if (auto p = std::get_if<std::int64_t>(&v_)) return *p;
    if (auto p = std::get_if<double>(&v_)) return static_cast<std::int64_t>(*p);
    typeError("a number");
}
double PlistValue::real() const {
    if (auto p = std::get_if<double>(&v_)) return *p;
    if (auto p = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*p);
    typeError("a number");
}
bool PlistValue::boolean() const {
    if (auto p = std::get_if<bool>(&v_)) return *p;
    typeError("a boolean");
}
const PlistDate& PlistValue::date() const {
    if (auto p = std::get_if<PlistDate>(&v_)) return *p;
    typeError("a date");
}
const PlistData& PlistValue::data() const {
    if (auto p = std::get_if<PlistData>(&v_)) return *p;
    typeError("data");
}
const PlistArray& PlistValue::array() const {
    if (auto p = std::get_if<PlistArray>(&v_)) return *p;
    typeError("an array");
}
PlistArray& PlistValue::array() {
    if (auto p = std::get_if<PlistArray>(&v_)) return *p;
    typeError("an array");
}
const PlistDict& PlistValue::dict() const {
    if (auto p = std::get_if<PlistDict>(&v_)) return *p;
    typeError("a dictionary");
}
PlistDict& PlistValue::dict() {
    if (auto p = std::get_if<PlistDict>(&v_)) return *p;
    typeError("a dictionary");
}

const PlistValue* PlistValue::find(std::string_view key) const {
    auto d = std::get_if<PlistDict>(&v_);
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}
PlistValue* PlistValue::find(std::string_view key) {
    return const_cast<PlistValue*>(std::as_const(*this).find(key));
}

std::optional<std::string> PlistValue::stringAt(std::string_view key) const {
    auto v = find(key);
    if (v && v->isString()) return v->string();
    return std::nullopt;
}
std::optional<std::int64_t> PlistValue::integerAt(std::string_view key) const {
    auto v = find(key);
    if (v && v->isNumber()) return v->integer();
    return std::nullopt;
}
std::optional<bool> PlistValue::booleanAt(std::string_view key) const {
    auto v = find(key);
    if (v && v->isBoolean()) return v->boolean();
    return std::nullopt;
}
const PlistArray* PlistValue::arrayAt(std::string_view key) const {
    auto v = find(key);
    return v && v->isArray() ? &v->array() : nullptr;
}
const PlistDict* PlistValue::dictAt(std::string_view key) const {
    auto v = find(key);
    return v && v->isDict() ? &v->dict() : nullptr;
}

PlistValue& PlistValue::operator[](std::string_view key) {
    if (!isDict()) v_ = PlistDict{};
    auto& d = std::get<PlistDict>(v_);
    auto it = d.find(key);
    if (it == d.end()) it = d.emplace(std::string(key), PlistValue()).first;
    return it->second;
}

namespace {

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Whether a string object of a binary list holds a NUL character. The library asserts on
// such a string (its text length disagrees with strlen), so it must never see one. A list
// whose tables cannot be followed is left to the library, which refuses it.
bool binaryStringHoldsNul(std::string_view bytes) {
    constexpr std::size_t kTrailer = 32;
    if (bytes.size() < 8 + kTrailer) return false;
    const std::size_t trailer = bytes.size() - kTrailer;
    const std::size_t offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    const std::uint64_t objects = bigEndian(bytes, trailer + 8, 8);
    const std::uint64_t table = bigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || table > trailer || objects > (trailer - table) / offsetSize) return false;
    for (std::uint64_t i = 0; i < objects; ++i) {
        std::uint64_t at = bigEndian(bytes, static_cast<std::size_t>(table + i * offsetSize), offsetSize);
        if (at >= trailer) continue;
        const unsigned char marker = static_cast<unsigned char>(bytes[at]);
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6) continue;  // ASCII and UTF-16 strings
        std::uint64_t count = marker & 0x0F, start = at + 1;
        if (count == 0x0F) {
            if (start >= trailer) continue;
            const unsigned char intMarker = static_cast<unsigned char>(bytes[start]);
            const std::size_t intSize = std::size_t(1) << (intMarker & 0x0F);
            if ((intMarker >> 4) != 0x1 || intSize > 8 || start + 1 + intSize > trailer) continue;
            count = bigEndian(bytes, static_cast<std::size_t>(start + 1), intSize);
            start += 1 + intSize;
        }
        const std::uint64_t unit = kind == 0x6 ? 2 : 1;
        if (count > (trailer - std::min<std::uint64_t>(start, trailer)) / unit) continue;
        for (std::uint64_t k = 0; k < count; ++k) {
            std::size_t p = static_cast<std::size_t>(start + k * unit);
            if (bytes[p] == '\0' && (unit == 1 || bytes[p + 1] == '\0')) return true;
        }
    }
    return false;
}

// libplist recurses once per level of nesting, when it parses a list and again when it frees
// the tree, with no limit of its own: a list a few hundred thousand levels deep overflows the
// stack and ends the process. Lists are measured here without recursion before the library
// sees them.

enum class XmlNesting { Fits, TooDeep, Unclear };

// How deep the elements of an XML document nest, read as the library reads its markup: a tag
// ends at the first '>' outside double quotes (single quotes mean nothing to it), a processing
// instruction at the first "?>" outside double quotes, a comment at the first "-->", CDATA at
// the first "]]>". A reading that followed other rules could be led past a run of opening tags
// the library then walks into, so wherever the library's reading and a plain one could part -
// a quote left open inside a tag, a '<' inside one, a DOCTYPE with an internal subset - the
// answer is Unclear and the list is refused. No list the suite or a Mac writes is either.
XmlNesting xmlNesting(std::string_view s, int limit) {
    int depth = 0;
    std::size_t i = 0;
    // The markup from i up to `end`; i moves past it. False when the document ends first.
    auto region = [&](std::string_view end, std::string_view& inside) {
        const std::size_t at = s.find(end, i);
        if (at == std::string_view::npos) return false;
        inside = s.substr(i, at - i);
        i = at + end.size();
        return true;
    };
    auto evenQuotes = [](std::string_view t, char quote) {
        return std::count(t.begin(), t.end(), quote) % 2 == 0;
    };
    std::string_view inside;
    while ((i = s.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = s.substr(i);
        if (rest.starts_with("<!--")) {
            i += 4;
            if (!region("-->", inside)) break;
        } else if (rest.starts_with("<![CDATA[")) {
            i += 9;
            if (!region("]]>", inside)) break;
        } else if (rest.starts_with("<?")) {
            i += 2;
            if (!region("?>", inside)) break;
            if (!evenQuotes(inside, '"')) return XmlNesting::Unclear;
        } else if (rest.starts_with("<!DOCTYPE")) {
            i += 9;
            if (!region(">", inside)) break;
            if (!evenQuotes(inside, '"') || inside.find_first_of("[<") != std::string_view::npos)
                return XmlNesting::Unclear;
        } else if (rest.starts_with("<!")) {
            return XmlNesting::Unclear;
        } else {
            i += 1;
            if (!region(">", inside)) break;
            if (inside.find('<') != std::string_view::npos || !evenQuotes(inside, '"') || !evenQuotes(inside, '\''))
                return XmlNesting::Unclear;
            if (inside.starts_with('/'))
                --depth;
            else if (!inside.ends_with('/') && ++depth > limit)
                return XmlNesting::TooDeep;
        }
    }
    return XmlNesting::Fits;
}

// Whether the containers of a binary list nest deeper than `limit` below the top object, or
// contain themselves. A container may be referred to from several places, and the library
// unfolds each place into a copy of its own: a list whose shared containers unfold to many
// times its own references (a few kilobytes can unfold to billions) is refused too, as are
// containers whose references overlap, which would let a walk over a small file take far
// longer than its size. No writer makes either. The walk reads each container once. A list
// whose tables cannot be followed is left to the library, which refuses it.
bool binaryNestsDeeperThan(std::string_view bytes, int limit) {
    constexpr std::size_t kTrailer = 32;
    if (bytes.size() < 8 + kTrailer) return false;
    const std::size_t trailer = bytes.size() - kTrailer;
    const std::size_t offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    const std::size_t refSize = static_cast<unsigned char>(bytes[trailer + 7]);
    const std::uint64_t objects = bigEndian(bytes, trailer + 8, 8);
    const std::uint64_t top = bigEndian(bytes, trailer + 16, 8);
    const std::uint64_t table = bigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || table > trailer ||
        objects > (trailer - table) / offsetSize || top >= objects)
        return false;
    auto offsetOf = [&](std::uint64_t object) -> std::optional<std::uint64_t> {
        if (object >= objects) return std::nullopt;
        const std::uint64_t at = bigEndian(bytes, static_cast<std::size_t>(table + object * offsetSize), offsetSize);
        if (at >= trailer) return std::nullopt;
        return at;
    };
    struct Container {
        std::uint64_t refs = 0;   // where its object references start
        std::uint64_t count = 0;  // how many references (keys and values of a dictionary)
    };
    auto containerAt = [&](std::uint64_t at) -> std::optional<Container> {
        const unsigned char marker = static_cast<unsigned char>(bytes[at]);
        const unsigned kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD) return std::nullopt;  // arrays, sets, dictionaries
        std::uint64_t count = marker & 0x0F, start = at + 1;
        if (count == 0x0F) {
            if (start >= trailer) return std::nullopt;
            const unsigned char intMarker = static_cast<unsigned char>(bytes[start]);
            const std::size_t intSize = std::size_t(1) << (intMarker & 0x0F);
            if ((intMarker >> 4) != 0x1 || intSize > 8 || start + 1 + intSize > trailer) return std::nullopt;
            count = bigEndian(bytes, static_cast<std::size_t>(start + 1), intSize);
            start += 1 + intSize;
        }
        const std::uint64_t room = (trailer - start) / refSize;
        if (count > room || (kind == 0xD && count > room / 2)) return std::nullopt;
        return Container{start, kind == 0xD ? 2 * count : count};
    };

    // What a container holds, once walked: how many levels of containers lie below it, and
    // how many values it unfolds to, itself included.
    struct Measure {
        int levels = -1;  // -1 while it is being walked
        std::uint64_t values = 0;
    };
    const std::uint64_t references = trailer / refSize + objects;
    const std::uint64_t mostValues = 16 * references + 1024;
    std::uint64_t budget = references;
    std::unordered_map<std::uint64_t, Measure> measured;
    // Depth first, with an explicit stack.
    struct Frame {
        std::uint64_t at;
        Container container;
        std::uint64_t next = 0;
        Measure below{0, 1};
    };
    std::vector<Frame> stack;
    const std::optional<std::uint64_t> root = offsetOf(top);
    if (!root) return false;
    const std::optional<Container> rootContainer = containerAt(*root);
    if (!rootContainer) return false;
    measured.emplace(*root, Measure{});
    stack.push_back({*root, *rootContainer});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.container.count) {
            const Measure done = frame.below;
            measured[frame.at] = done;
            stack.pop_back();
            if (!stack.empty()) {
                Measure& parent = stack.back().below;
                parent.levels = std::max(parent.levels, done.levels + 1);
                parent.values += done.values;
                if (parent.values > mostValues) return true;
            }
            continue;
        }
        if (budget-- == 0) return true;
        const std::uint64_t object =
            bigEndian(bytes, static_cast<std::size_t>(frame.container.refs + frame.next * refSize), refSize);
        ++frame.next;
        // The level a container child stands at, the top one standing at 0.
        const auto level = static_cast<int>(stack.size());
        const std::optional<std::uint64_t> at = offsetOf(object);
        const auto known = at ? measured.find(*at) : measured.end();
        if (known != measured.end()) {
            if (known->second.levels < 0) return true;  // contains itself
            if (level + known->second.levels >= limit) return true;
            frame.below.levels = std::max(frame.below.levels, known->second.levels + 1);
            frame.below.values += known->second.values;
            if (frame.below.values > mostValues) return true;
            continue;
        }
        const std::optional<Container> child = at ? containerAt(*at) : std::nullopt;
        if (!child) {
            ++frame.below.values;
            continue;
        }
        if (level >= limit) return true;
        measured.emplace(*at, Measure{});
        stack.push_back({*at, *child});
    }
    return false;
}

// The XML property lists the suite writes and installs, read without the library: a settings
// file is read by every short job, and the library's tree and its copy into values cost more than
// the job's own start. Only the plain form is read here - the dict, array, key, string, integer,
// true and false elements, the five named entities, a prologue of an XML declaration, a DOCTYPE
// and comments. A list that holds anything else (another element or attribute, a comment or a
// character reference inside, CDATA, a carriage return, a repeated key, a number out of the
// plain range) is left whole to the library, which reads it as before.
class PlainXmlReader {
public:
    explicit PlainXmlReader(std::string_view text) : s_(text) {}

    std::optional<PlistValue> read() {
        skipProlog();
        if (!skipOpenPlist()) return std::nullopt;
        std::optional<PlistValue> root = value(0);
        if (!root) return std::nullopt;
        skipSpace();
        if (!take("</plist>")) return std::nullopt;
        skipSpace();
        if (i_ != s_.size()) return std::nullopt;
        return root;
    }

private:
    static constexpr int kMaxDepth = kMaxPlistDepth;

    bool at(std::string_view t) const { return s_.substr(i_, t.size()) == t; }
    bool take(std::string_view t) {
        if (!at(t)) return false;
        i_ += t.size();
        return true;
    }
    static bool space(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    void skipSpace() {
        while (i_ < s_.size() && space(s_[i_])) ++i_;
    }
    bool skipPast(std::string_view end) {
        std::size_t at = s_.find(end, i_);
        if (at == std::string_view::npos) return false;
        i_ = at + end.size();
        return true;
    }
    // The declaration, the document type and comments before the root, as the suite writes them.
    void skipProlog() {
        static constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        static constexpr std::string_view kDocumentType =
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
        for (;;) {
            skipSpace();
            if (take(kDeclaration) || take(kDocumentType)) continue;
            std::size_t before = i_;
            if (take("<!--") && skipPast("-->")) continue;
            i_ = before;
            return;
        }
    }
    bool skipOpenPlist() { return take("<plist version=\"1.0\">") || take("<plist>"); }

    // Character data up to the next '<', its entities replaced.
    bool text(std::string& out) {
        std::size_t end = i_;
        bool entities = false;
        for (; end < s_.size(); ++end) {
            const char c = s_[end];
            if (c == '<') break;
            if (c == '\r' || c == '>') return false;
            entities |= c == '&';
        }
        if (end == s_.size()) return false;
        std::string_view raw = s_.substr(i_, end - i_);
        if (!entities) {
            out.assign(raw);
        } else {
            static constexpr std::pair<std::string_view, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            out.clear();
            for (std::size_t k = 0; k < raw.size();) {
                if (raw[k] != '&') {
                    out += raw[k++];
                    continue;
                }
                bool known = false;
                for (auto [name, c] : kEntities)
                    if (raw.substr(k, name.size()) == name) {
                        out += c;
                        k += name.size();
                        known = true;
                        break;
                    }
                if (!known) return false;
            }
        }
        i_ = end;
        return true;
    }
    // <name>text</name>, or <name/> for an empty text.
    bool element(std::string_view name, std::string& out) {
        std::size_t before = i_;
        if (!take("<") || !take(name)) return false;
        if (take("/>")) {
            out.clear();
            return true;
        }
        if (!take(">") || !text(out) || !take("</") || !take(name) || !take(">")) {
            i_ = before;
            return false;
        }
        return true;
    }

    std::optional<PlistValue> value(int depth) {
        if (depth > kMaxDepth) return std::nullopt;
        skipSpace();
        std::string t;
        if (at("<string")) {
            if (!element("string", t)) return std::nullopt;
            return PlistValue(std::move(t));
        }
        if (at("<integer")) {
            if (!element("integer", t)) return std::nullopt;
            std::size_t k = !t.empty() && t[0] == '-' ? 1 : 0;
            // Up to 18 digits, always within 64 bits; a leading zero is the library's (octal).
            if (t.size() == k || t.size() - k > 18 || t.find_first_not_of("0123456789", k) != std::string::npos ||
                (t[k] == '0' && t.size() > k + 1))
                return std::nullopt;
            std::int64_t n = 0;
            for (std::size_t d = k; d < t.size(); ++d) n = n * 10 + (t[d] - '0');
            return PlistValue(k ? -n : n);
        }
        if (take("<true/>")) return PlistValue(true);
        if (take("<false/>")) return PlistValue(false);
        if (take("<dict/>")) return PlistValue(PlistDict{});
        if (take("<array/>")) return PlistValue(PlistArray{});
        if (take("<dict>")) {
            PlistDict dict;
            for (;;) {
                skipSpace();
                if (take("</dict>")) return PlistValue(std::move(dict));
                std::string key;
                if (!element("key", key)) return std::nullopt;
                std::optional<PlistValue> item = value(depth + 1);
                if (!item) return std::nullopt;
                if (!dict.emplace(std::move(key), std::move(*item)).second) return std::nullopt;
            }
        }
        if (take("<array>")) {
            PlistArray array;
            for (;;) {
                skipSpace();
                if (take("</array>")) return PlistValue(std::move(array));
                std::optional<PlistValue> item = value(depth + 1);
                if (!item) return std::nullopt;
                array.push_back(std::move(*item));
            }
        }
        return std::nullopt;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

PlistValue parsePlist(std::string_view bytes) {
    // An XML list never has a NUL byte at all: one that does is the library's to refuse.
    // A binary list never reads as plain XML: it is the library's too.
    if (bytes.size() >= 8 && bytes.size() <= UINT32_MAX && bytes.find('\0') == std::string_view::npos)
        if (std::optional<PlistValue> plain = PlainXmlReader(bytes).read()) return std::move(*plain);
    return detail::parsePlistWithLibrary(bytes);
}

PlistValue detail::parsePlistWithLibrary(std::string_view bytes) {
    if (bytes.size() < 8 || bytes.size() > UINT32_MAX) throw PlistError("not a property list");
    const bool binary = libplist().is_binary(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // No string of a property list may hold a NUL character: refused before the library
    // reads it. An XML list never has a NUL byte at all.
    if (binary ? binaryStringHoldsNul(bytes) : bytes.find('\0') != std::string_view::npos)
        throw PlistError("property list holds a NUL character in a string");
    // In XML the top value sits inside the plist element, and a value's own element holds
    // its children.
    if (binary) {
        if (binaryNestsDeeperThan(bytes, kMaxPlistDepth)) throw PlistError("property list nested too deeply");
    } else {
        switch (xmlNesting(bytes, kMaxPlistDepth + 2)) {
        case XmlNesting::Fits:
            break;
        case XmlNesting::TooDeep:
            throw PlistError("property list nested too deeply");
        case XmlNesting::Unclear:
            throw PlistError("not a property list: markup that cannot be read one way only");
        }
    }
    plist_t root = nullptr;
    if (binary)
        libplist().from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    else
        libplist().from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) throw PlistError("not a property list");
    PlistPtr owner(root);
    return fromNode(root, 0);
}

PlistValue readPlistFile(const std::filesystem::path& file, std::uint64_t maxBytes) {
    // Only a regular file, and no larger than the caller allows: a device or a pipe given as
    // a property list would otherwise be read without end.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw PlistError("cannot read property list " + file.string() + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw PlistError("cannot read property list " + file.string() + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw PlistError(file.string() + ": not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) throw PlistError(file.string() + ": too large for a property list");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw PlistError("cannot read property list " + file.string() + ": " + std::strerror(errno));
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read stops at the limit too.
        if (bytes.size() > maxBytes) throw PlistError(file.string() + ": too large for a property list");
    }
    try {
        return parsePlist(bytes);
    } catch (const PlistError& e) {
        throw PlistError(file.string() + ": " + e.what());
    }
}

std::optional<PlistValue> tryReadPlistFile(const std::filesystem::path& file, std::uint64_t maxBytes) {
    try {
        return readPlistFile(file, maxBytes);
    } catch (const PlistError&) {
        return std::nullopt;
    }
}

std::string toXmlPlist(const PlistValue& value) {
    PlistPtr root(toNode(value));
    char* xml = nullptr;
    uint32_t len = 0;
    libplist().to_xml(root.get(), &xml, &len);
    std::string out(xml ? xml : "", xml ? len : 0);
    libplist().to_xml_free(xml);
    return out;
}

void writePlistFile(const std::filesystem::path& file, const PlistValue& value) {
    writePlistFile(file, value, FileAccess::Shared);
}

void writePlistFile(const std::filesystem::path& file, const PlistValue& value, FileAccess access) {
    const std::string xml = toXmlPlist(value);
    detail::ReplacingFile out(file, access);
    out.write(xml);
    out.commit();
}

}  // namespace platform
