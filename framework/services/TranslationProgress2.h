// One row of the translation progress window: the job's web address (or nothing) and its
// progress ID, with a value from 0 to 1.
#pragma once

#include <QString>

class TranslationProgress2 {
public:
    void setTitleName(const QString& name) { name_ = name; }
    const QString& titleName() const { return name_; }
    void setProgressID(const QString& pID) { pID_ = pID; }
    const QString& progressID() const { return pID_; }
    void setValue(double value) {
        value_ = value;
        indeterminate_ = false;
    }
    double value() const { return value_; }
    // Until the engine reports a first value the bar only shows that work goes on.
    bool isIndeterminate() const { return indeterminate_; }

private:
    QString name_;
    QString pID_;
    double value_ = 0.0;
    bool indeterminate_ = true;
};
