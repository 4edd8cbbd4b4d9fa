// The front of the dictionary library: starts and ends it, runs its headword, meaning and
// conjugation look-ups, decodes their result blocks, derives search keywords from headword
// labels, picks the meaning records that fit a chosen label, and formats the meaning text into
// the styled result file that the look-up panel shows.
//
// All text is Shift-JIS bytes in std::string. Plain logic: the panel's widgets read the result
// file and call these operations; nothing here draws.
//
// The result file: the formatted text (Shift-JIS, lines ended by CR, no terminator) in the file
// itself, and its style runs in a sidecar beside it named "<result file>.styl": a u16 number of
// runs, then the runs of 20 bytes each (ScrpSTElement below), all in host byte order. The
// sidecar holds what the styled-text resource 'styl' 128 holds on the platform the suite came
// from; a reader that finds no sidecar shows the text unstyled.
#pragma once

#include "framework/ejdict/WinFile.h"
#include "framework/ejdict/WinMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ejdict {

struct RGBColor {
    std::uint16_t red = 0, green = 0, blue = 0;
    bool operator==(const RGBColor&) const = default;
};

// One style run of the result file.
struct ScrpSTElement {
    std::int32_t scrpStartChar;
    std::int16_t scrpHeight;
    std::int16_t scrpAscent;
    std::int16_t scrpFont;
    std::uint8_t scrpFace;  // 0 plain, 1 bold, 3 bold and italic
    std::uint8_t filler;
    std::int16_t scrpSize;
    RGBColor scrpColor;
};
static_assert(sizeof(ScrpSTElement) == 20);

// One conjugated or base form with the label the front gives it.
struct Inflection {
    std::uint32_t type;
    std::string word;
    std::string label;
};

// The path of the style sidecar of a result file.
std::string styleSidecarPath(const std::string& resultFile);

class TarselDictionaryManager {
public:
    TarselDictionaryManager() = default;
    TarselDictionaryManager(const TarselDictionaryManager&) = delete;
    TarselDictionaryManager& operator=(const TarselDictionaryManager&) = delete;
    virtual ~TarselDictionaryManager();

    // The two user paths are accepted and not used. `resultFile` may be null.
    virtual bool InitializeDictionaries(const std::string& folder, const std::string& userEnglish,
                                        const std::string& userJapanese, const FSSpec* resultFile);
    virtual bool GetInflection(std::string word);
    virtual std::string GetOrigin(std::string word);
    virtual void DecodeInflectionData(unsigned long size, Handle block);
    virtual std::string PickupOriginData(unsigned long size, Handle block);
    virtual std::size_t CountInflectionData();
    virtual std::string GetPureInflectionData(std::size_t i, std::uint32_t* type);
    virtual std::string GetInflectionData(std::size_t i, std::uint32_t* type);
    virtual bool GetMidashiE(std::string key);
    virtual bool GetMidashiJ(std::string key);
    virtual bool DecodeMidashiData(unsigned long size, Handle block);
    virtual std::size_t CountMidashiData();
    virtual std::string GetMidashiData(std::size_t i);
    virtual std::string RebuildResultData();
    virtual std::string ExtractKeywordFromMidashiData(std::string label);
    virtual bool GetImiE2(std::string key, unsigned char filter, std::string& out);
    virtual bool GetImiJ2(std::string key, unsigned char filter, std::string& out);
    virtual std::string TryAllInflection(std::string word, unsigned char filter);
    virtual bool GetImiE(std::string key, unsigned char filter, std::string label);
    bool GetImi(bool japanese, std::string key, unsigned char filter, std::string label);
    virtual bool GetImiJ(std::string key, unsigned char filter, std::string label);
    virtual bool NewGetImiE(std::string key, unsigned char filter, std::string label);
    virtual bool NewGetImiJ(std::string key, unsigned char filter, std::string label);
    virtual std::string DecodeImiData(bool join, unsigned long size, Handle block);
    virtual std::string GetImiData();
    virtual std::string GetDebugResult();
    virtual bool OutputResultFile(const FSSpec* file, std::string text);
    virtual std::string ConvertMetaKey(std::string text, int mode);
    virtual bool SetIndexColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    virtual bool SetSubIndexColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    virtual bool SetContentsColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    virtual bool SetFontAttribute(std::string fontName, std::uint32_t size, std::uint32_t ascent,
                                  std::uint32_t lineHeight);
    virtual std::string OutputResult(std::string text);
    virtual void RemoveWordByRange(std::string& text, const std::string& open, const std::string& close);
    virtual void MakeSearchKey(std::string key, std::string label);
    virtual std::string RemoveMetaKey(std::string text);
    virtual std::string GetHeadLine(std::string text);
    virtual std::string ReplaceString(std::string text, const std::string& from, const std::string& to);

    // Read-only views for the panel and the tests.
    bool initialised() const { return initialised_ != 0; }
    const std::vector<std::string>& searchKeys() const { return searchKeys_; }
    const std::vector<std::string>& meaningRecords() const { return meaningRecords_; }
    const std::string& head() const { return head_; }
    const std::string& result() const { return result_; }
    const FSSpec& resultFile() const { return resultFile_; }
    const std::vector<ScrpSTElement>& styleRuns() const { return styleRuns_; }
    const std::vector<Inflection>& inflections() const { return inflections_; }
    RGBColor indexColor() const { return indexColor_; }
    RGBColor subIndexColor() const { return subIndexColor_; }
    RGBColor contentsColor() const { return contentsColor_; }
    const std::string& fontName() const { return fontName_; }

private:
    template <typename Call, typename Decode>
    bool listCall(const std::string& key, Call call, Decode decode);
    bool setColor(RGBColor& c, std::uint16_t r, std::uint16_t g, std::uint16_t b);
    void finishMeaning(std::string text);
    ScrpSTElement run(std::int32_t start, std::uint8_t face, RGBColor color) const;

    std::vector<std::string> searchKeys_;
    std::vector<std::string> meaningRecords_;
    std::string head_;
    std::string result_;
    FSSpec resultFile_{};
    std::string debugResult_;
    std::vector<ScrpSTElement> styleRuns_;
    std::uint8_t initialised_ = 0;
    std::vector<std::string> midashi_;
    std::vector<Inflection> inflections_;
    std::string formatted_;
    RGBColor indexColor_{65535, 0, 0};
    RGBColor subIndexColor_{0, 0, 65535};
    RGBColor contentsColor_{0, 0, 0};
    std::string fontName_;
    std::uint16_t fontNumber_ = 16384;
    std::uint32_t fontSize_ = 12;
    std::uint32_t ascent_ = 12;
    std::uint32_t lineHeight_ = 16;
};

}  // namespace ejdict
