/*
 * Builds an AppBundle from executable paths alone and checks what it answers. The staged probe
 * bundle supplies its identity, texts and resources from its own files. A path with no bundle
 * around it, or with an unreadable Info.plist, yields an invalid bundle that still has a usable
 * name and identifier.
 */
#include "AppkitTestSupport.h"

#include "platform/appkit/AppBundle.h"

#include <QDir>
#include <QFile>

using appkit::AppBundle;
using messaging::fourCC;

TEST(AppBundle, StagedBundleGivesItsInfoStringsAndResources) {
    const AppBundle bundle = AppBundle::forExecutable(kProbeProgram.toStdString());
    ASSERT_TRUE(bundle.isValid());
    EXPECT_EQ(bundle.path(), QStringLiteral(APPKIT_PROBE));
    EXPECT_EQ(bundle.name(), "AppkitProbe");
    EXPECT_EQ(bundle.identifier(), "jp.orvantide.AppkitProbe");
    EXPECT_EQ(bundle.signature(), fourCC("zPRB"));
    EXPECT_FALSE(bundle.version().isEmpty());
    EXPECT_EQ(bundle.info().stringAt("CFBundleExecutable"), "AppkitProbe");
    EXPECT_EQ(bundle.info().stringAt("ProbeCompanion"), "Probe Helper.app");  // an INFO entry

    EXPECT_EQ(bundle.localizedString("Greeting"), QStringLiteral("こんにちは"));
    // A missing key gives a null string, not the key itself, so a caller can tell that no text
    // exists.
    EXPECT_TRUE(bundle.localizedString("NoSuchKey").isNull());

    EXPECT_EQ(bundle.resourcePath("Probe", "txt"), QStringLiteral(APPKIT_PROBE "/Contents/Resources/Probe.txt"));
    EXPECT_EQ(bundle.resourcePath("Probe.txt"), bundle.resourcePath("Probe", "txt"));
    EXPECT_TRUE(bundle.resourcePath("Missing", "txt").isNull());
    // The path would lead to Contents/Info.plist, one folder above Resources.
    EXPECT_TRUE(bundle.resourcePath("../Info", "plist").isNull());  // only what lies in Resources

    // The .desktop entry starts the staged program, its path quoted.
    QFile desktop(bundle.resourcePath("AppkitProbe", "desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(entry.contains("Exec=\"" + kProbeProgram + "\"")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("Name=AppkitProbe"));
}

TEST(AppBundle, ProgramOutsideABundleOrWithADamagedInfoAnswersDefaults) {
    QTemporaryDir dir;
    const QString damaged = dir.path() + "/Damaged.app";
    QDir().mkpath(damaged + "/Contents/MacOS");
    QFile info(damaged + "/Contents/Info.plist");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("<plist><dict><key>CFBundleName");
    // Closed before the loop so that the buffered bytes are on disk when the bundle reads them.
    info.close();

    // Neither program file is created: the answers come from the path and from the plist, which
    // breaks off inside its first key.
    for (const QString& program : {dir.path() + "/loose", damaged + "/Contents/MacOS/Damaged"}) {
        SCOPED_TRACE(program.toStdString());
        const AppBundle bundle = AppBundle::forExecutable(program.toStdString());
        EXPECT_FALSE(bundle.isValid());
        EXPECT_EQ(bundle.name(), program.endsWith("loose") ? "loose" : "Damaged");
        // For example, "loose" becomes "jp.orvantide.loose".
        EXPECT_EQ(bundle.identifier(), "jp.orvantide." + bundle.name());
        EXPECT_EQ(bundle.signature(), 0u);
        EXPECT_TRUE(bundle.localizedString("Greeting").isNull());
        EXPECT_TRUE(bundle.resourcePath("Probe", "txt").isNull());
    }
}
