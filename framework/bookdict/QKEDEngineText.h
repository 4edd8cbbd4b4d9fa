// Book text (JIS X 0208 with control codes and gaiji) into plain Shift-JIS for a text view.
#pragma once

#include "framework/bookdict/QKEDEngine.h"

#include <string>

namespace bookdict {

// The shared pieces of every book-text walk.
namespace booktext {
constexpr unsigned kFirstGaiji = 0xA121, kFirstWideGaiji = 0xB121, kFirstJis = 0x2121;
constexpr unsigned kRightArrow = 0x222A, kDoubleArrow = 0x224D;  // → ⇒
inline const char kWideMark[] = "\x81\x94";                       // ＃
inline const char kArrowMark[] = "\x81\xA8";                      // →

// Parameter bytes that follow a control code; `firstParam` is the byte after the code.
std::size_t parameterBytes(unsigned code, uint8_t firstParam);
// A JIS character as Shift-JIS, narrowed in narrow mode where it has a narrow form.
void appendChar(std::string& out, unsigned jis, bool narrow);
}  // namespace booktext

class QKEDEngineText : public QKEDEngine {
public:
    // Writes at most outMax bytes and a NUL (out holds outMax + 1); a character that does not fit
    // whole ends the text. Returns the length written.
    virtual uint16_t epwing2ShiftJISHeaddata(const char* text, uint16_t textLength, char* out, uint16_t outMax);
    // A new NUL-terminated text (free it), or null for an empty body or no memory.
    virtual char* epwing2ShiftJISBodydata(const char* data, uint32_t length);
};

}  // namespace bookdict
