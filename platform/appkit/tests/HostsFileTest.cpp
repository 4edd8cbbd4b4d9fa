/*
 * Checks how the override address is read from a file named hosts that lies beside an application
 * bundle. One test feeds byte strings to the trimming alone; the other goes through the file
 * system, with the file absent, then readable, then stripped of its permissions.
 */
#include "platform/appkit/HostsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(HostsFile, AddressLosesTrailingControlBytesBlanksAndHighBytes) {
    struct Case {
        // Bytes, not text: one case ends in 0x80 0xff, which is not valid UTF-8.
        QByteArray content;
        QString address;
    } cases[] = {
        {"http://127.0.0.1:8080\n", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080 \r\n\t\n", "http://127.0.0.1:8080"},
        {"https://test.example/\x80\xff", "https://test.example/"},
        {"  https://x.example", "  https://x.example"},  // only the end is trimmed
        {"\n\n", "\n"},                                   // the first byte always stays
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(appkit::hostsAddress(c.content), c.address) << c.content.toStdString();
}

TEST(HostsFile, FileBesideTheBundleIsReadAndItsAbsenceMeansNoOverride) {
    QTemporaryDir dir;
    const QString bundle = dir.path() + "/Some.app";
    QDir().mkpath(bundle);
    EXPECT_FALSE(appkit::readHostsOverride(bundle).present);

    QFile hosts(dir.path() + "/hosts");
    ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
    hosts.write("http://127.0.0.1:4711\n");
    // Closing flushes QFile's buffer; a read before that could find the file still empty.
    hosts.close();
    const appkit::HostsOverride found = appkit::readHostsOverride(bundle);
    EXPECT_TRUE(found.present);
    EXPECT_EQ(found.address, "http://127.0.0.1:4711");

    // An unreadable file still switches test mode on, with no address.
    ASSERT_TRUE(hosts.setPermissions(QFileDevice::Permissions()));
    if (!QFile(hosts.fileName()).open(QIODevice::ReadOnly)) {  // root reads it anyway
        const appkit::HostsOverride unreadable = appkit::readHostsOverride(bundle);
        EXPECT_TRUE(unreadable.present);
        EXPECT_TRUE(unreadable.address.isEmpty());
    }
}
