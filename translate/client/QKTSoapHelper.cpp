/*
 * Builds the SOAP requests of the translation service as strings and holds the escaping used on
 * the way out and the unescaping used on the way back. Each builder picks an operation name, a
 * language pair and its parameters, encodes free text where the operation calls for it, and ends
 * in one common envelope function that writes the tags. The encoders and the decoder are ordered
 * lists of replacements run through replaceAll, so their results depend on the order of the
 * passes. There is no shared state.
 */
#include "translate/client/QKTSoapHelper.h"

#include <utility>
#include <vector>

namespace translate {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern would match at pos again and again without moving it, so the loop below
    // would never end.
    if (from.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        // The search goes on in the old text behind the match, so inserted text is not searched
        // again. This is what lets "&" become "&amp;" without looping: "a&b" gives "a&amp;b".
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

namespace {

struct Pass {
    std::string_view from;
    std::string_view to;
};

// Each pass works on the result of the one before. Lists that escape "&" must do so before the
// passes that insert entities: "<&" becomes "<&amp;" and then "&lt;&amp;", whereas escaping "&"
// last would turn the new "&lt;" into "&amp;lt;".
std::string applyPasses(std::string_view text, std::initializer_list<Pass> passes) {
    std::string out(text);
    for (const Pass& p : passes) replaceAll(out, p.from, p.to);
    return out;
}

// One parameter element: name and its (already escaped) text.
using Param = std::pair<std::string_view, std::string>;

// Writes the operation element with its children in a set order: language pair, account, params,
// then outputs. Texts go in exactly as given, so escaping has to be done before a value gets here.
// The outputs are the elements named for the answer, sent empty or with a filler value.
std::string envelope(std::string_view operation, std::string_view langPair, std::string_view account,
                     const std::vector<Param>& params, const std::vector<Param>& outputs) {
    std::string e =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap12:Body>";
    auto element = [&e](std::string_view name, std::string_view text) {
        e.append("<").append(name).append(">").append(text).append("</").append(name).append(">");
    };
    e.append("<").append(operation).append(" xmlns=\"").append(kServiceNamespace).append("\">");
    // An empty language pair drops the element altogether rather than sending it empty; the three
    // TranStyle operations rely on this.
    if (!langPair.empty()) element("langPair", langPair);
    element("strSerialNo", account);
    for (const auto& [name, text] : params) element(name, text);
    for (const auto& [name, text] : outputs) element(name, text);
    e.append("</").append(operation).append(">");
    e.append("</soap12:Body></soap12:Envelope>");
    return e;
}

std::string number(int n) { return std::to_string(n); }

// Modes other than 1 and 3 fall back to the plain page type, so an unknown mode still gives a
// valid type name.
std::string translationType(int mode) {
    switch (mode) {
    case 3: return "WebTranslationHeaderLink";
    case 1: return "WebTranslationInterlinear";
    default: return "WebTranslationPage";
    }
}

}  // namespace

// The source text loses its spaces as well as its tabs and line breaks here, so "a b" is sent as
// "ab". strUsrDict is still written, as an empty element, whatever the caller passes. The style
// element is called intStyle, while the learning and look-up operations use intStyleNo.
std::string QKTSoapHelper::translationEnvelope(std::string_view operation, std::string_view account,
                                               std::string_view processNumber, int styleNumber,
                                               std::string_view sourceText, std::string_view /*userDict: never sent*/) {
    return envelope(operation, "jaen", account,
                    {{"strTranNo", std::string(processNumber)},
                     {"intStyle", number(styleNumber)},
                     {"aStrSourceText", createUSimpleEncode(sourceText)},
                     {"strUsrDict", ""}},
                    {{"strResult", ""}});
}

std::string QKTSoapHelper::createSimpleEncode(std::string_view text) {
    return applyPasses(text, {{"\t", ""}, {"\n", ""}, {"<", "&lt;"}, {">", "&gt;"}});
}

// The "&" pass precedes those for quotes and angle brackets, which insert "&" themselves. For
// example, "a < b" loses its spaces first and comes out as "a&lt;b".
std::string QKTSoapHelper::createUSimpleEncode(std::string_view text) {
    return applyPasses(text, {{"\t", ""}, {"\r", ""}, {"\n", ""}, {"&", "&amp;"}, {" ", ""},
                              {"\"", "&quot;"}, {"<", "&lt;"}, {">", "&gt;"}});
}

std::string QKTSoapHelper::createDocumentEncode(std::string_view text) {
    return applyPasses(text, {{"\t", ""}, {"\r", ""}, {"\n", ""}, {"&", "&amp;"},
                              {"\"", "&quot;"}, {"<", "&lt;"}, {">", "&gt;"}});
}

std::string QKTSoapHelper::createHtmlSimpleEncode(std::string_view text) {
    return applyPasses(text, {{"&", "&amp;"}, {"\"", "&quot;"}, {"<", "&lt;"}, {">", "&gt;"}});
}

// Because "&amp;" is handled first, the later passes also see what it uncovers: "&amp;lt;" becomes
// "&lt;" and then "<". Moving that pass to the end would leave such text at "&lt;" and change what
// the element search finds. The text is changed in place.
void QKTSoapHelper::htmlSimpleDecode(std::string& text) {
    for (const Pass& p : {Pass{"&amp;", "&"}, Pass{"&lt;", "<"}, Pass{"&gt;", ">"}, Pass{"&quot;", "\""},
                          Pass{"&apos;", "'"}, Pass{"&nbsp;", " "}})
        replaceAll(text, p.from, p.to);
}

std::string QKTSoapHelper::QKOTrans(std::string_view account, std::string_view processNumber, int styleNumber,
                                    std::string_view sourceText, std::string_view userDict) {
    return translationEnvelope("QKOTrans", account, processNumber, styleNumber, sourceText, userDict);
}

std::string QKTSoapHelper::QKOTransAlt(std::string_view account, std::string_view processNumber, int styleNumber,
                                       std::string_view sourceText, std::string_view userDict) {
    return translationEnvelope("QKOTransAlt", account, processNumber, styleNumber, sourceText, userDict);
}

std::string QKTSoapHelper::QKOLearningChoice(std::string_view account, int styleNumber, std::string_view sourceText,
                                             std::string_view strTrgWord, int srcWordStart, int srcWordLen,
                                             int srcPOS, int trgPOS, int dictID, int dictWordLen) {
    return envelope("QKOLearningChoice", "jaen", account,
                    {{"intStyleNo", number(styleNumber)},
                     {"strSrcSentence", std::string(sourceText)},
                     {"strTrgWord", std::string(strTrgWord)},
                     {"lSrcWordStart", number(srcWordStart)},
                     {"lSrcWordLen", number(srcWordLen)},
                     {"lSrcPOS", number(srcPOS)},
                     {"lTrgPOS", number(trgPOS)},
                     {"lDictID", number(dictID)},
                     {"lDictWordLen", number(dictWordLen)}},
                    {{"rtnMsg", ""}});
}

std::string QKTSoapHelper::QKOClearLearningDic(std::string_view account, int styleNumber) {
    return envelope("QKOClearLearningDic", "jaen", account, {{"intStyleNo", number(styleNumber)}}, {{"rtnMsg", ""}});
}

// The one operation sent with the "enja" pair. The page goes through the encoder that keeps white
// space, since line breaks and spaces belong to the HTML being translated.
std::string QKTSoapHelper::WebTranslate(std::string_view account, std::string_view baseURL, int translationMode,
                                        std::string_view sourceHtml) {
    return envelope("QKOWebTranslate", "enja", account,
                    {{"strUrl", std::string(baseURL)},
                     {"type", translationType(translationMode)},
                     {"pageText", createHtmlSimpleEncode(sourceHtml)}},
                    {{"strReturn", ""}});
}

// The query keeps its spaces, unlike source text for translation, so a phrase of several words is
// looked up as a phrase.
std::string QKTSoapHelper::LookUp(std::string_view account, int styleNumber, std::string_view query) {
    return envelope("QKOLookUp", "jaen", account,
                    {{"intStyleNo", number(styleNumber)},
                     {"strSearchType", "ExactMatch"},
                     {"strSrcText", createSimpleEncode(query)}},
                    {{"strResult", ""}});
}

// The style document travels as escaped text inside tranStyle, not as child elements: "<a>" is
// sent as "&lt;a&gt;". Tabs and line feeds in it are dropped.
std::string QKTSoapHelper::SetTranStyle(std::string_view account, std::string_view xml) {
    return envelope("SetTranStyle", "", account, {{"tranStyle", createSimpleEncode(xml)}}, {{"strResult", ""}});
}

std::string QKTSoapHelper::GetTranStyle(std::string_view account) {
    return envelope("GetTranStyle", "", account, {}, {{"strResult", "true"}});
}

std::string QKTSoapHelper::HasTranStyle(std::string_view account) {
    return envelope("HasTranStyle", "", account, {}, {{"hasStyle", "true"}});
}

// Sends the entry both as it was and as it is to be, each as escaped XML text in its own element.
std::string QKTSoapHelper::UpdateUsrDicEntry(std::string_view account, std::string_view udName,
                                             std::string_view oldXml, std::string_view newXml) {
    return envelope("QKOUpdateUsrDicEntry", "jaen", account,
                    {{"udName", std::string(udName)},
                     {"orgUdXml", createSimpleEncode(oldXml)},
                     {"newUdXml", createSimpleEncode(newXml)}},
                    {{"rtnMsg", ""}, {"lastUpdate", ""}});
}

std::string QKTSoapHelper::ExportUsrDic(std::string_view account, std::string_view udName) {
    return envelope("QKOExportUsrDic", "jaen", account, {{"udName", std::string(udName)}}, {{"udXml", "e"}});
}

std::string QKTSoapHelper::ImportUsrDic(std::string_view account, std::string_view udName, std::string_view xml) {
    // A dictionary document loses its meaning without its spaces (attributes run together,
    // translations lose their word breaks), so it keeps them.
    return envelope("QKOImportUsrDic", "jaen", account,
                    {{"udName", std::string(udName)}, {"inUdXml", createDocumentEncode(xml)}},
                    {{"errXml", ""}, {"lastUpdate", ""}});
}

std::string QKTSoapHelper::GetUsrDicLastUpdate(std::string_view account, std::string_view udName) {
    return envelope("QKOGetUsrDicLastUpdate", "jaen", account, {{"udName", std::string(udName)}},
                    {{"lastUpdate", ""}});
}

// Asks for lastUpdate besides rtnMsg; QKTStyle reads the first on success and the second on
// failure. DeleteUsrDic has rtnMsg alone, which serves both cases there.
std::string QKTSoapHelper::CreateUsrDic(std::string_view account, std::string_view udName) {
    return envelope("QKOCreateUsrDic", "jaen", account, {{"udName", std::string(udName)}},
                    {{"rtnMsg", ""}, {"lastUpdate", ""}});
}

std::string QKTSoapHelper::DeleteUsrDic(std::string_view account, std::string_view udName) {
    return envelope("QKODeleteUsrDic", "jaen", account, {{"udName", std::string(udName)}}, {{"rtnMsg", ""}});
}

}  // namespace translate
