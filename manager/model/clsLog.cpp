/*
 * Appends time-stamped lines to a log file, reads the file back and deletes it, and makes file
 * names from unit addresses and dates. The file is opened by the first write and stays open for
 * later ones; a failed write closes it, so the next write tries to open it again. Failures are not
 * reported to the caller: the line is dropped or an empty text returned.
 */
#include "manager/model/clsLog.h"

#include "platform/charset/Charset.h"

#include <QDir>
#include <QFileInfo>

namespace manager {

namespace {

// The first separator a locale's short format uses among the given ones.
QChar separatorOf(const QString& format, QStringView candidates, QChar fallback)
{
    // The order of the format decides, not that of the candidates: "dd.MM.yy" gives a dot even
    // though the slash is listed first.
    for (const QChar c : format) {
        if (candidates.contains(c))
            return c;
    }
    return fallback;
}

bool isDottedIPv4(const QString& address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

QString unitLogFileName(const QString& address)
{
    if (isDottedIPv4(address))
        return address + QStringLiteral(".log");
    QString name;
    name.reserve(address.size());
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        const bool keep =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-';
        // Each other UTF-16 unit becomes an underscore, so no path separator is left: "unit 1/a"
        // gives "unit_1_a.log".
        name += keep ? c : QChar(u'_');
    }
    // An empty name becomes "_" and ".." becomes "__", before the extension is added.
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QString(qMax<qsizetype>(name.size(), 1), u'_');
    return name + QStringLiteral(".log");
}

QString dailyLogFileName(const QDate& day)
{
    // 5 March 2024 gives "Log05-03-24.log".
    return QStringLiteral("Log") + day.toString(QStringLiteral("dd-MM-yy")) + QStringLiteral(".log");
}

clsLog::clsLog() : clsLog(Clock{}) {}

// An empty clock is replaced by the system's current time, so clock_ can be called without a test.
clsLog::clsLog(Clock clock, std::optional<QLocale> locale)
    : clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })), locale_(std::move(locale))
{}

clsLog::~clsLog() = default;

QString clsLog::fullPath() const
{
    return QDir(logFilesPath_).filePath(fileName_);
}

QString clsLog::stampOf(const QDateTime& when, const QLocale& locale)
{
    const QChar ds = separatorOf(locale.dateFormat(QLocale::ShortFormat), u"/.-", u'/');
    const QChar ts = separatorOf(locale.timeFormat(QLocale::ShortFormat), u":.", u':');
    const QDate d = when.date();
    const QTime t = when.time();
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    QString am = locale.amText();
    QString pm = locale.pmText();
    if (am.isEmpty())
        am = QStringLiteral("AM");
    if (pm.isEmpty())
        pm = QStringLiteral("PM");
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // The order is day, month, year in every locale; only separators and the half-day text vary.
    // 14:07:09 on 5 March 2024 with "/", ":" and "PM" gives "05/03/2024-02:07:09PM".
    return two(d.day()) + ds + two(d.month()) + ds + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + u'-'
           + two(hour12) + ts + two(t.minute()) + ts + two(t.second()) + (t.hour() < 12 ? am : pm);
}

void clsLog::OpenLog()
{
    auto file = std::make_unique<QFile>(fullPath());
    if (fileName_.isEmpty() || !file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        stream_.reset();
        return;
    }
    // The stream is set only to a file that did open, so a set stream means one ready for writing.
    stream_ = std::move(file);
}

void clsLog::WriteToLog(const QString& text)
{
    if (!stream_)
        OpenLog();
    if (!stream_)
        return;
    const QString line =
        stampOf(clock_(), locale_.value_or(QLocale())) + QStringLiteral("  ") + text + QStringLiteral("\r\n");
    const QByteArray bytes = charset::toAnsi(line);
    // Flushed line by line, so GetLog, which opens the file separately, sees what was written.
    if (stream_->write(bytes) != bytes.size() || !stream_->flush())
        stream_.reset();
}

void clsLog::ClearLog()
{
    // Closed before the removal, or later lines could go on into the deleted file; the next write
    // starts a new one.
    stream_.reset();
    const QString path = fullPath();
    if (fileName_.isEmpty() || !QFileInfo(path).isFile())
        return;
    // Some platforms refuse to delete a read-only file, so write permission is added first.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::remove(path);
}

QString clsLog::GetLog() const
{
    QFile file(fullPath());
    if (fileName_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QString();
    QString result;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        // Lines ending in LF or CRLF both come out with CRLF, and a last line without an ending
        // gains one: "a\nb" becomes "a\r\nb\r\n".
        result += charset::fromAnsi(QByteArrayView(bytes).sliced(start, stop - start)) + QStringLiteral("\r\n");
        start = next;
    }
    return result;
}

} // namespace manager
