// The events between the editor and the text server module, which splits, translates and
// learns English text for it. Both ends include this header.
//
//   'misc'/'svTS'  'path': the style property list (UTF-8), 'styl': the style index ('long');
//                  the style of the requests that follow
//   'misc'/'svEE'  '----': Shift-JIS text; reply '----': a list holding one TEXT item, an XML
//                  property list {"Sentence": [sentence, ...]}
//   'misc'/'svEJ'  '----': Shift-JIS text; reply '----': a list holding one TEXT item, an XML
//                  property list {"Sentence": [result sentence, ...], "DictInfoEJ": {...}}
//   'misc'/'svLE'  '----': an XML property list, the learning request
//
// A request the module cannot serve is answered with an error number and no TEXT item.
#pragma once

#include "platform/messaging/AppleEvent.h"

namespace textserver {

inline constexpr messaging::FourCC kClass = messaging::fourCC("misc");
inline constexpr messaging::FourCC kSetStyle = messaging::fourCC("svTS");
inline constexpr messaging::FourCC kSplit = messaging::fourCC("svEE");
inline constexpr messaging::FourCC kTranslate = messaging::fourCC("svEJ");
inline constexpr messaging::FourCC kLearn = messaging::fourCC("svLE");

inline constexpr messaging::FourCC kKeyPath = messaging::fourCC("path");
inline constexpr messaging::FourCC kKeyStyle = messaging::fourCC("styl");

// The module's creator code; it registers under its bundle name "TextServer" too, by which
// the editor finds it.
inline constexpr messaging::FourCC kCreator = messaging::fourCC("ZXsv");

}  // namespace textserver
