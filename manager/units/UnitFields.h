#pragma once
// The fields of a unit as the add and properties windows show them: the four boxes of its
// IP address, its name and its login.
#include <QLineEdit>
#include <QObject>
#include <QString>

#include <array>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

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

// The frame "Frame1" with the labels "IP Address:", "Unit Name:", "Login Name:" and
// "Password:", the address boxes and the text boxes; the password box shows mask characters.
struct UnitFields {
    QGroupBox* Frame1 = nullptr;
    std::array<QLabel*, 4> Label1{};
    std::array<QLineEdit*, 4> txtIPAddress{};
    QLineEdit* txtName = nullptr;
    QLineEdit* txtLoginName = nullptr;
    QLineEdit* txtPassword = nullptr;

    // Makes the controls in parent; the address boxes take typing only when editable.
    void makeUnitFields(QWidget* parent, bool editableAddress);
};

// The refusal of a unit name that another unit of the store has already (outer blanks and
// case aside), naming that unit; empty when the name is free. ownAddress: the unit named.
QString takenUnitName(const QString& name, const QString& ownAddress);

// A row of buttons, right-aligned, in the order given.
QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons);

} // namespace manager
