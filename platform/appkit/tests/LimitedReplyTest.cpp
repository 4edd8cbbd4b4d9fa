// Downloads with a ceiling, against a server on this machine that sends as fast as it is read.
#include "platform/appkit/LimitedReply.h"

#include "platform/testing/support/EndlessHttpServer.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr qint64 kCeiling = qint64(1) << 20;
// What the sockets' buffers on both sides take in beyond what the program has read.
constexpr qint64 kSocketSlack = qint64(16) << 20;

// A manager whose program loses the processor just after the request went to the connection
// thread, as happens now and then on a busy machine.
class PreemptedManager : public QNetworkAccessManager {
protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* data) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return reply;
    }
};

// The body stopped at the ceiling, and the server held back once the program stopped reading,
// even while the program was busy for a second as the body came (a download that ran on past
// the ceiling had taken hundreds of megabytes by then).
TEST(LimitedReplyTest, ABodyPastTheCeilingIsEndedWhereItStandsHoweverBusyTheProgramIs) {
    testsupport::testApplication<QCoreApplication>();
    struct Case {
        const char* name;
        const char* path;
        bool preempted;
        qint64 announced;  // a Content-Length, or none when negative
    };
    for (const Case& c :
         {Case{"endless", "/", false, -1}, Case{"program preempted at the start", "/", true, -1},
          Case{"sent on to another address first", "/moved", false, -1},
          Case{"announced larger than the ceiling", "/", false, qint64(3) << 30}}) {
        SCOPED_TRACE(c.name);
        testsupport::EndlessHttpServer server(qint64(2) << 30, "application/octet-stream",
                                              c.announced);
        std::unique_ptr<QNetworkAccessManager> manager =
            c.preempted ? std::make_unique<PreemptedManager>()
                        : std::make_unique<QNetworkAccessManager>();
        std::unique_ptr<QNetworkReply> reply(
            appkit::limitedGet(*manager, QNetworkRequest(QUrl(server.url(c.path))), kCeiling));
        bool busy = false;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
            if (std::exchange(busy, true)) return;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        });
        ASSERT_TRUE(testsupport::spinUntil([&] { return reply->isFinished(); }, 60000));
        EXPECT_TRUE(appkit::replyTooLarge(*reply));
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
        EXPECT_TRUE(appkit::limitedBody(*reply).isEmpty());
        EXPECT_LT(server.sent(), kCeiling + kSocketSlack);
    }
}

TEST(LimitedReplyTest, ABodyUnderTheCeilingIsReadWhole) {
    testsupport::testApplication<QCoreApplication>();
    // Two blocks of filler after the opening tags, then the server closes.
    testsupport::EndlessHttpServer server(100 << 10, "application/octet-stream");
    PreemptedManager manager;
    std::unique_ptr<QNetworkReply> reply(
        appkit::limitedGet(manager, QNetworkRequest(QUrl(server.url("/"))), kCeiling));
    ASSERT_TRUE(testsupport::spinUntil([&] { return reply->isFinished(); }, 60000));
    EXPECT_FALSE(appkit::replyTooLarge(*reply));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    const QByteArray body = appkit::limitedBody(*reply);
    EXPECT_TRUE(body.startsWith("<?xml"));
    EXPECT_EQ(body.size() - (body.lastIndexOf('>') + 1), server.sent());
}

}  // namespace
