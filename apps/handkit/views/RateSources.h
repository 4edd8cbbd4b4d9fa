// Where the converter's rates come from: the six rate pages, fetched one at a time with a
// time-out, and the GetRate program, whose output lines are the rates in currency order.
#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;

namespace handkit {

class CVTControll;

class RateSources : public QObject {
    Q_OBJECT
public:
    RateSources(CVTControll& controller, QString rateProgram, int timeoutMs = 15000, QObject* parent = nullptr);

    // Runs the rate program; its lines reach the converter when it ends.
    void runRateProgram();

private:
    void fetchPage(const QString& url);

    CVTControll& controller_;
    QString rateProgram_;
    int timeoutMs_;
    QNetworkAccessManager* network_;
};

}  // namespace handkit
