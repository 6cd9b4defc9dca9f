/*
 * Builds the controls that edit a unit and checks a typed unit name against the unit store. An
 * editable address box is guarded twice: the event filter refuses wrong keys before they reach the
 * box, and a textChanged handler cleans whatever arrives by another way, such as a paste.
 * Addresses are split at their dots to fill the four boxes.
 */
#include "manager/units/UnitFields.h"

#include "manager/model/clsVirudeUnitsManager.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace manager {

QString digitsOnly(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

DigitBoxFilter::DigitBoxFilter(QLineEdit* box) : QObject(box)
{
    // The box is the filter's QObject parent, so the filter is deleted with it and needs no other
    // owner.
    box->installEventFilter(this);
    // The length limit is kept here, after filtering, so that pasted "1a2" gives "12".
    box->setMaxLength(32767);
    // Calling setText here emits textChanged again; the second pass finds at most three digits,
    // sees no difference and stops. Text set by the program passes through this too.
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        const QString digits = digitsOnly(text).left(kAddressPartLength);
        if (digits != text)
            box->setText(digits);
    });
}

bool DigitBoxFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste))
            return false; // filtered on change
        const QString text = key->text();
        // Arrow keys carry no text and control combinations carry unprintable text, so both go on
        // to the box. A space is printable and is refused below like a letter.
        if (!text.isEmpty() && key->key() != Qt::Key_Backspace && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            if (c < u'0' || c > u'9')
                return true;
            auto* box = static_cast<QLineEdit*>(watched);
            // Selected characters are not counted because the new digit replaces them: with "123"
            // and the "2" selected, 3 - 1 = 2 and the digit is taken; with nothing selected it is
            // refused.
            if (box->text().size() - box->selectedText().size() >= kAddressPartLength)
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::array<QLineEdit*, 4> makeAddressBoxes(QWidget* parent, QHBoxLayout* row, bool editable)
{
    std::array<QLineEdit*, 4> boxes{};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), parent);
            dot->setObjectName(QStringLiteral("lDot_%1").arg(i - 1));
            row->addWidget(dot);
        }
        auto* box = new QLineEdit(parent);
        box->setObjectName(QStringLiteral("txtIPAddress_%1").arg(i));
        // This limit stays in force for read-only boxes only. The filter made below raises it for
        // editable ones, so it must be constructed after this line.
        box->setMaxLength(kAddressPartLength);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
        box->setReadOnly(!editable);
        if (editable)
            new DigitBoxFilter(box);
        row->addWidget(box);
        boxes[std::size_t(i)] = box;
    }
    row->addStretch();
    return boxes;
}

// Each pass takes the text from just after the last dot: "10.5" gives "10", "5", "" and "", while
// "1.2.3.4.5" gives "1", "2", "3" and "4.5".
std::array<QString, 4> SplitAddress(const QString& address)
{
    std::array<QString, 4> parts;
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = address.indexOf(u'.', from);
        if (dot < 0) {
            parts[std::size_t(i)] = address.mid(from);
            return parts;
        }
        parts[std::size_t(i)] = address.mid(from, dot - from);
        from = dot + 1;
    }
    parts[3] = address.mid(from);
    return parts;
}

// The controls become children of Frame1, which is put in no layout here; the caller has to place
// it. Grid rows follow the order of the captions, so a new field needs its caption and its row
// number changed together.
void UnitFields::makeUnitFields(QWidget* parent, bool editableAddress)
{
    Frame1 = new QGroupBox(parent);
    auto* grid = new QGridLayout(Frame1);
    const char* captions[] = {"IP Address:", "Unit Name:", "Login Name:", "Password:"};
    for (int i = 0; i < 4; ++i) {
        Label1[std::size_t(i)] = new QLabel(QString::fromLatin1(captions[i]), Frame1);
        grid->addWidget(Label1[std::size_t(i)], i, 0);
    }
    auto* row = new QHBoxLayout;
    txtIPAddress = makeAddressBoxes(Frame1, row, editableAddress);
    grid->addLayout(row, 0, 1);
    txtName = new QLineEdit(Frame1);
    txtLoginName = new QLineEdit(Frame1);
    txtPassword = new QLineEdit(Frame1);
    txtPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(txtName, 1, 1);
    grid->addWidget(txtLoginName, 2, 1);
    grid->addWidget(txtPassword, 3, 1);
}

// The leading stretch takes up the spare width and pushes the buttons right. The row has no parent
// yet, so the caller must add it to a layout or widget.
QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// Goes through the store and reports the first match. Units at ownAddress are skipped, so a unit
// can keep its own name; without a store no name is refused.
QString takenUnitName(const QString& name, const QString& ownAddress)
{
    if (!UnitsManager || !UnitsManager->HardwareList())
        return QString();
    const QString wanted = name.trimmed();
    for (const orvanetalun::clsEntryInfoPtr& unit : *UnitsManager->HardwareList()) {
        if (unit && unit->IPAddress() != ownAddress
            && unit->EntryText().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Unit name %1 is already used by unit %2. Try a different name.")
                .arg(wanted, unit->IPAddress());
    }
    return QString();
}

} // namespace manager
