#include "platform/charset/TextsInOneBlock.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// A change made to one text of a block, and to the plain QString standing for it: each text of
// the block must read as the plain ones do after it, the changed one and the others alike.
struct Change {
    const char* what;
    std::function<void(QString&)> apply;
};

const std::vector<Change>& changes()
{
    static const std::vector<Change> all{
        {"append", [](QString& s) { s.append(QStringLiteral("-tail that is longer than the block")); }},
        {"append one", [](QString& s) { s += u'x'; }},
        {"prepend", [](QString& s) { s.prepend(QStringLiteral("head-")); }},
        {"insert", [](QString& s) { s.insert(1, QStringLiteral("**")); }},
        {"remove the first", [](QString& s) { s.remove(0, 1); }},
        {"chop", [](QString& s) { s.chop(1); }},
        {"resize longer", [](QString& s) { s.resize(s.size() + 20, u'#'); }},
        {"resize shorter", [](QString& s) { s.resize(1); }},
        {"clear", [](QString& s) { s.clear(); }},
        {"write through data()", [](QString& s) { s.data()[0] = u'Z'; }},
        {"replace", [](QString& s) { s.replace(QStringLiteral("0"), QStringLiteral("zero")); }},
        {"fill", [](QString& s) { s.fill(u'=', 3); }},
        {"reserve and squeeze", [](QString& s) { s.reserve(200), s.append(u'!'), s.squeeze(); }},
        {"to upper in place", [](QString& s) { s = std::move(s).toUpper(); }},
        {"assign", [](QString& s) { s = QStringLiteral("another"); }},
    };
    return all;
}

TEST(TextsInOneBlock, EachTextBehavesAsAStringOfItsOwn)
{
    const std::array<QString, 3> plain{QStringLiteral("10.0.0.1"), QStringLiteral("Logo inserter 0"),
                                       QStringLiteral("pw0")};
    for (const Change& change : changes()) {
        for (std::size_t changed = 0; changed < plain.size(); ++changed) {
            SCOPED_TRACE(testing::Message() << change.what << ", text " << changed);
            auto block = charset::textsInOneBlock<3>({plain[0], plain[1], plain[2]});
            std::array<QString, 3> model = plain;
            change.apply(block[changed]);
            change.apply(model[changed]);
            for (std::size_t i = 0; i < plain.size(); ++i) {
                EXPECT_EQ(block[i], model[i]) << i;
                EXPECT_EQ(block[i].size(), model[i].size()) << i;
                // Ended as every QString is, for callers of utf16().
                EXPECT_EQ(block[i].utf16()[block[i].size()], 0) << i;
            }
            // The same change again, on a text whose block the others have let go of.
            QString alone = block[changed];
            block = {};
            QString aloneModel = model[changed];
            change.apply(alone);
            change.apply(aloneModel);
            EXPECT_EQ(alone, aloneModel);
        }
    }
}

TEST(TextsInOneBlock, TheBlockStaysWhileAnyTextOrCopyIsHeldAndEmptyTextsAreNull)
{
    std::optional<QString> kept;
    {
        auto block = charset::textsInOneBlock<4>({u"first", u"", u"second", u"third"});
        EXPECT_TRUE(block[1].isNull());
        EXPECT_EQ(block[0], QStringLiteral("first"));
        kept = block[3];
        QString copy = block[2];
        block[2] = QString();
        EXPECT_EQ(copy, QStringLiteral("second"));
    }
    // Every other holder gone: the last copy still reads its text (a freed block would be
    // caught by the sanitizer build).
    EXPECT_EQ(*kept, QStringLiteral("third"));
    kept.reset();
    auto none = charset::textsInOneBlock<2>({u"", QStringView()});
    EXPECT_TRUE(none[0].isNull());
    EXPECT_TRUE(none[1].isNull());
}

} // namespace
