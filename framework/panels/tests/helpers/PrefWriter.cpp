// Writes `count` entries under one top-level key of a preferences file, one locked
// read-modify-write each, as an application of the suite does; the store's tests run two at once.
//   panels_test_prefwriter <file> <key> <count>
#include "framework/panels/ZFWPlistController.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: panels_test_prefwriter <file> <key> <count>\n", stderr);
        return 2;
    }
    ZFWPlistController store(QString::fromLocal8Bit(argv[1]));
    const QString key = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i)
        if (!store.setEntry(key, QStringLiteral("entry%1").arg(i), i)) return 1;
    return 0;
}
