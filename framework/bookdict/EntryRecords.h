// Records that carry book look-up results and the pieces of a rendered entry between the book
// engine, the look-up panel and the views: a hit (WordData), a style or paragraph run
// (FontData), an image at a character position (GaijiData), a clickable run (LinkData), and
// proportional fitting of sizes (ThumbnailRect).
#pragma once

#include "framework/bookdict/Gai2Uni.h"
#include "framework/bookdict/SDicAPI.h"
#include "platform/PropertyList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bookdict {

extern const char* const QKDrumelHyakka;

class WordData {
public:
    WordData() = default;
    // Copies data, dicInfo and menu and keeps the address.
    void setData(std::string data, platform::PlistDict dicInfo, SDICADDRESS addr, platform::PlistArray menu);

    const std::string& data() const { return data_; }
    const platform::PlistDict& dicInfo() const { return dicInfo_; }
    SDICADDRESS addr() const { return addr_; }
    const platform::PlistArray& menuArray() const { return menu_; }
    const std::string& scrollY() const { return scrollY_; }
    void setScrollY(std::string s) { scrollY_ = std::move(s); }

    // A copy holds the four values; the scroll position is not carried.
    WordData copy() const;

    // The archived form: a property list {"WordDataVersion": 1, "data": bytes, "dicInfo": dict,
    // "dwBlock": int, "dwOffset": int, "menu": array}. Reading sets the scroll position to "0";
    // an archive of another version or shape is refused with an exception.
    static constexpr int kArchiveVersion = 1;
    platform::PlistValue encode() const;
    static WordData decode(const platform::PlistValue& archive);

    // Equal headword bytes and body address; the list entry, menu and scroll take no part.
    bool operator==(const WordData& other) const;

    bool isMenuData() const;
    bool isDrumelHyakka() const;

    // The headword as text, special characters shown as "＃" (or "#" in narrow text).
    std::u16string allocStringOnly() const;
    // The same with the table's inline escapes resolved; `count` receives the characters made.
    std::u16string allocStringOnly(const Gai2Uni* table, int* count) const;

private:
    std::string data_;
    platform::PlistDict dicInfo_;
    SDICADDRESS addr_;
    platform::PlistArray menu_;
    std::string scrollY_;
};

class FontData {
public:
    enum Type : int32_t {
        Text = 2, Emphasis = 3, Decoration2 = 4, Decoration1 = 5, Decoration4 = 6,
        SubHead = 7, Sub = 8, SubRef = 9, SuperHead = 10, Super = 11, SuperRef = 12,
        Head = 13, GaijiPlace = 14, Paragraph = 15, Link = 16, PicturePlace = 17, MenuParagraph = 18
    };
    void setFont(int32_t type, uint32_t start, uint32_t end);
    void setParagraph(uint32_t indent, uint32_t start, uint32_t end);
    void setMenuParagraph(uint32_t indent, uint32_t start, uint32_t end);
    int32_t getType() const { return type_; }
    // {location, length}
    std::pair<uint32_t, uint32_t> getRange() const { return {start_, end_ - start_}; }
    float getIndent() const { return (float(indent_) - 1.0f) * 10.0f; }
    uint32_t indent() const { return indent_; }

private:
    int32_t type_ = 0;
    uint32_t indent_ = 0, start_ = 0, end_ = 0;
};

struct SizeF {
    double width = 0, height = 0;
    bool operator==(const SizeF&) const = default;
};
struct RectF {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectF&) const = default;
};

// Proportional fitting of a size into a box.
struct ThumbnailRect {
    static SizeF thumbnailRect(SizeF size, SizeF maxSize);
    static SizeF withWidth(SizeF size, double w);
    static SizeF withHeight(SizeF size, double h);
    static RectF area(SizeF size, RectF rect);
};

// An image standing at one character of a rendered body: the image file bytes as the engine
// gave them (any format the display reads), or a named image of the application.
class GaijiData {
public:
    void setImageData(std::vector<uint8_t> data, int32_t location, bool frame);
    void setImageName(std::string name, int32_t location, bool frame);
    void setSizeFit(SizeF size) { size_ = size; }
    void setSizeKanjiView(SizeF size) { size_ = size; }
    // Fits the image's current size into the box.
    void setSize(SizeF box) { size_ = ThumbnailRect::thumbnailRect(size_, box); }
    int32_t getLocation() const { return location_; }
    const std::vector<uint8_t>& imageData() const { return data_; }
    const std::string& imageName() const { return name_; }
    bool hasImage() const { return !data_.empty() || !name_.empty(); }
    bool useFrame() const { return frame_; }
    SizeF size() const { return size_; }

private:
    int32_t location_ = 0;
    std::vector<uint8_t> data_;
    std::string name_;
    bool frame_ = false;
    SizeF size_;
};

class LinkData {
public:
    enum Type : int32_t { Honbun = 0, Zuban = 1, Sound = 2, Menu = 3, URL = 4, Color = 5, Movie = 6, Mark = 7, Sound2 = 8 };

    void set(SDICHANDLE engine, int32_t type, uint32_t block, uint32_t offset, void* sender, uint32_t start,
             uint32_t end);
    void setWithIndex(SDICHANDLE engine, int32_t type, uint32_t block, uint32_t offset, uint32_t index,
                      void* sender, uint32_t start, uint32_t end, bool singleGoho = false);
    void setWithNumber(SDICHANDLE engine, int32_t type, uint32_t block, uint32_t offset, int32_t number,
                       void* sender, uint32_t start, uint32_t end);
    void setWithAddrArray(SDICHANDLE engine, int32_t type, std::vector<SDICADDRESS> addrs, uint32_t index,
                          void* sender, uint32_t start, uint32_t end, bool singleGoho);
    // The URL is read as ASCII up to its NUL.
    void setURL(SDICHANDLE engine, int32_t type, const char* url, void* sender, uint32_t start, uint32_t end);
    void setMovie(SDICHANDLE engine, int32_t type, uint32_t width, uint32_t height, std::string file,
                  std::string name, void* sender, uint32_t start, uint32_t end);
    void setColor(int32_t type, uint32_t block, uint32_t offset, uint32_t index, uint8_t red, uint8_t green,
                  uint8_t blue, std::string munsell, std::string name, void* sender, uint32_t start, uint32_t end);

    void* sender() const { return sender_; }
    SDICHANDLE engine() const { return engine_; }
    int32_t type() const { return type_; }
    uint32_t block() const { return block_; }
    uint32_t offset() const { return offset_; }
    uint32_t index() const { return index_; }
    int32_t number() const { return number_; }
    const std::string& url() const { return url_; }
    const std::string& colorName() const { return colorName_; }
    const std::string& munsellString() const { return munsell_; }
    uint32_t sizeWidth() const { return sizeWidth_; }
    uint32_t sizeHeight() const { return sizeHeight_; }
    const std::string& movieFile() const { return movieFile_; }
    const std::string& movieName() const { return movieName_; }
    bool singleGoho() const { return singleGoho_; }
    const std::vector<SDICADDRESS>& addrArray() const { return addrArray_; }
    std::pair<uint32_t, uint32_t> range() const { return {start_, end_ - start_}; }
    // red, green, blue, alpha in 0..1
    std::array<double, 4> color() const { return {red_ / 255.0, green_ / 255.0, blue_ / 255.0, 1.0}; }

    bool isHonbun() const { return type_ == Honbun; }
    bool isZuban() const { return type_ == Zuban; }
    bool isSound() const { return type_ == Sound; }
    bool isMenu() const { return type_ == Menu; }
    bool isURL() const { return type_ == URL; }
    bool isColor() const { return type_ == Color; }
    bool isMovie() const { return type_ == Movie; }
    bool isMark() const { return type_ == Mark; }
    bool isSound2() const { return type_ == Sound2; }

private:
    SDICHANDLE engine_ = nullptr;
    int32_t type_ = 0;
    uint32_t block_ = 0, offset_ = 0, index_ = 0;
    int32_t number_ = 0;
    void* sender_ = nullptr;
    uint32_t start_ = 0, end_ = 0;
    std::string url_;
    uint8_t red_ = 0, green_ = 0, blue_ = 0;
    std::string munsell_, colorName_;
    uint32_t sizeWidth_ = 0, sizeHeight_ = 0;
    std::string movieFile_, movieName_;
    bool singleGoho_ = false;
    std::vector<SDICADDRESS> addrArray_;
};

}  // namespace bookdict
