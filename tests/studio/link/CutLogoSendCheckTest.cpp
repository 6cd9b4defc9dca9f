// The studio's send check and its reader against logos of every kind, whole and cut, from an
// independent writer (tests/common/logofile/make_cut_logos.py): the same answer as the one
// logo check, for every file.
#include "studio/link/SendChecks.h"
#include "studio/logofile/LogoFileReader.h"

#include "common/logofile/LogoCheck.h"
#include "tests/common/logofile/CutLogos.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(CutLogoSendCheck, TheSendCheckRefusesEveryCutAndPassesEveryWholeLogo)
{
    const auto all = cutlogos::cases();
    ASSERT_FALSE(all.empty()) << "make_cut_logos.py ran";
    for (const cutlogos::Case& c : all) {
        SCOPED_TRACE(c.trace());
        const std::optional<QString> byPath = unitlink::LogoSendRefusal(c.path);
        EXPECT_EQ(!byPath.has_value(), c.whole) << byPath.value_or(QString()).toStdString();
        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        qint64 length = -1;
        const std::optional<QString> open = unitlink::LogoSendRefusal(file, QString(), &length);
        EXPECT_EQ(open, byPath);
        EXPECT_EQ(length, c.size);
        if (byPath)
            EXPECT_EQ(*byPath, logofile::checkLogoBytes(c.bytes(), c.name).refusal);
    }
}

// The reader refuses every cut with the check's reason, and reads every whole logo it shows.
TEST(CutLogoSendCheck, TheReaderRefusesEveryCut)
{
    const auto all = cutlogos::cases();
    ASSERT_FALSE(all.empty());
    for (const cutlogos::Case& c : all) {
        SCOPED_TRACE(c.trace());
        const QByteArray bytes = c.bytes();
        QString reason;
        try {
            readLogoBytes(bytes);
        } catch (const logofile::LogoFormatError& e) {
            reason = e.reason();
        }
        const bool shown = c.kind != QLatin1String("animated text") && c.kind != QLatin1String("template")
                           && c.kind != QLatin1String("hands");
        if (c.whole) {
            EXPECT_EQ(reason.isEmpty(), shown) << reason.toStdString();
            continue;
        }
        EXPECT_FALSE(reason.isEmpty());
        const QString check = logofile::checkLogoBytes(bytes).refusal;
        if (!check.isEmpty())
            EXPECT_EQ(reason, check);
    }
}

} // namespace
