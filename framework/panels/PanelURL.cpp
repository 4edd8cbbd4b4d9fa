#include "framework/panels/PanelURL.h"

#include <QByteArray>

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

QString escapeURLForUse(const QString& address) {
    // Unreserved and reserved characters of a URL stay as they are.
    static const QByteArray kept = "!#$&'()*+,/:;=?@[]~-._";
    const QByteArray utf8 = address.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) ||
                           (u < 0x80 && kept.contains(c));
        const bool escape = c == '%' && i + 2 < utf8.size() && isHex(utf8[i + 1]) && isHex(utf8[i + 2]);
        if (plain || escape) {
            out += c;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return QString::fromLatin1(out);
}
