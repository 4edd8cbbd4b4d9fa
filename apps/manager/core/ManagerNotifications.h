// The in-process notifications through which the suite manager's controllers talk, spelled as
// the style manager and the synchronisation expect them.
#pragma once

#include <QString>

namespace manager {

inline const QString kSendPlistNoti = QStringLiteral("SendPlistNoti");
inline const QString kChangeLandTabNoti = QStringLiteral("ChangeLandTabNoti");
inline const QString kNewDicNotification = QStringLiteral("newDicNotification");
inline const QString kCreateUDNoti = QStringLiteral("CreateUDNoti");
inline const QString kDeleteUDNoti = QStringLiteral("DeleteUDNoti");
inline const QString kWritePlistNoti = QStringLiteral("WritePlistNoti");
inline const QString kChangeToolbar = QStringLiteral("ChangeToolbar");
inline const QString kChangeOfficeToolbar = QStringLiteral("ChangeOfficeToolbar");

}  // namespace manager
