// The result property list (-r) and result text file (-Y) of a job, written while the job
// runs: each result goes out as it is appended, so memory does not grow with the length of
// the source. Both files still change only at the end of the job, as the caller expects: the
// property list through a temporary file beside it that replaces it when complete, the text
// through a spill file that is copied in place.
#pragma once

#include "platform/PlistStreamWriter.h"
#include "platform/PropertyList.h"

#include <memory>
#include <optional>
#include <string>

class ResultFiles {
public:
    // `plist` holds the keys the configuration step set; the results go into an array under
    // `arrayKey` among them.
    ResultFiles(const platform::PlistValue& plist, std::string arrayKey, const std::optional<std::string>& plistPath,
                bool withText);
    ~ResultFiles();
    ResultFiles(const ResultFiles&) = delete;
    ResultFiles& operator=(const ResultFiles&) = delete;

    // One element of the results array. For the text file a dictionary gives its "Hd" and then
    // its "Rst", as Shift-JIS.
    void append(const platform::PlistValue& element);

    // Whether elements may come laid out (appendLaidOut): a property list is being written
    // and no text file, which reads the elements' texts.
    bool LaysOut() const { return plist_ && !withText_; }
    // The depth at which an element of the results array is laid out.
    std::size_t Depth() const { return plist_ ? plist_->depth() : 0; }
    // One element laid out with platform::PlistLayout at Depth().
    void appendLaidOut(std::string_view xml);

    // Completes the property list and puts it in place; false when it could not be written.
    bool finishPlist(const platform::PlistValue& plist);
    // Writes the text to the file, created 0660 when missing and truncated; false when the
    // text could not be kept or written.
    bool finishText(const std::string& path);

private:
    void appendText(const std::string& bytes);

    std::string arrayKey_;
    std::unique_ptr<platform::PlistStreamWriter> plist_;
    bool plistFailed_ = false;

    bool withText_ = false;
    int spill_ = -1;           // unlinked temporary file; -1: the text is kept in `text_`
    std::string text_;         // the text not yet spilled
    bool textFailed_ = false;
};
