// Whole files as bytes, for the tests that write fixtures and read results through Qt, and what
// a program prints.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a program printed on its standard output and its exit code, once it has ended (the wait
// is generous: a loaded machine starts programs slowly); nothing when it did not start or end.
struct ProgramOutput {
    int exitCode = -1;
    QByteArray out;
};
inline std::optional<ProgramOutput> runProgram(const QString& program, const QStringList& arguments, int ms = 60000) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    return ProgramOutput{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

// Replaces the file's bytes; fails the test when the file cannot be written.
inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

}  // namespace testsupport
