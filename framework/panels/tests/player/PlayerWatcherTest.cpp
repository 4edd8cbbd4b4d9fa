// The portable-player watcher over a mount table of our own.
#include "framework/panels/ZFWiPodController.h"

#include "platform/testing/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds volumes as plain folders in a temporary directory and writes the mount table by hand. No
// real device is needed: the watcher is given the table's path and the removable root.
class PlayerWatcherTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QString::fromStdString((dir / name.toStdString()).string()); }
    // A mounted volume below the removable root, with the given folders.
    QString volume(const QString& name, QStringList folders) {
        const QString mount = path("media/user/" + name);
        QDir().mkpath(mount);
        for (const QString& f : folders) QDir().mkpath(mount + "/" + f);
        return mount;
    }
    void writeMounts(const QByteArray& table) {
        QFile file(path("mounts"));
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(table);
    }
    static QVariantMap device(const QString& mount) { return {{"NSDevicePath", mount}}; }

    testsupport::TempDir dir;
};

}  // namespace

// The order of the table and the choice differ on purpose: PLAIN is listed before MY PLAYER but
// lacks Notes, so the later one has to win.
TEST_F(PlayerWatcherTest, OfTwoPlayersTheFirstWithNotesIsChosen) {
    const QString plain = volume("PLAIN", {"iPod_Control"});
    const QString notes = volume("MY PLAYER", {"iPod_Control", "Notes"});
    const QString stick = volume("STICK", {"Notes"});
    // This volume gets both folders, so its place outside the removable root is the one thing that
    // rules it out.
    QDir().mkpath(path("fixed/iPod_Control"));
    QDir().mkpath(path("fixed/Notes"));
    // The blank in "MY PLAYER" is written as an octal escape, as mount tables do. The watcher must
    // turn it back, or the path would not exist.
    writeMounts("/dev/sda1 / ext4 rw 0 0\n"
                "/dev/sdc1 " + path("fixed").toUtf8() + " vfat rw 0 0\n"
                "/dev/sdb1 " + plain.toUtf8() + " vfat rw 0 0\n"
                "/dev/sdd1 " + stick.toUtf8() + " vfat rw 0 0\n"
                "/dev/sde1 " + QByteArray(notes.toUtf8()).replace(" ", "\\040") + " vfat rw 0 0\n");

    ZFWiPodController watcher(path("mounts"), {path("media")});
    EXPECT_EQ(ZFWiPodController::removableVolumes(path("mounts"), {path("media")}),
              (QStringList{plain, stick, notes}));
    ASSERT_EQ(watcher.iPods().size(), 2u);  // the stick has no iPod_Control; "fixed" is not removable
    EXPECT_TRUE(watcher.hasiPod());
    EXPECT_EQ(watcher.firstiPod(), notes);
    EXPECT_EQ(watcher.notesPath(), notes + "/Notes");

    // Unmounting the chosen one leaves a player without Notes: none is chosen.
    watcher.removeDevice(device(notes));
    // PLAIN is still mounted here, so hasiPod stands for a chosen player with Notes and not for
    // any player at all.
    EXPECT_FALSE(watcher.hasiPod());
    EXPECT_TRUE(watcher.notesPath().isNull());
}

// Starts from an empty table, so the volumes made below become known through addDevice alone.
TEST_F(PlayerWatcherTest, MountsAndUnmountsMoveTheChoice) {
    writeMounts("");
    ZFWiPodController watcher(path("mounts"), {path("media")});
    EXPECT_FALSE(watcher.hasiPod());

    const QString bare = volume("BARE", {"iPod_Control"});
    const QString first = volume("FIRST", {"iPod_Control", "Notes"});
    const QString second = volume("SECOND", {"iPod_Control", "Notes"});
    // DISK has no iPod_Control folder and is refused; the result tells whether the volume was
    // taken as a player.
    EXPECT_FALSE(watcher.addDevice(device(volume("DISK", {}))));
    EXPECT_TRUE(watcher.addDevice(device(bare)));  // a player, but without Notes
    EXPECT_FALSE(watcher.hasiPod());
    EXPECT_TRUE(watcher.addDevice(device(first)));
    EXPECT_TRUE(watcher.addDevice(device(second)));
    EXPECT_EQ(watcher.firstiPod(), first);
    watcher.removeDevice(device(first));
    // FIRST was chosen because it was reported first; when it goes, the next player with Notes
    // takes over.
    EXPECT_EQ(watcher.firstiPod(), second);
    watcher.removeDevice(device(second));
    EXPECT_TRUE(watcher.notesPath().isNull());

    // A rescan finds what the table lists, without any mount report.
    writeMounts("/dev/sdb1 " + second.toUtf8() + " vfat rw 0 0\n");
    // SECOND was removed above, but its folders still exist, so the rescan can take it up again.
    EXPECT_TRUE(watcher.reloadMountedDevice());
    EXPECT_EQ(watcher.notesPath(), second + "/Notes");
}
