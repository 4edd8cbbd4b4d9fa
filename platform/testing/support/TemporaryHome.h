// A fresh, empty home folder for the length of a test, so that folders the suite makes under
// "~" land there.
#pragma once

#include "platform/testing/support/ScopedEnv.h"

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TemporaryHome {
public:
    TemporaryHome() : env_("HOME", dir_.path().toStdString()) {}
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    ScopedEnv env_;
};

}  // namespace testsupport
