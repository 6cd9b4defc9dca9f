#include "common/clsDateFormatter.h"

clsDateFormatter::clsDateFormatter() : clsDateFormatter(&QDate::currentDate) {}

clsDateFormatter::clsDateFormatter(Clock clock, std::optional<QLocale> locale)
    : clock_(std::move(clock)), locale_(std::move(locale))
{}

QString clsDateFormatter::FormatDate(const QString& format) const
{
    const QDate today = clock_ ? clock_() : QDate();
    return formatDateOf(format, today, locale_.value_or(QLocale()));
}

QString clsDateFormatter::formatDateOf(const QString& format, const QDate& date, const QLocale& locale)
{
    if (!date.isValid())
        return QString();
    const auto number = [](int value, int width) {
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    };
    // Replaced one code after another, in this order, each over the whole text.
    const std::pair<QLatin1String, QString> codes[] = {
        {QLatin1String("%a"), locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)},
        {QLatin1String("%A"), locale.dayName(date.dayOfWeek(), QLocale::LongFormat)},
        {QLatin1String("%d"), number(date.day(), 2)},
        {QLatin1String("%e"), number(date.day(), 1)},
        {QLatin1String("%B"), locale.monthName(date.month(), QLocale::LongFormat)},
        {QLatin1String("%b"), locale.monthName(date.month(), QLocale::ShortFormat)},
        {QLatin1String("%m"), number(date.month(), 2)},
        {QLatin1String("%N"), number(date.month(), 1)},
        {QLatin1String("%Y"), number(date.year(), 4)},
        {QLatin1String("%y"), number(date.year() % 100, 2)},
    };
    QString text = format;
    for (const auto& [code, replacement] : codes)
        text.replace(code, replacement, Qt::CaseSensitive);
    return text;
}
