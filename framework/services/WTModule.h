// Hands a web address to the web browser applet.
#pragma once

#include <QString>

class WTModule {
public:
    // True when the 'misc'/'wURL' event was sent. A browser that is not running is launched
    // and waited for (the event loop keeps running meanwhile).
    static bool goWebTranslator(const QString& address);
};
