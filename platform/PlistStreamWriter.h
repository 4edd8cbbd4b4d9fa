// Writes an XML property list to a file value by value, so that a long list of results never
// has to be held whole in memory. The document is byte for byte the one `writePlistFile`
// writes for the same tree, and it reaches the file the same way: through a temporary file
// beside the target that replaces the target when `finish` succeeds.
//
//     PlistStreamWriter out(path);
//     out.beginDict();
//     out.key("Sentence");
//     out.beginArray();
//     for (...) out.value(element);
//     out.endArray();
//     out.endDict();
//     out.finish();
#pragma once

#include "platform/PropertyList.h"
#include "platform/ReplacingFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PlistStreamWriter {
public:
    // Creates the temporary file. Throws PlistError naming the file when it cannot.
    explicit PlistStreamWriter(const std::filesystem::path& file, FileAccess access = FileAccess::Shared);
    // Without a successful `finish` the target stays untouched and the temporary file goes.
    ~PlistStreamWriter() = default;

    // Each call below adds to the document at the current place. Inside a dictionary every
    // value (a container counts from its begin to its end) follows a key, and keys come in
    // strictly increasing byte order, the order a `PlistDict` keeps. The document holds one
    // top-level value. A call out of place throws PlistError; so does a failed write, which
    // also removes the temporary file.
    void beginDict();
    void endDict();
    void beginArray();
    void endArray();
    void key(std::string_view key);
    void value(const PlistValue& value);

    // A value the caller laid out with PlistLayout at depth(), the number of containers open:
    // for a caller that writes many values of one known shape without making a PlistValue of
    // each. It goes where value() would put it; its layout and key order are the caller's.
    std::size_t depth() const { return stack_.size(); }
    void laidOutValue(std::string_view xml);

    // Completes the document and puts it in place of the target.
    void finish();

private:
    struct Level {
        bool dict = false;
        bool opened = false;      // the open tag is out; until then it may still become <x/>
        bool keyPending = false;  // a dictionary's key is out, its value not yet
        bool hasKey = false;
        std::string lastKey;
    };

    [[noreturn]] void misuse(const char* what) const;
    void beforeValue();
    void openTop();
    void end(bool dict);
    void indent(std::size_t depth);
    void scalar(const PlistValue& value);
    void writeScalar(const PlistValue& value, const std::string& date, std::size_t depth);
    void writeContainer(const PlistValue& value, std::size_t depth);
    void flushIfFull();

    detail::ReplacingFile out_;
    std::string buffer_;
    std::vector<Level> stack_;
    bool rootDone_ = false;
    bool finished_ = false;
};

// Lays values out as PlistStreamWriter writes them, into a text of the caller's, one call a
// line: a container's members go one level deeper than the container. The caller gives a
// dictionary's keys in increasing byte order and writes an empty container with empty().
class PlistLayout {
public:
    PlistLayout(std::string& out, std::size_t depth) : out_(out), depth_(depth) {}

    void beginDict() { open("<dict>\n"); }
    void endDict() { close("</dict>\n"); }
    void beginArray() { open("<array>\n"); }
    void endArray() { close("</array>\n"); }
    void emptyDict() { line("<dict/>\n"); }
    void emptyArray() { line("<array/>\n"); }
    void key(std::string_view key);
    void integer(std::int64_t value);
    // A dictionary member whose value is a number: key(key) and integer(value) in one.
    void integer(std::string_view key, std::int64_t value);
    // Dictionary members whose values are numbers, as integer(key, value) gives each, appended
    // together: a result record is mostly such members.
    struct IntegerMember {
        std::string_view key;
        std::int64_t value;
    };
    void integers(std::span<const IntegerMember> members);
    void integers(std::initializer_list<IntegerMember> members) { integers(std::span(members.begin(), members.size())); }
    void string(std::string_view text);
    void boolean(bool value) { line(value ? "<true/>\n" : "<false/>\n"); }

private:
    void indent();
    char* tabs(char* line) const;
    char* shortKeyLine(char* line, std::string_view key) const;
    char* integerLine(char* line, std::int64_t value) const;
    void line(std::string_view text) {
        indent();
        out_ += text;
    }
    void open(std::string_view tag) {
        line(tag);
        ++depth_;
    }
    void close(std::string_view tag) {
        --depth_;
        line(tag);
    }

    std::string& out_;
    std::size_t depth_;
};

}  // namespace platform
