#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

template <class F>
int errorNumber(F&& f)
{
    try {
        f();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

struct ValCase {
    const char* text;
    double expected;
};

TEST(Vb, ValReadsTheLeadingNumber)
{
    const ValCase cases[] = {
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"12abc", 12},
        {"  42", 42},
        {"1 2 3", 123},
        {"\t-7\n", -7},
        {"- 1", -1},
        {"+5", 5},
        {"--1", 0},
        {"-", 0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5},
        {"12.5.6", 12.5},
        {"1,234", 1},
        {"1.5e3", 1500},
        {"1.5E+3", 1500},
        {"2D2", 200},
        {"1e-2", 0.01},
        {"1e", 1},
        {"1e-", 1},
        {"1ex", 1},
        {"12%", 12},
        {"0x10", 0},
        {"1.4", 1.4},
        {"-1.4", -1.4},
        {"007", 7},
        {"1e-400", 0},
        {"\r5", 0},
        {"&HFF", 255},
        {"&hff", 255},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H7FFFFFFF", 2147483647},
        {"&H80000000", -2147483648.0},
        {"&O17", 15},
        {"&o777", 511},
        {"&O177777", -1},
        {"&O8", 0},
        {"&H", 0},
        {"&HG", 0},
        {"&", 0},
        {"& H1F", 31},
        {"&H1Fz", 31},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.expected) << "Val(\"" << c.text << "\")";
    }
}

TEST(Vb, ValOverflowIsError6)
{
    EXPECT_EQ(errorNumber([] { vb::Val(QStringLiteral("1e400")); }), vb::ErrOverflow);
    EXPECT_EQ(errorNumber([] { vb::Val(QStringLiteral("-1e400")); }), vb::ErrOverflow);
    EXPECT_EQ(errorNumber([] { vb::Val(QStringLiteral("&H100000000")); }), vb::ErrOverflow);
    EXPECT_EQ(errorNumber([] { vb::Val(QStringLiteral("1e308")); }), 0);
}

struct RoundCase {
    double value;
    int expected;
};

TEST(Vb, CIntAndCLngRoundHalvesToEven)
{
    const RoundCase cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2},   {3.5, 4},         {-0.5, 0},          {-1.5, -2},     {-2.5, -2},
        {2.4, 2}, {2.6, 3}, {-2.6, -3}, {32767.4, 32767}, {-32768.5, -32768}, {2.5000001, 3}, {0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::CInt(c.value), c.expected) << "CInt(" << c.value << ")";
        EXPECT_EQ(vb::CLng(c.value), c.expected) << "CLng(" << c.value << ")";
        EXPECT_EQ(vb::RoundHalfEven(c.value), c.expected) << "RoundHalfEven(" << c.value << ")";
    }
    EXPECT_EQ(vb::CLng(2147483647.4), 2147483647);
    EXPECT_EQ(vb::CLng(-2147483648.5), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(vb::CLng(40000.5), 40000);
}

TEST(Vb, CIntAndCLngOverflowIsError6)
{
    for (double v : {32767.5, -32768.6, 1e10, std::nan("")}) {
        EXPECT_EQ(errorNumber([v] { vb::CInt(v); }), vb::ErrOverflow) << v;
    }
    for (double v : {2147483647.5, -2147483649.0, 1e300, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(errorNumber([v] { vb::CLng(v); }), vb::ErrOverflow) << v;
    }
}

TEST(Vb, RoundToDecimals)
{
    EXPECT_DOUBLE_EQ(vb::Round(12.345, 1), 12.3);
    EXPECT_DOUBLE_EQ(vb::Round(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(vb::Round(0.375, 2), 0.38);
    EXPECT_EQ(errorNumber([] { vb::Round(1.0, -1); }), vb::ErrInvalidCall);
}

TEST(Vb, IntFloorsAndFixTruncates)
{
    EXPECT_EQ(vb::Int(2.7), 2);
    EXPECT_EQ(vb::Fix(2.7), 2);
    EXPECT_EQ(vb::Int(-2.5), -3);
    EXPECT_EQ(vb::Fix(-2.5), -2);
    EXPECT_EQ(vb::Int(-0.1), -1);
    EXPECT_EQ(vb::Fix(-0.1), 0);
    EXPECT_EQ(vb::Int(-3), -3);
}

struct StrCase {
    double value;
    const char* expected;
};

TEST(Vb, StrGivesALeadingBlankForZeroAndPositive)
{
    const StrCase cases[] = {
        {0, " 0"},
        {-0.0, " 0"},
        {5, " 5"},
        {-5, "-5"},
        {0.5, " .5"},
        {-0.5, "-.5"},
        {1.25, " 1.25"},
        {0.1 + 0.2, " .3"},
        {1.0 / 3, " .333333333333333"},
        {123456789012345.0, " 123456789012345"},
        {1e15, " 1E+15"},
        {-2.5e20, "-2.5E+20"},
        {0.0001, " .0001"},
        {1.5e-5, " 1.5E-05"},
        {100, " 100"},
        {-32768, "-32768"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::Str(c.value), QString::fromLatin1(c.expected)) << c.value;
    }
    EXPECT_EQ(vb::Str(0.1f), QStringLiteral(" .1"));
    EXPECT_EQ(vb::Str(1.0f / 3), QStringLiteral(" .3333333"));
    EXPECT_EQ(vb::Str(42), QStringLiteral(" 42"));
    EXPECT_EQ(vb::Str(int16_t(-3)), QStringLiteral("-3"));
    EXPECT_EQ(vb::Str(0), QStringLiteral(" 0"));
    EXPECT_EQ(vb::Str(4000000000LL), QStringLiteral(" 4000000000"));
    // A position readout: caption, then the number with its leading blank.
    EXPECT_EQ(QStringLiteral("Top: Line ") + vb::Str(vb::CInt(30.5)), QStringLiteral("Top: Line  30"));
}

TEST(Vb, CStrHasNoLeadingBlank)
{
    EXPECT_EQ(vb::CStr(5), QStringLiteral("5"));
    EXPECT_EQ(vb::CStr(-0.5), QStringLiteral("-0.5"));
    EXPECT_EQ(vb::CStr(1e15), QStringLiteral("1E+15"));
}

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(Vb, FormatWithDigitPatterns)
{
    const FormatCase cases[] = {
        {5, "000", "005"},
        {-5, "000000", "-000005"},
        {5, "000000", "000005"},
        {42, "00000", "00042"},
        {1234, "00", "1234"},
        {1000, "000", "1000"},
        {7, "0", "7"},
        {0, "0", "0"},
        {0, "#", ""},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {3.5, "0", "4"},
        {12.5, "###.00", "12.50"},
        {0.5, "###.00", ".50"},
        {99.999, "###.00", "100.00"},
        {100, "###.00", "100.00"},
        {0.125, "0.00", "0.13"},
        {1.005, "0.00", "1.01"},
        {-0.001, "0.00", "0.00"},
        {3, "FONT00000", "FONT00003"},
        {12, "#.##", "12."},
        {1.5, "0.0#", "1.5"},
        {1.256, "0.0#", "1.26"},
        {120, "000 units", "120 units"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << "Format(" << c.value << ", \"" << c.pattern << "\")";
    }
}

} // namespace
