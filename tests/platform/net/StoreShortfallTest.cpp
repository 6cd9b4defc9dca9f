// The words of a store the server did not confirm whole, checked by hand case by case.
#include "platform/net/StoreShortfall.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreShortfall, SaysWhatWasSentAndNeverNOfN)
{
    const struct {
        qint64 sent;
        qint64 total;
        std::optional<qint64> stored;
        const char* expected;
    } cases[] = {
        // Cut short, with and without the server's figure.
        {1000, 2000107, std::nullopt, "Only 1000 of 2000107 bytes were sent"},
        {1000, 2000107, 2000107,
         "The transfer was cut after 1000 of 2000107 bytes, though the server reports 2000107 bytes"},
        // Every byte sent, the data connection ended by the server first.
        {2000107, 2000107, std::nullopt,
         "All 2000107 bytes were sent, but the server ended the transfer before the end of the file was signalled "
         "and did not confirm the stored size (SIZE: 550 Not a file.)"},
        {2000107, 2000107, 2000107,
         "All 2000107 bytes were sent, but the server ended the transfer before the end of the file was signalled; "
         "it reports 2000107 bytes"},
    };
    for (const auto& c : cases) {
        const QString text = net::storeShortfallText(c.sent, c.total, c.stored, QStringLiteral("550 Not a file. "));
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
        EXPECT_FALSE(text.contains(QStringLiteral("%1 of %1").arg(c.total))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("226"))) << text.toStdString();
    }
}

} // namespace
