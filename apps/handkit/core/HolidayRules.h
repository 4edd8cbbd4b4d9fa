// Public holidays of the calendar's 13 countries, one predicate per country.
//
// Every predicate first empties `holidayName` and, when the date is a holiday, leaves its name
// there: for Japan a key of the string table that is itself the English name, for the USA, the
// UK, Australia, New Zealand and Canada the English name as shown, for the other countries a
// string-table key of the form "F_0714".
//
// Japan follows the law as it stands now: the Reiwa-era Emperor's Birthday, the one-time
// holidays of 2019, Sports Day and the moved days of 2020 and 2021.
#pragma once

#include <QDate>
#include <QString>

namespace handkit {

// Country numbers: the index of the calendar's country menu.
enum HolidayCountry {
    kJapan, kUSA, kUK, kAustralia, kNewZealand, kCanada, kKorea,
    kGermany, kFrance, kItaly, kPortugal, kSpain, kRussia,
    kHolidayCountryCount
};

// 0 Sunday ... 6 Saturday.
int weekdayOf(const QDate& date);

// The Japanese table without the national holiday and the substitute holiday.
bool isJapaneseHoliday(const QDate& date, QString& holidayName);
// The national holiday between two holidays and the substitute holiday; meant for a date
// that isJapaneseHoliday rejected.
bool isKokuminnoKyujitsu(const QDate& date, QString& holidayName);
// The substitute-holiday test of 2007 and later: every day back to the preceding Sunday is
// a holiday. Leaves the name empty.
bool isNewHurikaeHoliday(const QDate& date, QString& holidayName);

bool isUSAHoliday(const QDate& date, QString& holidayName);
bool isUKHoliday(const QDate& date, QString& holidayName);
bool isAustraliaHoliday(const QDate& date, QString& holidayName);
bool isNewzeelandHoliday(const QDate& date, QString& holidayName);
bool isCanadaHoliday(const QDate& date, QString& holidayName);
bool isKoreaHoliday(const QDate& date, QString& holidayName);
bool isDeutscheHoliday(const QDate& date, QString& holidayName);
bool isFranceHoliday(const QDate& date, QString& holidayName);
bool isItalianHoliday(const QDate& date, QString& holidayName);
bool isPortugalHoliday(const QDate& date, QString& holidayName);
bool isSpainHoliday(const QDate& date, QString& holidayName);
bool isRussiaHoliday(const QDate& date, QString& holidayName);

// What the calendar asks for one day: the country's rule (for Japan the table, then the
// national and substitute holidays). A country outside 0-12 has no holidays.
bool isPublicHoliday(int country, const QDate& date, QString& holidayName);

// Day of March and of September on which the equinox holiday falls in `year`.
int vernalEquinoxDay(int year);
int autumnalEquinoxDay(int year);

}  // namespace handkit
