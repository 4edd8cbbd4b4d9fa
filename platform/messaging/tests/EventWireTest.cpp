/*
 * Checks that messages survive encoding and decoding unchanged, and that damaged bytes raise
 * WireError instead of giving a wrong message. The tests follow the receiving path: encode makes a
 * length-prefixed frame, takeFrame cuts one body off the front of a buffer, and decode reads that
 * body. A shared sample message supplies the values for the round trip and the good body that is
 * then damaged.
 */
#include "platform/messaging/EventWire.h"

#include <gtest/gtest.h>

using namespace messaging;

namespace {

// The four transaction bytes all differ, so a lost or swapped one shows up. The negative number,
// the non-ASCII path with a space and the null string in a nested list cover values that are
// easily mangled.
wire::Message sample() {
    wire::Message m;
    m.kind = wire::Kind::Event;
    m.transaction = 0x01020304;
    m.wantsReply = true;
    m.event.eventClass = fourCC("misc");
    m.event.eventID = fourCC("zSIG");
    m.event.setParam(keyDirectObject, Descriptor::textFromString(QString::fromUtf8("翻訳 text")));
    m.event.setParam(fourCC("nmbr"), Descriptor::integer(-42));
    m.event.setParam(fourCC("file"), Descriptor::file(QStringLiteral("/tmp/a b/ファイル.txt")));
    m.event.setParam(fourCC("list"), Descriptor::list({Descriptor::integer(1), Descriptor::utf8(QStringLiteral("two")),
                                                      Descriptor::list({Descriptor::utf8(QString())})}));
    return m;
}

}  // namespace

TEST(EventWire, RoundTripKeepsEveryKindOfValue) {
    const wire::Message m = sample();
    QByteArray buffer = wire::encode(m);
    const QByteArray second = wire::encode(m);
    buffer += second.left(5);  // a frame that has only begun
    auto body = wire::takeFrame(buffer);
    // Taking a frame also removes it from the buffer, so just the five begun bytes stay. They hold
    // the four-byte length and one body byte: an unfinished frame gives nothing and does not
    // throw.
    ASSERT_TRUE(body);
    EXPECT_EQ(buffer.size(), 5);
    EXPECT_FALSE(wire::takeFrame(buffer));

    const wire::Message back = wire::decode(*body);
    EXPECT_EQ(back.kind, m.kind);
    EXPECT_EQ(back.transaction, m.transaction);
    EXPECT_TRUE(back.wantsReply);
    EXPECT_EQ(back.event, m.event);
    EXPECT_EQ(back.event.param(keyDirectObject)->toString(), QString::fromUtf8("翻訳 text"));
    EXPECT_EQ(back.event.param(fourCC("nmbr"))->toInteger(), -42);
    EXPECT_EQ(back.event.param(fourCC("file"))->toFilePath(), QStringLiteral("/tmp/a b/ファイル.txt"));
    EXPECT_EQ(back.event.param(fourCC("list"))->items().size(), 3);
    EXPECT_EQ(back.event.errorNumber(), 0);
}

TEST(EventWire, TextWithoutShiftJisFormIsReplaced) {
    // The last four UTF-8 bytes are one character, held by QString as two UTF-16 units, yet it
    // must become a single question mark.
    const Descriptor d = Descriptor::textFromString(QString::fromUtf8("http://a.jp/\xF0\x9F\x98\x80"));
    EXPECT_EQ(d.type(), typeText);
    EXPECT_EQ(d.bytes(), QByteArray("http://a.jp/?"));
    EXPECT_EQ(fourCCText(fourCC("zTL7")), QStringLiteral("zTL7"));
    EXPECT_EQ(fourCCFromText(QStringLiteral("mTE8")), fourCC("mTE8"));
    EXPECT_FALSE(fourCCFromText(QStringLiteral("toolong")));
}

TEST(EventWire, DamagedMessagesAreRefused) {
    QByteArray frame = wire::encode(sample());
    QByteArray body = *wire::takeFrame(frame);
    // Every cut of a good message is refused, never read past its end.
    for (qsizetype n = 0; n < body.size(); ++n)
        EXPECT_THROW(wire::decode(QByteArrayView(body).first(n)), wire::WireError) << "cut at " << n;

    // Offsets count from the start of the body, after the length prefix is gone.
    struct Case {
        const char* what;
        qsizetype offset;
        char byte;
    };
    const Case cases[] = {
        {"magic", 0, 'X'},
        {"version", 4, 9},
        {"kind", 5, 7},
        {"parameter count", 19, char(0x7F)},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so that one changed byte alone causes the refusal.
        QByteArray bad = body;
        bad[c.offset] = c.byte;
        EXPECT_THROW(wire::decode(bad), wire::WireError) << c.what;
    }
    EXPECT_THROW(wire::decode(body + "x"), wire::WireError) << "trailing bytes";

    // A list that claims more items than the message holds.
    wire::Message m;
    m.event.setParam(keyDirectObject, Descriptor::list({Descriptor::integer(1)}));
    QByteArray f = wire::encode(m);
    QByteArray listBody = *wire::takeFrame(f);
    // The last 16 bytes are the count and its one integer item, so another item would move this
    // offset.
    listBody[listBody.size() - 16] = char(0x7F);  // high byte of the list's count
    EXPECT_THROW(wire::decode(listBody), wire::WireError);

    // Lists nested deeper than anyone sends.
    Descriptor deep = Descriptor::integer(0);
    // Wraps the integer in kMaxListDepth + 1 lists. Encoding accepts that depth; decoding refuses
    // it.
    for (int i = 0; i <= wire::kMaxListDepth; ++i) deep = Descriptor::list({deep});
    m.event.setParam(keyDirectObject, deep);
    QByteArray deepFrame = wire::encode(m);
    EXPECT_THROW(wire::decode(*wire::takeFrame(deepFrame)), wire::WireError);

    // The length is big-endian, here 2147483647, and is refused at once rather than awaited like a
    // short frame.
    QByteArray huge("\x7F\xFF\xFF\xFF", 4);
    EXPECT_THROW(wire::takeFrame(huge), wire::WireError);
}
