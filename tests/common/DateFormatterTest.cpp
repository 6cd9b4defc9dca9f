#include "common/clsDateFormatter.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

const QDate kWednesday(2003, 3, 5);

clsDateFormatter englishOn(QDate date)
{
    return clsDateFormatter([date] { return date; }, QLocale::c());
}

// Dates that cover every month and every day of the week.
const QDate kDates[] = {
    {2003, 3, 5},  {2000, 1, 1},  {2024, 2, 29}, {1999, 12, 31}, {2010, 10, 10}, {2021, 8, 9},
    {2015, 6, 16}, {2019, 4, 25}, {2030, 5, 3},  {2008, 7, 20},  {2001, 9, 11},  {2022, 11, 14},
};

const QString kAllCodes = QStringLiteral("%a|%A|%d|%e|%B|%b|%m|%N|%Y|%y");
const QString kAllCodesGnu = QStringLiteral("+%a|%A|%d|%-d|%B|%b|%m|%-m|%Y|%y");

// GNU date's text of every date in one locale; empty when it cannot be run.
QStringList gnuDate(const QString& locale, const QString& localePath)
{
    QStringList dates;
    for (const QDate& d : kDates)
        dates << d.toString(Qt::ISODate);
    QProcess date;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    if (!localePath.isEmpty())
        env.insert(QStringLiteral("LOCPATH"), localePath);
    date.setProcessEnvironment(env);
    date.start(QStringLiteral("date"), {QStringLiteral("-f"), QStringLiteral("-"), kAllCodesGnu});
    if (!date.waitForStarted())
        return {};
    date.write((dates.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    date.closeWriteChannel();
    if (!date.waitForFinished() || date.exitCode() != 0)
        return {};
    return QString::fromUtf8(date.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool localeInstalled(const QString& name)
{
    QProcess locale;
    locale.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    if (!locale.waitForFinished())
        return false;
    const QString wanted = name.toLower().remove(QLatin1Char('-'));
    for (const QString& line : QString::fromUtf8(locale.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.trimmed().toLower() == wanted)
            return true;
    return false;
}

// Builds a locale into a private folder (no root needed) when the machine has not installed it.
bool buildLocale(const QString& source, const QString& name, const QString& folder)
{
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), source, QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), QDir(folder).filePath(name)});
    if (!localedef.waitForFinished(testsupport::kEventWaitMs))
        return false;
    return QFile::exists(QDir(folder).filePath(name + QStringLiteral("/LC_TIME")));
}

QStringList ours(const QLocale& locale)
{
    QStringList out;
    for (const QDate& d : kDates)
        out << clsDateFormatter([d] { return d; }, locale).FormatDate(kAllCodes);
    return out;
}

} // namespace

TEST(DateFormatter, CodesOfTheTable)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"Today", "Today"},
        {"%a %A %d %e %B %b %m %N %Y %y", "Wed Wednesday 05 5 March Mar 03 3 2003 03"},
        {"%A, %B %e %Y", "Wednesday, March 5 2003"},
        {"%%d", "%05"},
        {"%D %M %H %", "%D %M %H %"},
        {"%d/%d-%a%a", "05/05-WedWed"},
        {"100% %y", "100% 03"},
    };
    const clsDateFormatter f = englishOn(kWednesday);
    for (const Case& c : cases)
        EXPECT_EQ(f.FormatDate(QString::fromUtf8(c.format)), QString::fromUtf8(c.expected)) << c.format;
    EXPECT_EQ(englishOn({2000, 12, 31}).FormatDate(QStringLiteral("%e.%N.%y %d.%m.%Y")),
              QStringLiteral("31.12.00 31.12.2000"));
}

TEST(DateFormatter, ReadsTheClockOncePerCall)
{
    // the first read is the last second of 1999, any later one is the new year
    auto reads = std::make_shared<int>(0);
    const clsDateFormatter f([reads] { return (*reads)++ == 0 ? QDate(1999, 12, 31) : QDate(2000, 1, 1); },
                             QLocale::c());
    EXPECT_EQ(f.FormatDate(QStringLiteral("%A %e %B %Y (%d/%m/%y)")),
              QStringLiteral("Friday 31 December 1999 (31/12/99)"));
    EXPECT_EQ(*reads, 1);
}

TEST(DateFormatter, NoValidDateGivesEmptyText)
{
    EXPECT_EQ(clsDateFormatter([] { return QDate(); }, QLocale::c()).FormatDate(QStringLiteral("%d")), QString());
    EXPECT_EQ(clsDateFormatter(nullptr).FormatDate(QStringLiteral("%d")), QString());
}

TEST(DateFormatter, NamesFollowTheProgramsLocaleNumbersStayAscii)
{
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const QString italian = clsDateFormatter([] { return kWednesday; }).FormatDate(QStringLiteral("%A %e %B"));
    QLocale::setDefault(old);
    EXPECT_EQ(italian, QStringLiteral("mercoledì 5 marzo"));

    const QString arabic = clsDateFormatter([] { return kWednesday; }, QLocale(QLocale::Arabic, QLocale::Egypt))
                               .FormatDate(QStringLiteral("%d/%m/%Y"));
    EXPECT_EQ(arabic, QStringLiteral("05/03/2003"));
}

TEST(DateFormatter, MatchesGnuDateInTheCLocale)
{
    const QStringList expected = gnuDate(QStringLiteral("C"), QString());
    ASSERT_EQ(expected.size(), qsizetype(std::size(kDates))) << "GNU date could not be run";
    EXPECT_EQ(ours(QLocale::c()), expected);
    EXPECT_EQ(ours(QLocale(QLocale::English, QLocale::UnitedStates)), expected);
}

// Italian names are the same in the C library's and in Qt's locale data, so GNU
// date can check them; where the locale can be neither found nor built the
// names are checked against their known texts.
TEST(DateFormatter, MatchesGnuDateInItalian)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QString name = QStringLiteral("it_IT.UTF-8");
    QStringList expected;
    QTemporaryDir built;
    if (localeInstalled(name))
        expected = gnuDate(name, QString());
    else if (built.isValid() && buildLocale(QStringLiteral("it_IT"), name, built.path()))
        expected = gnuDate(name, built.path());

    if (expected.isEmpty()) {
        GTEST_LOG_(INFO) << "Italian locale unavailable to GNU date; comparing with known texts";
        expected = QStringList{
            QStringLiteral("mer|mercoledì|05|5|marzo|mar|03|3|2003|03"),
            QStringLiteral("sab|sabato|01|1|gennaio|gen|01|1|2000|00"),
            QStringLiteral("gio|giovedì|29|29|febbraio|feb|02|2|2024|24"),
            QStringLiteral("ven|venerdì|31|31|dicembre|dic|12|12|1999|99"),
            QStringLiteral("dom|domenica|10|10|ottobre|ott|10|10|2010|10"),
            QStringLiteral("lun|lunedì|09|9|agosto|ago|08|8|2021|21"),
            QStringLiteral("mar|martedì|16|16|giugno|giu|06|6|2015|15"),
            QStringLiteral("gio|giovedì|25|25|aprile|apr|04|4|2019|19"),
            QStringLiteral("ven|venerdì|03|3|maggio|mag|05|5|2030|30"),
            QStringLiteral("dom|domenica|20|20|luglio|lug|07|7|2008|08"),
            QStringLiteral("mar|martedì|11|11|settembre|set|09|9|2001|01"),
            QStringLiteral("lun|lunedì|14|14|novembre|nov|11|11|2022|22"),
        };
    }
    EXPECT_EQ(ours(italian), expected);
}
