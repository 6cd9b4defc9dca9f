#pragma once
// The manager's plain-text logs: the daily log and one log per unit. Each
// line is the date, "-", the time, two blanks and the text, ended by CR LF,
// in the ANSI code page:  05/03/2006-02:28:07PM  text
// The separators and the AM/PM designators are the locale's.
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace manager {

// The log file name of a unit address: "<address>.log" for a dotted IPv4
// address; any other text has every character other than an ASCII letter,
// digit, "." or "-" replaced by "_", and is never "." or "..".
QString unitLogFileName(const QString& address);

// The daily log's name for a day: "Log<dd-mm-yy>.log".
QString dailyLogFileName(const QDate& day);

class clsLog {
public:
    using Clock = std::function<QDateTime()>;

    // The system clock and the program's locale.
    clsLog();
    // A given clock and, when set, a fixed locale (for tests).
    explicit clsLog(Clock clock, std::optional<QLocale> locale = std::nullopt);
    ~clsLog();
    clsLog(const clsLog&) = delete;
    clsLog& operator=(const clsLog&) = delete;

    // Setting these does not move an open log.
    const QString& LogFilesPath() const { return logFilesPath_; }
    void setLogFilesPath(const QString& path) { logFilesPath_ = path; }
    const QString& FileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    const QString& IPAddress() const { return ipAddress_; }
    void setIPAddress(const QString& address) { ipAddress_ = address; }

    // Opens the file for appending, creating it; a failure leaves the log
    // closed, and the next line tries again.
    void OpenLog();
    // Appends one line stamped with the clock, read once. A line that cannot
    // be written is dropped.
    void WriteToLog(const QString& text);
    // Closes the log and deletes its file, read-only or not.
    void ClearLog();
    // The whole file, every line ended by CR LF; "" when it cannot be read.
    QString GetLog() const;

    QString fullPath() const;
    // The stamp that starts a line: date, "-", time, AM/PM.
    static QString stampOf(const QDateTime& when, const QLocale& locale);

private:
    Clock clock_;
    std::optional<QLocale> locale_;
    QString logFilesPath_;
    QString fileName_;
    QString ipAddress_;
    std::unique_ptr<QFile> stream_;
};

} // namespace manager
