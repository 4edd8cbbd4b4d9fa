/*
 * Tests the converter with its rate sources and its view. A small HTTP server in the test process
 * stands in for the rate sites: pagesOn makes a localizer that turns the rate address keys into
 * addresses on that server, the controller asks for a page, and RateSources brings back the rate.
 * Further tests take the rates from an external program and type a value into the view. Server,
 * client and controller share one thread, so the tests wait with qWaitFor, which keeps events
 * running.
 */
#include "apps/handkit/core/CVTControll.h"
#include "apps/handkit/views/CVTView.h"
#include "apps/handkit/views/RateSources.h"

#include "QStringPrinter.h"
#include "ViewSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace handkit {
namespace {

const std::filesystem::path kViewUnitData = std::filesystem::path(HANDKIT_DATA_DIR) / "CVTData.plist";

// Serves the saved rate pages on 127.0.0.1; a page that is not there answers 404.
class RatePageServer : public QTcpServer {
public:
    // No port is given, so the system picks a free one; url() reads it back and is of use only
    // after this constructor.
    RatePageServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, hence the loop.
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        });
    }
    QString url(const QString& page) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(page); }

private:
    static void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        // The second word of the request line: "GET /usd.html HTTP/1.1" gives "/usd.html", whose
        // leading slash joins it to the "/rates" directory.
        const QByteArray path = request.split(' ').value(1);
        QFile page(QStringLiteral(ORVANTIDE_TEST_DATA "/rates") + QString::fromLatin1(path));
        QByteArray response;
        if (page.open(QIODevice::ReadOnly)) {
            const QByteArray body = page.readAll();
            response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\nConnection: close\r\n\r\n" + body;
        } else {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(response);
        // Closes only after the bytes still waiting have been written, so the answer is not cut
        // off.
        socket->disconnectFromHost();
    }
};

struct ConverterWindow {
    // The alert handler is connected before awake(), so an alert raised during start-up is
    // recorded too. Only the header is kept, which is a string table key when the localizer
    // returns keys unchanged or a text otherwise.
    explicit ConverterWindow(Localizer localize) : controller(defaults, std::move(localize), kViewUnitData) {
        QObject::connect(&controller, &CVTControll::alertRequested,
                         [this](const QString& header, const QString&, const QString&) { alerts << header; });
        controller.awake();
    }
    // Declared ahead of the controller because members are initialised in this order and the
    // controller is constructed with it.
    MemoryDefaults defaults;
    CVTControll controller;
    QStringList alerts;
};

// The pages are matched to the keys by position: "yAUD2JPY" is at index 2 and gets pages[2], so
// six pages are needed in the order of the keys. Other keys go to the real string table. The
// server is captured by reference and must outlive the window that holds this localizer, which is
// why the tests declare it first.
Localizer pagesOn(const RatePageServer& server, const QStringList& pages) {
    const QStringList keys = {"yUSD2JPY", "yCAD2JPY", "yAUD2JPY", "yEUR2JPY", "yGBP2JPY", "yKRW2JPY"};
    return [&server, keys, pages](const QString& key) {
        const qsizetype at = keys.indexOf(key);
        return at >= 0 ? server.url(pages[at]) : viewtest::stringTable()(key);
    };
}

TEST(ConverterView, RatePagesAreFetchedInTurnAndReadAtTheQuotedMarker) {
    viewtest::app();
    RatePageServer server;
    ConverterWindow window(pagesOn(server, {"usd.html", "cad.html", "aud.html", "eur.html", "gbp.html", "krw.html"}));
    RateSources sources(window.controller, QString());
    window.controller.getRate();
    // A blocking wait would stall the test, since the server answers from this same thread's event
    // loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.controller.rateCount() == 6; }, 10000));
    const RateDrawer& drawer = window.controller.drawer();
    EXPECT_EQ(drawer.rateFields[0], "104.12");
    EXPECT_EQ(drawer.rateFields[1], "80.5");
    EXPECT_EQ(drawer.rateFields[2], "79.611889");  // the marker without its quotes is ignored
    EXPECT_EQ(drawer.rateFields[5], "0.0935");
    EXPECT_TRUE(drawer.okEnabled);
    EXPECT_TRUE(window.alerts.isEmpty());
}

TEST(ConverterView, FailingPageStopsTheChainWithItsAlert) {
    viewtest::app();
    RatePageServer server;
    ConverterWindow window(pagesOn(server, {"usd.html", "missing.html", "aud.html", "eur.html", "gbp.html", "krw.html"}));
    RateSources sources(window.controller, QString());
    QSignalSpy requested(&window.controller, &CVTControll::rateRequested);
    window.controller.getRate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.alerts.isEmpty(); }, 10000));
    // The failure asked for no further page: the first page and the failing one were all.
    EXPECT_EQ(requested.count(), 2);
    EXPECT_EQ(window.alerts, QStringList{"getRateCautionHeader"});
    // The rate read before the failure counts and stays in its field; field 1 shows 79.159677, not
    // the 80.5 that cad.html would have given.
    EXPECT_EQ(window.controller.rateCount(), 1);
    EXPECT_EQ(window.controller.drawer().rateFields[0], "104.12");
    EXPECT_EQ(window.controller.drawer().rateFields[1], "79.159677");
}

TEST(ConverterView, RateProgramFillsTheRateFields) {
    viewtest::app();
    ConverterWindow window(viewtest::stringTable());
    // Differs from the program's rate, so the 103.81 below shows that the run replaced it.
    window.controller.setRateField(0, QStringLiteral("1"));
    RateSources sources(window.controller, QStringLiteral(HANDKIT_GETRATE));
    sources.runRateProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.controller.drawer().okEnabled; }, 10000));
    EXPECT_EQ(window.controller.drawer().rateFields[0], "103.81");
    EXPECT_EQ(window.controller.drawer().rateFields[5], "0.092341");

    RateSources missing(window.controller, QStringLiteral("/nonexistent/GetRate"));
    missing.runRateProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.alerts.isEmpty(); }, 10000));
    // One entry in the list also proves that the successful run before it raised no alert.
    EXPECT_EQ(window.alerts, QStringList{"getRateCautionHeader"});
}

TEST(ConverterView, ShowsTheResultsAndTheRateDrawer) {
    viewtest::app();
    ConverterWindow window(viewtest::stringTable());
    CVTView view(window.controller, viewtest::stringTable());
    view.resize(view.sizeHint());
    view.show();
    window.controller.changeCategory(kLength);
    window.controller.changeUnit(3);
    // The comma is a thousands separator: 1,000 is read as 1000, and with unit 3 the first result
    // is 1000 × 2.54 = 2540.
    QTest::keyClicks(view.inputField(), QStringLiteral("1,000"));
    QTest::keyClick(view.inputField(), Qt::Key_Return);
    EXPECT_EQ(view.resultField(0)->text(), "2540");
    EXPECT_TRUE(view.resultField(8)->isVisible());
    // The number of result fields shown depends on the category; for length, field 8 is in use and
    // field 9 is hidden.
    EXPECT_FALSE(view.resultField(9)->isVisible());
    EXPECT_TRUE(viewtest::savePicture(view, "handkit-converter.png"));

    window.controller.changeCategory(kCurrency);
    window.controller.openDrawer();
    // No rates are fetched in this test; OK is expected to be enabled with the user box ticked.
    window.controller.checkUserBox(true);
    EXPECT_TRUE(view.rateDrawer()->isVisible());
    EXPECT_TRUE(view.okButton()->isEnabled());
    EXPECT_TRUE(viewtest::savePicture(view, "handkit-converter-rates.png"));
}

}  // namespace
}  // namespace handkit
