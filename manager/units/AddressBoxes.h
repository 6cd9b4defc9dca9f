#pragma once
// The four boxes of a unit's IP address, as the add and properties windows show them.
#include <QLineEdit>
#include <QObject>
#include <QString>

#include <array>

class QHBoxLayout;

namespace manager {

inline constexpr int kAddressPartLength = 3;

// The text with every character that is no digit 0 to 9 removed.
QString digitsOnly(const QString& text);

// Keeps an address box to digits: a key press is taken only when it is a digit or Backspace
// (keys without a character, such as the arrows, pass), and pasted or dropped text loses
// its other characters; at most three digits are kept.
class DigitBoxFilter : public QObject {
public:
    explicit DigitBoxFilter(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Four boxes of at most three characters with "." labels between them, laid out in row.
// Editable boxes keep to digits.
std::array<QLineEdit*, 4> makeAddressBoxes(QWidget* parent, QHBoxLayout* row, bool editable);

// The four parts of an address: the text up to the first, second and third dot and the rest.
// An address with fewer dots fills the parts it has and leaves the others empty.
std::array<QString, 4> SplitAddress(const QString& address);

} // namespace manager
