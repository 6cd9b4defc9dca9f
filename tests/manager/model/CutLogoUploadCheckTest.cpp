// The manager's upload check and its edits against logos of every kind, whole and cut, from an
// independent writer (tests/common/logofile/make_cut_logos.py).
#include "manager/model/LogoEdits.h"
#include "manager/model/LogoUploadCheck.h"

#include "common/logofile/LogoCheck.h"
#include "tests/common/logofile/CutLogos.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(CutLogoUploadCheck, TheUploadCheckRefusesEveryCutAndPassesEveryWholeLogo)
{
    const auto all = cutlogos::cases();
    ASSERT_FALSE(all.empty()) << "make_cut_logos.py ran";
    int refused = 0;
    for (const cutlogos::Case& c : all) {
        SCOPED_TRACE(c.trace());
        const QString byPath = logoUploadRefusal(c.path);
        EXPECT_EQ(byPath.isEmpty(), c.whole) << byPath.toStdString();
        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        qint64 length = -1;
        EXPECT_EQ(logoUploadRefusal(file, c.name, &length), byPath);
        EXPECT_EQ(length, c.size);
        refused += byPath.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(refused, 1000);
}

// An edit plans nothing on a cut logo, with the check's reason.
TEST(CutLogoUploadCheck, AnEditOfACutLogoPlansNothing)
{
    const auto all = cutlogos::cases();
    ASSERT_FALSE(all.empty());
    for (const cutlogos::Case& c : all) {
        if (c.whole)
            continue;
        SCOPED_TRACE(c.trace());
        const QByteArray bytes = c.bytes();
        clsAlignLogo align;
        align.setAlignmentType(1);
        const LogoEditPlan plan = align.plan(bytes);
        EXPECT_FALSE(plan.ok);
        EXPECT_TRUE(plan.patches.empty());
        const QString check = logofile::checkLogoBytes(bytes).refusal;
        // A hands file whose head names it is refused as one, cut or whole: the edits are for
        // logo files. Cut before that, it is refused by the check.
        if (c.kind == QLatin1String("hands") && plan.failure.startsWith(QStringLiteral("The file is a Hands File")))
            EXPECT_GE(bytes.size(), 8);
        else if (!check.isEmpty())
            EXPECT_EQ(plan.failure, check);
        EXPECT_FALSE(planClockConversion(bytes, QStringLiteral("12-Hour Clock")).ok);
    }
}

} // namespace
