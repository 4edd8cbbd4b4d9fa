/*
 * Supplies the converter with rates along two asynchronous paths that both end in a call on the
 * same CVTControll. Its rateRequested signal starts a page download, and the finished reply hands
 * the controller either the page's text or a failure flag. runRateProgram() instead starts a
 * process and hands over its output lines; a run that fails hands over an empty list, so the
 * controller gets an answer then too.
 */
#include "apps/handkit/views/RateSources.h"

#include "apps/handkit/core/CVTControll.h"
#include "platform/appkit/LimitedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QUrl>

namespace handkit {

namespace {

constexpr qint64 kMaxRatePageBytes = qint64(4) << 20;

// Tells lookup and network trouble from other errors. A transfer time-out, which Qt reports as a
// cancelled operation, falls to the default and gives false.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

}  // namespace

RateSources::RateSources(CVTControll& controller, QString rateProgram, int timeoutMs, QObject* parent)
    : QObject(parent),
      controller_(controller),
      rateProgram_(std::move(rateProgram)),
      timeoutMs_(timeoutMs),
      network_(new QNetworkAccessManager(this)) {
    connect(&controller_, &CVTControll::rateRequested, this, &RateSources::fetchPage);
}

void RateSources::fetchPage(const QString& url) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs_);
    // A page of rates is a few kilobytes: one that brings far more is no such page, and is not
    // read on into memory.
    QNetworkReply* reply = appkit::limitedGet(*network_, request, kMaxRatePageBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            // The size test comes first, so a reply stopped for its length does not count as a
            // connection failure, whatever error code it carries.
            controller_.rateFetchFailed(!appkit::replyTooLarge(*reply) && isConnectionFailure(reply->error()));
            return;
        }
        controller_.getRateByText(QString::fromUtf8(appkit::limitedBody(*reply)));
    });
}

void RateSources::runRateProgram() {
    auto* process = new QProcess(this);
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        QStringList lines;
        if (status == QProcess::NormalExit && exitCode == 0)
            lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'));
        // Trimming also drops the carriage return of a CRLF line end. Output that ends in a
        // newline leaves one empty last line: "1.5\n2.0\n" gives three entries.
        for (QString& line : lines)
            line = line.trimmed();
        controller_.getRate2(lines);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Qt emits no finished signal for a program that could not start, so the empty answer is
        // sent here. The other errors are left alone: a crash also emits finished, and the
        // converter would be answered twice.
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            controller_.getRate2({});
        }
    });
    process->start(rateProgram_, {});
}

}  // namespace handkit
