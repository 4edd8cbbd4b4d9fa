// Plays another application of the suite asking Handkit for something:
//   handkit_test_request CVT|WCL <text>
// with the path plist named in $PEER_PATHS. It writes the request, tells Handkit and ends.
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    gZelkoCommonModule = new ZelkoCommonModule;
    zelkoPathInitialize();
    zelkoPathLoadDictAndHelper(qEnvironmentVariable("PEER_PATHS"));
    gZelkoCommunication = new ZelkoCommunication;
    const QString text = QString::fromUtf8(argv[2]);
    if (qstrcmp(argv[1], "CVT") == 0)
        gZelkoCommunication->doConvert(text, QStringLiteral("mTE8"));
    else
        gZelkoCommunication->doCitySearch(text, QStringLiteral("mTE8"));
    delete gZelkoCommunication;
    zelkoPathTerminate();
    return 0;
}
