// Keeps track of the mounted portable players (a removable volume with an "iPod_Control"
// folder) and chooses the one the RSS panel writes its notes to: the first one found that has
// a "Notes" folder. The mounted volumes are read from the mount table (/proc/self/mounts);
// removable ones are those mounted below /media or /run/media. One instance per process, in
// gZFWiPod, made by the first panel window controller and kept to the end of the process.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class ZFWiPodInfo {
public:
    explicit ZFWiPodInfo(const QString& path);
    bool hasNotes() const { return !notesPath_.isNull(); }
    const QString& ownPath() const { return ownPath_; }
    const QString& notesPath() const { return notesPath_; }  // null without a Notes folder

private:
    QString ownPath_;
    QString notesPath_;
};

class ZFWiPodController {
public:
    // Scans at once. `mounts`: the mount table; `roots`: where removable volumes are mounted.
    explicit ZFWiPodController(const QString& mounts = QStringLiteral("/proc/self/mounts"),
                               const QStringList& roots = {QStringLiteral("/media"), QStringLiteral("/run/media")});

    // The mount points of the table that lie below one of the roots, in table order (the
    // table's octal escapes, "\040" for a blank, decoded).
    static QStringList removableVolumes(const QString& mounts, const QStringList& roots);
    // A player: "iPod_Control" inside the path is a folder.
    static bool isiPodPath(const QString& path);

    // Forgets everything and takes every mounted removable volume again; true when a player
    // with a Notes folder was chosen.
    bool reloadMountedDevice();
    // The user info of a mount ("NSDevicePath"): false for a volume that is not a player;
    // otherwise it is kept (chosen when none is and it has Notes) and the answer is true.
    bool addDevice(const QVariantMap& userInfo);
    // The user info of an unmount: the volume is forgotten; when it was the chosen one, another
    // remaining player with Notes is chosen, if any.
    void removeDevice(const QVariantMap& userInfo);

    bool hasiPod() const { return !firstiPod_.isEmpty(); }
    const QString& firstiPod() const { return firstiPod_; }
    // The chosen player's Notes folder; null when none is chosen.
    QString notesPath() const;
    const std::vector<ZFWiPodInfo>& iPods() const { return iPodDictionary_; }

private:
    void add(const QString& path);

    QString mounts_;
    QStringList roots_;
    std::vector<ZFWiPodInfo> iPodDictionary_;  // in the order they were found
    QString firstiPod_;
};

extern ZFWiPodController* gZFWiPod;
