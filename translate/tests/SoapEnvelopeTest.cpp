/*
 * Pins the exact text of the SOAP requests that QKTSoapHelper builds and the escaping rules behind
 * them. One table pairs each call with a golden envelope, made by wrapping hand-written inner XML
 * in a fixed prefix and suffix; the strings are compared whole, so a changed element order or a
 * stray space fails. Further tables feed short inputs to the escapers and the decoder, where the
 * order of the replacement passes decides the result. Nothing is sent: the tests work on strings
 * alone.
 */
#include "translate/client/QKTSoapHelper.h"

#include <gtest/gtest.h>

#include <functional>

using translate::QKTSoapHelper;

namespace {

// Adjacent literals join with nothing between them, so the XML declaration, the envelope tag and
// the body tag must follow each other directly in the built text.
const std::string kPrefix =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap12:Body>";
const std::string kSuffix = "</soap12:Body></soap12:Envelope>";

// The inner text goes in as it stands, so it must already be escaped and in its final order. The
// namespace sits on the operation element and its children inherit it.
std::string golden(const std::string& operation, const std::string& inner) {
    return kPrefix + "<" + operation + " xmlns=\"http://ombrix.orvantide.example/Med201602/\">" + inner + "</" +
           operation + ">" + kSuffix;
}

// The call is held as a function so that it runs in the loop, next to its comparison. The name
// only labels a failure and can differ from the SOAP operation: WebTranslate expects a
// QKOWebTranslate element.
struct EnvelopeCase {
    const char* name;
    std::function<std::string()> build;
    std::string expected;
};

}  // namespace

TEST(SoapEnvelope, EveryOperationHasItsExactEnvelope) {
    const std::string acct = "AB12-CD34";
    // The lambdas capture acct by reference, which holds because they run before the test body
    // ends. Fields are not escaped alike: the QKOTrans source text loses its space and tab, while
    // the WebTranslate page text keeps its space and newline.
    const EnvelopeCase cases[] = {
        {"QKOTrans",
         [&] { return QKTSoapHelper::QKOTrans(acct, "E1", 2, "患者は 発熱\tを<訴え>た。&\"", "dict.jud2"); },
         golden("QKOTrans",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo><strTranNo>E1</strTranNo>"
                "<intStyle>2</intStyle><aStrSourceText>患者は発熱を&lt;訴え&gt;た。&amp;&quot;</aStrSourceText>"
                "<strUsrDict></strUsrDict><strResult></strResult>")},
        {"QKOTransAlt", [&] { return QKTSoapHelper::QKOTransAlt(acct, "E1", 0, "血圧。", ""); },
         golden("QKOTransAlt",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo><strTranNo>E1</strTranNo>"
                "<intStyle>0</intStyle><aStrSourceText>血圧。</aStrSourceText><strUsrDict></strUsrDict>"
                "<strResult></strResult>")},
        {"QKOLearningChoice",
         [&] { return QKTSoapHelper::QKOLearningChoice(acct, 1, "a <b> c", "fever & cold", 3, 2, 100, 7, 12, 0); },
         golden("QKOLearningChoice",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo><intStyleNo>1</intStyleNo>"
                "<strSrcSentence>a <b> c</strSrcSentence><strTrgWord>fever & cold</strTrgWord>"
                "<lSrcWordStart>3</lSrcWordStart><lSrcWordLen>2</lSrcWordLen><lSrcPOS>100</lSrcPOS>"
                "<lTrgPOS>7</lTrgPOS><lDictID>12</lDictID><lDictWordLen>0</lDictWordLen><rtnMsg></rtnMsg>")},
        {"QKOClearLearningDic", [&] { return QKTSoapHelper::QKOClearLearningDic(acct, -1); },
         golden("QKOClearLearningDic",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo><intStyleNo>-1</intStyleNo>"
                "<rtnMsg></rtnMsg>")},
        {"WebTranslate",
         [&] { return QKTSoapHelper::WebTranslate(acct, "http://x/?a=1&b=2", 3, "<p a=\"1\">&lt; x\n</p>"); },
         golden("QKOWebTranslate",
                "<langPair>enja</langPair><strSerialNo>AB12-CD34</strSerialNo><strUrl>http://x/?a=1&b=2</strUrl>"
                "<type>WebTranslationHeaderLink</type>"
                "<pageText>&lt;p a=&quot;1&quot;&gt;&amp;lt; x\n&lt;/p&gt;</pageText><strReturn></strReturn>")},
        {"LookUp", [&] { return QKTSoapHelper::LookUp(acct, 4, "a&b <c>\t\r\n"); },
         golden("QKOLookUp",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo><intStyleNo>4</intStyleNo>"
                "<strSearchType>ExactMatch</strSearchType><strSrcText>a&b &lt;c&gt;\r</strSrcText>"
                "<strResult></strResult>")},
        {"SetTranStyle", [&] { return QKTSoapHelper::SetTranStyle(acct, "<Prefs QKTime=\"t\"/>"); },
         golden("SetTranStyle",
                "<strSerialNo>AB12-CD34</strSerialNo><tranStyle>&lt;Prefs QKTime=\"t\"/&gt;</tranStyle>"
                "<strResult></strResult>")},
        {"GetTranStyle", [&] { return QKTSoapHelper::GetTranStyle(acct); },
         golden("GetTranStyle", "<strSerialNo>AB12-CD34</strSerialNo><strResult>true</strResult>")},
        {"HasTranStyle", [&] { return QKTSoapHelper::HasTranStyle(acct); },
         golden("HasTranStyle", "<strSerialNo>AB12-CD34</strSerialNo><hasStyle>true</hasStyle>")},
        {"UpdateUsrDicEntry",
         [&] { return QKTSoapHelper::UpdateUsrDicEntry(acct, "file://AB12CD34_M_0001.lpuje", "<E>a b</E>", ""); },
         golden("QKOUpdateUsrDicEntry",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo>"
                "<udName>file://AB12CD34_M_0001.lpuje</udName><orgUdXml>&lt;E&gt;a b&lt;/E&gt;</orgUdXml>"
                "<newUdXml></newUdXml><rtnMsg></rtnMsg><lastUpdate></lastUpdate>")},
        {"ExportUsrDic", [&] { return QKTSoapHelper::ExportUsrDic(acct, "file://AB12CD34_M_0001.lpuje"); },
         golden("QKOExportUsrDic",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo>"
                "<udName>file://AB12CD34_M_0001.lpuje</udName><udXml>e</udXml>")},
        {"ImportUsrDic",
         [&] {
             // The newline and tab between the tags are dropped, but the space in "heart attack"
             // stays, so an entry of several words survives. Quotes become &quot; here, while the
             // SetTranStyle case leaves them bare.
             return QKTSoapHelper::ImportUsrDic(acct, "file://AB12CD34_M_0001.lpuje",
                                                "<D version=\"2.0JE\">\n\t<B>heart attack</B></D>");
         },
         golden("QKOImportUsrDic",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo>"
                "<udName>file://AB12CD34_M_0001.lpuje</udName>"
                "<inUdXml>&lt;D version=&quot;2.0JE&quot;&gt;&lt;B&gt;heart attack&lt;/B&gt;&lt;/D&gt;</inUdXml>"
                "<errXml></errXml><lastUpdate></lastUpdate>")},
        {"GetUsrDicLastUpdate", [&] { return QKTSoapHelper::GetUsrDicLastUpdate(acct, "file://X_Y.lpuje"); },
         golden("QKOGetUsrDicLastUpdate",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo><udName>file://X_Y.lpuje</udName>"
                "<lastUpdate></lastUpdate>")},
        {"CreateUsrDic", [&] { return QKTSoapHelper::CreateUsrDic(acct, "file://AB12CD34_M_0001.jud2"); },
         golden("QKOCreateUsrDic",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo>"
                "<udName>file://AB12CD34_M_0001.jud2</udName><rtnMsg></rtnMsg><lastUpdate></lastUpdate>")},
        {"DeleteUsrDic", [&] { return QKTSoapHelper::DeleteUsrDic(acct, "file://AB12CD34_M_0001.jud2"); },
         golden("QKODeleteUsrDic",
                "<langPair>jaen</langPair><strSerialNo>AB12-CD34</strSerialNo>"
                "<udName>file://AB12CD34_M_0001.jud2</udName><rtnMsg></rtnMsg>")},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing operation by
    // name.
    for (const EnvelopeCase& c : cases) EXPECT_EQ(c.build(), c.expected) << c.name;
}

// Mode 3 gives the header-link type and mode 1 the interlinear one. The other values tried, 2, 0
// and -7, give the plain page type, so an unknown or negative mode falls back instead of failing.
TEST(SoapEnvelope, TranslationModeChoosesThePageType) {
    const struct {
        int mode;
        const char* type;
    } cases[] = {{3, "WebTranslationHeaderLink"}, {1, "WebTranslationInterlinear"}, {2, "WebTranslationPage"},
                 {0, "WebTranslationPage"},       {-7, "WebTranslationPage"}};
    for (const auto& c : cases) {
        std::string e = QKTSoapHelper::WebTranslate("A", "u", c.mode, "");
        EXPECT_NE(e.find(std::string("<type>") + c.type + "</type>"), std::string::npos) << c.mode;
    }
}

// Where & is escaped, that pass has to come before those for < and >: with & last, "<x>" would end
// as "&amp;lt;x&amp;gt;" instead of "&lt;x&gt;". The rows also fix what is removed: simple drops
// \n and \t but keeps \r and spaces, usimple drops all four, document keeps spaces but drops line
// ends, and html removes none of its whitespace.
TEST(SoapEscaping, EachEscaperAppliesItsPassesInOrder) {
    const struct {
        const char* name;
        std::string (*encode)(std::string_view);
        const char* in;
        const char* out;
    } cases[] = {
        {"simple", QKTSoapHelper::createSimpleEncode, "a&b\r\n\t<c> 'd' \"e\"", "a&b\r&lt;c&gt; 'd' \"e\""},
        {"simple keeps entities", QKTSoapHelper::createSimpleEncode, "&lt;", "&lt;"},
        {"usimple", QKTSoapHelper::createUSimpleEncode, "two words\r\n\t& \"q\" <x> 'y'",
         "twowords&amp;&quot;q&quot;&lt;x&gt;'y'"},
        {"usimple attributes", QKTSoapHelper::createUSimpleEncode, "<a b=\"1\">", "&lt;ab=&quot;1&quot;&gt;"},
        {"document keeps spaces", QKTSoapHelper::createDocumentEncode, "<a b=\"1\">x y</a>\r\n",
         "&lt;a b=&quot;1&quot;&gt;x y&lt;/a&gt;"},
        {"html", QKTSoapHelper::createHtmlSimpleEncode, "&lt; a\n\t\"b\" <c>", "&amp;lt; a\n\t&quot;b&quot; &lt;c&gt;"},
    };
    for (const auto& c : cases) {
        // The input is held in a named string so that the second check can show the escaper left
        // the caller's text unchanged.
        std::string original = c.in;
        EXPECT_EQ(c.encode(original), c.out) << c.name;
        EXPECT_EQ(original, c.in) << c.name;
    }
}

// With & first, "&amp;lt;" becomes "&lt;" and a later pass turns that into "<". The ampersand pass
// does not rescan its own output, so "&amp;amp;" stops at "&amp;".
TEST(SoapEscaping, DecodingUnescapesAmpersandsFirst) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&amp;lt;b&amp;gt;", "<b>"},          // escaped twice: the bare sign
        {"&amp;amp;", "&amp;"},                // an ampersand escaped twice keeps one escape
        {"&lt;&gt;&quot;&apos;&nbsp;", "<>\"' "},
        {"&copy; &#38;", "&copy; &#38;"},      // nothing else is touched
    };
    for (const auto& c : cases) {
        // Decoding changes its argument in place, so each row needs a string of its own.
        std::string text = c.in;
        QKTSoapHelper::htmlSimpleDecode(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}
