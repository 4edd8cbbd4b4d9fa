/*
 * Tests the choice between the online help page and the page installed on disk. The fixture runs a
 * small web server on its own thread and makes its address the home page in the path plist, which
 * the help code probes to decide whether the machine is online. When neither page is available an
 * alert is expected, which the fixture collects in place of showing it. The probe timeout and the
 * alert presenter are static settings of the help class, so the fixture sets them before each test
 * and puts them back afterwards.
 */
#include "framework/services/ZelkoEiwaOnlineHelp.h"

#include "MessagingTestSupport.h"
#include "framework/services/FrameworkResources.h"

#include <QFileInfo>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A web server on 127.0.0.1 for the probe: "/" is a page, "/silent" never answers, anything
// else is 404.
class LocalWebServer {
public:
    // The socket is already listening when the constructor returns, so a client may connect before
    // the thread first polls; the connection waits in the queue.
    LocalWebServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero, which makes bind pick a free one. getsockname then tells which
        // it was, so that url() can name it.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalWebServer() {
        // The order matters: the flag ends the loops in serve(), join waits until the thread no
        // longer uses the socket, and only then is it closed.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }
    // Counts accepted connections, before anything is read from them, so even a probe that sends
    // nothing would show.
    int requests() const { return requests_; }

private:
    // Connections are served one after another on a single thread. A client of "/silent" therefore
    // holds up later ones until the server is destroyed.
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The short wait lets the loop notice stop_ within about 50 ms when no client comes.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            ++requests_;
            std::string request;
            char buf[1024];
            // A request may arrive in pieces, so reading goes on until the blank line that ends
            // the header, or until the client closes or stays quiet for a second.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 1000) <= 0) break;
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, std::size_t(n));
            }
            // The path lies between the method and the next blank. In "GET /missing HTTP/1.1" it
            // starts at index 4 and the blank is at 12, so 8 characters are taken. This counts on
            // a method of three letters.
            const std::string path = request.substr(4, request.find(' ', 4) - 4);
            std::string answer;
            if (path == "/") {
                const std::string body = "<html><body>Orvantide</body></html>";
                answer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\n\r\n" + body;
            } else if (path == "/silent") {
                while (!stop_) ::usleep(20000);
            } else {
                answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
            }
            // The answer is empty only for "/silent", which gets no byte before its connection is
            // closed.
            if (!answer.empty()) [[maybe_unused]] auto n = ::write(c, answer.data(), answer.size());
            ::close(c);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // The flag and the counter are used by both the test's thread and the server's, hence atomic.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// A port on which nobody listens.
int closedPort() {
    // Binding to port zero reserves a free port, and closing the socket releases it without ever
    // listening. A connection to it is then refused, as long as no other program takes the port in
    // between.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

class OnlineHelpTest : public MessagingTest {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        // Kept well under the usual 10 seconds, which TearDown restores, because the "/silent"
        // case waits for the whole limit.
        ZelkoEiwaOnlineHelp::setProbeTimeout(std::chrono::milliseconds(3000));
        ZelkoEiwaOnlineHelp::setAlertPresenter([this](const QString& header, const QString& contents) {
            alerts_.push_back(header + "|" + contents);
        });
    }
    void TearDown() override {
        // The presenter captures this fixture, so it must be removed before the fixture is
        // destroyed.
        ZelkoEiwaOnlineHelp::setAlertPresenter({});
        ZelkoEiwaOnlineHelp::setProbeTimeout(std::chrono::milliseconds(10000));
        MessagingTest::TearDown();
    }
    // Loads the paths again with another probe address. Pointing it at a page that is not found is
    // how the tests simulate being offline.
    void homepage(const QString& url) {
        loadPaths([&](platform::PlistValue& p) { p["OrvantideURL"]["Homepage"] = url.toStdString(); });
    }

    LocalWebServer server_;
    std::vector<QString> alerts_;
};

}  // namespace

TEST_F(OnlineHelpTest, ProbeAnswersWhetherTheHomePageCameWithinTheTimeLimit) {
    // "/silent" has to come after the other pages of the server, since its thread stays busy with
    // that connection. The two cases behind it do not need the server.
    const struct {
        QString url;
        bool online;
    } cases[] = {
        {server_.url("/"), true},
        {server_.url("/missing"), false},  // an error page is not the site
        {server_.url("/silent"), false},   // gives up after the time limit
        {QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), false},
        {QStringLiteral("file:///etc/hostname"), false},  // only the web
    };
    for (const auto& c : cases) {
        homepage(c.url);
        EXPECT_EQ(ZelkoEiwaOnlineHelp::checkOnlineHelp(), c.online) << c.url.toStdString();
    }
}

TEST_F(OnlineHelpTest, OnlinePageOrLocalPage) {
    bool internet = true;
    homepage(server_.url("/"));
    EXPECT_TRUE(ZelkoEiwaOnlineHelp::onlinehelp(ZELKO_APPLET_ZC, "Hesperon2016", &internet).isNull());
    // The flag was true before the call, so an applet without a page sets it to false and does not
    // leave it alone.
    EXPECT_FALSE(internet);
    EXPECT_EQ(server_.requests(), 0) << "no probe for an applet without a page";
    EXPECT_TRUE(ZelkoEiwaOnlineHelp::onlinehelp(22, "Hesperon2016", &internet).isNull());

    // The maker's page, as the tests' installation names it (on this machine).
    EXPECT_EQ(ZelkoEiwaOnlineHelp::onlinehelp(ZELKO_APPLET_ZEC, "Hesperon2016", &internet),
              QStringLiteral("http://127.0.0.1:9/www.orvantide.jp/support/Hesperon2016/handkit.html"));
    EXPECT_TRUE(internet);
    // The count runs over the whole test, so a single request also shows that applet 22 above
    // caused no probe. Only the home page is probed, not the help page named in the result.
    EXPECT_EQ(server_.requests(), 1);

    // Offline: the page installed with the suite.
    homepage(server_.url("/missing"));
    // The edition name goes into the online address as it is, whereas the installed page lies in
    // the folder "Hesperon". The last call below shows "OrvantideMedical" leading to that same
    // folder.
    const QString local = ZelkoEiwaOnlineHelp::onlinehelp(ZELKO_APPLET_ZEC, "Hesperon2016", &internet);
    EXPECT_FALSE(internet);
    EXPECT_EQ(local, QString::fromStdString(
                         platform::resolveInstallPath("/Library/Documentation/Help/Hesperon/handkit.html").string()));
    EXPECT_TRUE(QFileInfo::exists(local));
    EXPECT_TRUE(alerts_.empty());
    EXPECT_TRUE(ZelkoEiwaOnlineHelp::onlinehelp(ZELKO_APPLET_TE, "OrvantideMedical", &internet).endsWith("/Hesperon/ruvarodevuzi.html"));

    // Offline, and the general edition's pages are not installed here: the alert, then nothing.
    internet = true;
    EXPECT_TRUE(ZelkoEiwaOnlineHelp::onlinehelp(ZELKO_APPLET_ZEC, "ZelkoEiwa2016", &internet).isNull());
    EXPECT_FALSE(internet);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_TRUE(alerts_[0].startsWith(hesperonLocalizedString("OnlineHelp Alert Header") + "|"));
}

TEST(OnlineHelpKeys, EveryApplicationWithAPageHasAKey) {
    const struct {
        std::int32_t applet;
        const char* key;
    } rows[] = {{1, "OnlineRuvarodevuzi"}, {3, "OnlineDazedizo"},  {4, "OnlineVizuzuruz"},      {5, "OnlineDolmetra"},
                {6, "OnlineOrvantideMenu"}, {15, "OnlineOrvantideUpdater"}, {16, "OnlineFashioner"}, {17, "OnlineZodaziv"},
                {18, "OnlineHandkit"},      {20, "OnlineQuernel"},   {21, "OnlineExemplon"}};
    // A key serves twice: it belongs to the applet number, and it must also exist among the
    // localized strings.
    for (const auto& r : rows) {
        EXPECT_EQ(ZelkoEiwaOnlineHelp::helpKey(r.applet), QString::fromLatin1(r.key));
        EXPECT_FALSE(hesperonLocalizedString(r.key).isEmpty()) << r.key;
    }
    // The numbers in the gaps of the table and past its end give a null key.
    for (std::int32_t none : {0, 2, 7, 8, 9, 14, 19, 22}) EXPECT_TRUE(ZelkoEiwaOnlineHelp::helpKey(none).isNull()) << none;
}
