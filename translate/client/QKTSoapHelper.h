// Request envelopes of the translation web service, and the escaping of the text they carry.
//
// Every builder takes the account value first (already upper-cased by the client) and answers
// the whole SOAP 1.2 envelope, without white space between tags.
#pragma once

#include <string>
#include <string_view>

namespace translate {

// The service's own namespace, the default namespace of every operation element.
inline constexpr std::string_view kServiceNamespace = "http://ombrix.orvantide.example/Med201602/";

class QKTSoapHelper {
public:
    QKTSoapHelper() = delete;

    static std::string QKOTrans(std::string_view account, std::string_view processNumber, int styleNumber,
                                std::string_view sourceText, std::string_view userDict);
    static std::string QKOTransAlt(std::string_view account, std::string_view processNumber, int styleNumber,
                                   std::string_view sourceText, std::string_view userDict);
    static std::string QKOLearningChoice(std::string_view account, int styleNumber, std::string_view sourceText,
                                         std::string_view strTrgWord, int srcWordStart, int srcWordLen,
                                         int srcPOS, int trgPOS, int dictID, int dictWordLen);
    static std::string QKOClearLearningDic(std::string_view account, int styleNumber);
    static std::string WebTranslate(std::string_view account, std::string_view baseURL, int translationMode,
                                    std::string_view sourceHtml);
    static std::string LookUp(std::string_view account, int styleNumber, std::string_view query);
    static std::string SetTranStyle(std::string_view account, std::string_view xml);
    static std::string GetTranStyle(std::string_view account);
    static std::string HasTranStyle(std::string_view account);
    static std::string UpdateUsrDicEntry(std::string_view account, std::string_view udName,
                                         std::string_view oldXml, std::string_view newXml);
    static std::string ExportUsrDic(std::string_view account, std::string_view udName);
    static std::string ImportUsrDic(std::string_view account, std::string_view udName, std::string_view xml);
    static std::string GetUsrDicLastUpdate(std::string_view account, std::string_view udName);
    static std::string CreateUsrDic(std::string_view account, std::string_view udName);
    static std::string DeleteUsrDic(std::string_view account, std::string_view udName);

    // TAB and LF removed; "<" and ">" escaped; "&" and CR left alone.
    static std::string createSimpleEncode(std::string_view text);
    // TAB, CR, LF and every space removed; "&", '"', "<" and ">" escaped.
    static std::string createUSimpleEncode(std::string_view text);
    // As createUSimpleEncode but keeping the spaces: for whole XML documents, whose attributes
    // and text need them.
    static std::string createDocumentEncode(std::string_view text);
    // "&", '"', "<" and ">" escaped; white space kept.
    static std::string createHtmlSimpleEncode(std::string_view text);
    // Unescapes &amp; first, then &lt; &gt; &quot; &apos; &nbsp; — so a twice-escaped sign
    // comes out bare.
    static void htmlSimpleDecode(std::string& text);

private:
    // QKOTrans and QKOTransAlt differ only in their operation element.
    static std::string translationEnvelope(std::string_view operation, std::string_view account,
                                           std::string_view processNumber, int styleNumber,
                                           std::string_view sourceText, std::string_view userDict);
};

// Replaces every occurrence of `from` by `to`, scanning left to right over the original text.
void replaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace translate
