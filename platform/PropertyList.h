// Property lists: the configuration, request and result files of the suite.
//
// A `PlistValue` is a plain value tree; reading accepts XML and binary property lists,
// writing produces XML. The files themselves are parsed and written by libplist.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue, std::less<>>;
using PlistData = std::vector<std::uint8_t>;

// Seconds since the Unix epoch. XML property lists keep whole seconds.
struct PlistDate {
    double unixSeconds = 0;
    bool operator==(const PlistDate&) const = default;
};

class PlistError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PlistValue {
public:
    enum class Type { String, Integer, Real, Boolean, Date, Data, Array, Dict };

    PlistValue() : v_(PlistDict{}) {}
    PlistValue(std::string s) : v_(std::move(s)) {}
    PlistValue(const char* s) : v_(std::string(s)) {}
    PlistValue(std::string_view s) : v_(std::string(s)) {}
    PlistValue(std::int64_t i) : v_(i) {}
    PlistValue(int i) : v_(std::int64_t{i}) {}
    PlistValue(long long i) : v_(static_cast<std::int64_t>(i)) {}
    PlistValue(unsigned i) : v_(std::int64_t{i}) {}
    PlistValue(double d) : v_(d) {}
    PlistValue(bool b) : v_(b) {}
    PlistValue(PlistDate d) : v_(d) {}
    PlistValue(PlistData d) : v_(std::move(d)) {}
    PlistValue(PlistArray a) : v_(std::move(a)) {}
    PlistValue(PlistDict d) : v_(std::move(d)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isString() const { return type() == Type::String; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isBoolean() const { return type() == Type::Boolean; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // Typed access; throws PlistError when the value has another type.
    const std::string& string() const;
    std::int64_t integer() const;  // a real is truncated
    double real() const;           // an integer is widened
    bool boolean() const;
    const PlistDate& date() const;
    const PlistData& data() const;
    const PlistArray& array() const;
    PlistArray& array();
    const PlistDict& dict() const;
    PlistDict& dict();

    // Dictionary look-up: null when this is no dictionary or the key is absent.
    const PlistValue* find(std::string_view key) const;
    PlistValue* find(std::string_view key);
    // Typed dictionary look-ups that answer nothing for an absent key or another type.
    std::optional<std::string> stringAt(std::string_view key) const;
    std::optional<std::int64_t> integerAt(std::string_view key) const;
    std::optional<bool> booleanAt(std::string_view key) const;
    const PlistArray* arrayAt(std::string_view key) const;
    const PlistDict* dictAt(std::string_view key) const;

    // Dictionary insertion (turns a non-dictionary into an empty dictionary first).
    PlistValue& operator[](std::string_view key);

    bool operator==(const PlistValue&) const = default;

private:
    std::variant<std::string, std::int64_t, double, bool, PlistDate, PlistData, PlistArray, PlistDict> v_;
};

// Parses XML or binary property list bytes. Throws PlistError when they are neither.
PlistValue parsePlist(std::string_view bytes);
// Reads a property list file; the message of a PlistError names the file. Only a regular
// file of at most maxBytes is read.
PlistValue readPlistFile(const std::filesystem::path& file, std::uint64_t maxBytes = UINT32_MAX);
// Same, but answers nothing where the file is missing, unreadable, too large or malformed.
std::optional<PlistValue> tryReadPlistFile(const std::filesystem::path& file, std::uint64_t maxBytes = UINT32_MAX);

namespace detail {
// The same, always through the library: what the plain XML reading must agree with.
PlistValue parsePlistWithLibrary(std::string_view bytes);
}  // namespace detail

std::string toXmlPlist(const PlistValue& value);
// Writes the XML form through a temporary file beside the target, then renames it, so a
// reader never sees half a file. Throws PlistError (naming the file) when it cannot.
void writePlistFile(const std::filesystem::path& file, const PlistValue& value);

}  // namespace platform
