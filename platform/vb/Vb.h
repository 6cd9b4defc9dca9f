#pragma once
// Conversions of the language run-time that the code relies on.
#include <QString>

#include <cstdint>
#include <type_traits>

namespace vb {

// The leading number of a text. Blanks, tabs and line feeds are skipped anywhere in the text;
// reading stops at the first character that cannot continue the number. Accepts a sign, digits,
// one decimal point ("." only), an exponent ("E" or "D", optional sign), and the prefixes "&H"
// (hexadecimal) and "&O" (octal); up to 4 such digits are a 16-bit and up to 8 a 32-bit
// two's-complement number ("&HFFFF" is -1, "&H10000" is 65536). Text without a leading number
// gives 0. A number beyond the range of a double, or a prefixed one of more than 32 bits,
// raises error 6.
double Val(const QString& text);

// Rounds to a whole number, halves to the even neighbour, as the run-time's integer conversions do.
double RoundHalfEven(double value);

// Rounds to `digits` decimals (0 to 22), halves to even, as the run-time's Round does.
double Round(double value, int digits = 0);

// 16-bit and 32-bit conversions: rounded halves to even; outside the range (or NaN) raises error 6.
int16_t CInt(double value);
int32_t CLng(double value);

// Largest whole number not greater than the value (Int), and the whole part toward zero (Fix).
double Int(double value);
double Fix(double value);

// A number as text the way the run-time's Str gives it: a leading blank for zero and positive
// numbers, a minus sign otherwise; up to 15 significant digits for a double (7 for a single),
// no leading zero before the decimal point (" .5"), exponent form beyond that range
// (" 1E+15", " 1E-05").
QString Str(double value);
QString Str(float value);
QString StrInteger(long long value);
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) QString Str(I value)
{
    return StrInteger(static_cast<long long>(value));
}

// The run-time's text of a number without a leading blank (as the number is joined to a text
// with "&"): "5", "-0.5", "1E+15". Decimal point ".", as on an English system.
QString CStr(double value);

// Format with a digit pattern: "0" is a digit that is always shown, "#" one shown only when
// significant, one optional "." followed by the decimal places. Halves round away from zero;
// a negative number gets a leading minus sign unless it rounds to zero.
//   Format(5, "000") = "005", Format(-5, "000000") = "-000005", Format(12.5, "###.00") = "12.50",
//   Format(0.5, "###.00") = ".50", Format(1234, "00") = "1234".
// Text before the first and after the last placeholder is copied as it stands ("FONT00000").
QString Format(double value, const QString& pattern);

} // namespace vb
