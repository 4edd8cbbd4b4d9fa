/*
 * Follows one exchange with the service from the request's bytes to the outcome the caller sees.
 * FakeService records what the engine posts and hands back queued replies, while the helpers that
 * find an element and read a code are also tested directly. A reply is decoded, its result code
 * read, and then either the payload is returned or the message logged.
 */
#include "TestSupport.h"

#include "translate/client/QKTEngine.h"
#include "translate/client/QKTObject.h"
#include "translate/client/QKTSoapHelper.h"

#include "platform/Unicode.h"

#include <gtest/gtest.h>

using namespace translate;
using namespace translate::testing;

TEST(Exchange, PostsTheEnvelopeAsUtf8WithItsByteLength) {
    FakeService service;
    QKTEngine engine(kAccount);
    // No reply is queued and the result is dropped, because only the recorded request matters
    // here.
    engine.translatingSentencesJ("患者は発熱を訴えた。", 0);
    ASSERT_EQ(service.transport().requests.size(), 1u);
    const HttpRequest& request = service.transport().requests[0];
    EXPECT_EQ(request.url, "https://service.test/Ombrix/Med201602/Service.asmx");
    EXPECT_EQ(request.body, QKTSoapHelper::QKOTrans(kAccountUpper, "E1", 0, "患者は発熱を訴えた。", ""));
    ASSERT_EQ(request.headers.size(), 2u);
    EXPECT_EQ(request.headers[0], (std::pair<std::string, std::string>{"Content-Type", "text/xml; charset=utf-8"}));
    EXPECT_EQ(request.headers[1].first, "Content-Length");
    // Bytes of UTF-8, not characters: the Japanese text takes three bytes a character.
    EXPECT_EQ(request.headers[1].second, std::to_string(request.body.size()));
    // Makes sure the sample can tell the two counts apart: with plain ASCII text a length in
    // characters would equal the length in bytes.
    EXPECT_GT(request.body.size(), platform::utf8ToUtf16(request.body).size());
}

TEST(Exchange, ResultCodesReadLikeDecimalIntegers) {
    // Leading whitespace and a sign are accepted, reading stops at the first character that is not
    // a digit, and no digits give 0. Values too large for an int are held at its limits. The
    // lowest is written as a subtraction because 2147483648 does not fit an int before the minus
    // applies.
    const struct {
        const char* text;
        int code;
    } cases[] = {{"  12abc", 12}, {"", 0}, {"abc", 0}, {"-3", -3}, {"+7", 7}, {"\n\t5 ", 5},
                 {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(QKTObject::readCode(c.text), c.code) << '"' << c.text << '"';
}

TEST(Exchange, ElementsAreFoundByFirstOpeningAndFirstClosingTag) {
    EXPECT_EQ(QKTObject::elementText("<a>x</a><a>y</a>", "a"), "x");
    EXPECT_EQ(QKTObject::elementText("<r><a> sp </a></r>", "a"), " sp ");
    EXPECT_EQ(QKTObject::elementText("x</a>", "a"), std::nullopt);
    EXPECT_EQ(QKTObject::elementText("<a>x", "a"), std::nullopt);
    EXPECT_EQ(QKTObject::elementText("</a><a>", "a"), std::nullopt);  // closing before opening
    EXPECT_EQ(QKTObject::elementText("<A>x</A>", "a"), std::nullopt);  // case counts
}

TEST(Exchange, RepliesEndAsNoReplyNoResultSuccessOrFailure) {
    FakeService service;
    QKTEngine engine(kAccount);
    LogCapture log;
    // No body at all, a reply without the opening result tag, an HTTP error page: nothing.
    service.noReply();
    EXPECT_EQ(engine.lookup(0, "発熱"), std::nullopt);
    // The closing result tag is added without its opening one, so a search for the closing tag
    // alone would take this for a result.
    service.reply(FakeService::envelope("QKOLookUp", {{"strResult", "x"}}) + "</QKOLookUpResult>");
    EXPECT_EQ(engine.lookup(0, "発熱"), std::nullopt);
    service.reply("<html><body>500 Internal Server Error</body></html>");
    EXPECT_EQ(engine.lookup(0, "発熱"), std::nullopt);
    EXPECT_TRUE(log.lines.empty());
    // An empty result element is code 0: success.
    service.reply(FakeService::envelope("QKOLookUp", {{"QKOLookUpResult", ""}, {"strResult", "fever"}}));
    EXPECT_EQ(engine.lookup(0, "発熱"), "fever");
    // Success without the payload element: nothing.
    service.reply(FakeService::envelope("QKOLookUp", {{"QKOLookUpResult", "0"}}));
    EXPECT_EQ(engine.lookup(0, "発熱"), std::nullopt);
    // A code with letters after it; the message is logged with the code.
    service.reply(FakeService::envelope("QKOLookUp", {{"QKOLookUpResult", "  12ab"}, {"strResult", "No entry"}}));
    EXPECT_EQ(engine.lookup(0, "発熱"), std::nullopt);
    service.reply(FakeService::envelope("QKOLookUp", {{"QKOLookUpResult", "4"}}));
    EXPECT_EQ(engine.lookup(0, "発熱"), std::nullopt);
    // The replies without a result and the success without a payload logged nothing; only the two
    // failure codes did, the second without a message.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Lookup:No entry(12)", "Lookup:(4)"}));
}

TEST(Exchange, TheReplyIsDecodedBeforeItIsRead) {
    FakeService service;
    QKTEngine engine(kAccount);
    // A payload escaped once by the service comes back unescaped; one escaped twice, bare.
    service.reply(FakeService::envelope("QKOLookUp",
                                        {{"QKOLookUpResult", "0"}, {"strResult", "a &amp;lt;b&amp;gt; &amp;amp; c"}}));
    // Two levels are undone for angle brackets, &amp;lt; to &lt; to a bare sign, but only one for
    // ampersands: &amp;amp; ends as &amp;.
    EXPECT_EQ(engine.lookup(0, "x"), "a <b> &amp; c");
}

TEST(Exchange, NoAddressMeansNoReply) {
    ServiceSettings none;
    setServiceSettings(none);
    // Takes away any fake transport, so that the empty address alone decides the outcome.
    setSoapTransport(nullptr);
    QKTEngine engine(kAccount);
    EXPECT_EQ(engine.serviceURL(), "");
    EXPECT_EQ(engine.lookup(0, "x"), std::nullopt);
}
