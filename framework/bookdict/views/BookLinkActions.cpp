/*
 * Turns a followed picture or sound link into a picture window or a playing clip. Both paths begin
 * with codeOfLink, which reads the entry's body again through the link's engine and address and
 * keeps the part from the link's index on; the media readers then take caption and data out of
 * that part. Buffers handed out by the readers get an owner before the result code is looked at,
 * so the failing returns release them too.
 */
#include "framework/bookdict/views/BookLinkActions.h"

#include "framework/bookdict/BookLayout.h"
#include "framework/bookdict/JapaneseCode.h"
#include "framework/bookdict/views/SoundPlayer.h"
#include "framework/bookdict/views/ZelkoResultView.h"
#include "framework/services/FrameworkResources.h"
#include "platform/MacJapanese.h"
#include "platform/Unicode.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace bookdict {

namespace {

// For bodies and captions, which are freed with the C library; picture and sound data goes through
// ArrayFreer, and the two must not be swapped.
struct Freer {
    void operator()(void* p) const { std::free(p); }
};
struct ArrayFreer {
    void operator()(uint8_t* p) const { SDicFreeArray(p); }
};

// The body of the link's entry from the link's code on. The media readers look for the end of a
// caption well past the code, so the copy has room behind the body: a code at the end of a
// damaged body is never read past its buffer.
std::optional<std::vector<uint8_t>> codeOfLink(const LinkData& link) {
    if (!link.engine()) return std::nullopt;
    SDICADDRESS at{link.block(), link.offset()};
    char* body = nullptr;
    uint32_t length = 0;
    if (SDicGetBodyData(link.engine(), &at, &body, &length) != 0 || !body) return std::nullopt;
    std::unique_ptr<char, Freer> owned(body);
    // An index equal to the length is refused too, so the copy starts on a real byte of the body.
    if (link.index() >= length) return std::nullopt;
    std::vector<uint8_t> code(reinterpret_cast<uint8_t*>(body) + link.index(), reinterpret_cast<uint8_t*>(body) + length);
    // The added room is zero-filled: a 100-byte body with index 30 gives 70 body bytes, then
    // kMaxLabelBytes + 64 zeros.
    code.resize(code.size() + layout::media::kMaxLabelBytes + 64, 0);
    return code;
}

// The caption goes from the book's JIS to Shift JIS, with the book's ID given to the conversion,
// then through UTF-32 to UTF-16 for QString.
QString captionText(const char* label, uint32_t length, SDICHANDLE engine) {
    if (!label || length == 0) return {};
    std::string sjis = GFnConvJIS2SJIS(std::string_view(label, length), length, false, false, SDicGetDicID(engine));
    return QString::fromStdU16String(platform::utf32ToUtf16(platform::macjapanese::decode(sjis).text));
}

}  // namespace

bool showLinkedPicture(const LinkData& link, ZelkoResultView* view) {
    if (!view) return false;
    auto code = codeOfLink(link);
    if (!code) return false;
    char* label = nullptr;
    uint32_t labelLength = 0, length = 0;
    uint8_t* data = nullptr;
    uint32_t rc = SDicGetPictureData(link.engine(), code->data(), &label, &labelLength, &data, &length);
    std::unique_ptr<char, Freer> ownedLabel(label);
    std::unique_ptr<uint8_t, ArrayFreer> ownedData(data);
    if (rc != 0 || !data) return false;

    QString title = captionText(label, labelLength, link.engine());
    if (title.isEmpty()) title = hesperonLocalizedString(QStringLiteral("Zu"));
    auto window = std::make_unique<ZelkoPictView>();
    // The image is decoded before the window is handed over, so bytes that are no image never
    // reach the view's list.
    if (!window->setData(std::vector<uint8_t>(data, data + length), title)) return false;
    view->addPictView(std::move(window), link.index());
    return true;
}

bool playLinkedSound(const LinkData& link, SoundPlayer* player) {
    auto code = codeOfLink(link);
    if (!code) return false;
    char* label = nullptr;
    uint32_t labelLength = 0, length = 0;
    uint8_t* data = nullptr;
    uint32_t rc = SDicGetStreamData(link.engine(), code->data(), &label, &labelLength, &data, &length);
    std::unique_ptr<char, Freer> ownedLabel(label);
    std::unique_ptr<uint8_t, ArrayFreer> ownedData(data);
    if (rc != 0 || !data) return false;
    // The bytes may be freed on return, because play has written them to a file by then.
    if (player) return player->play(data, length) == SoundPlayer::Started;
    return ImportWAVDataFromMemory(data, int32_t(length)) == SoundPlayer::Started;
}

}  // namespace bookdict
