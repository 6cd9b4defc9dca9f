/*
 * Keeps the built-in and custom date formats and mirrors them in a combo box, built-in entries
 * first. A separator change or a new custom format updates the lists, then the box, and then calls
 * the click handler directly, which finds the entry and emits DateFormatChange. The item data ties
 * a row to its list: 0 for built-in, otherwise the 1-based place among the custom formats. The
 * filling_ flag and signal blockers keep the program's own changes to the box from being reported
 * as choices.
 */
#include "studio/clocks/DateFormats.h"

#include "platform/vb/VbError.h"

#include <QComboBox>
#include <QSignalBlocker>

clsDateFormat& clsDateFormats::Add(const QString& FormatString, bool CustomFlag)
{
    clsDateFormat f;
    f.FormatString = FormatString;
    f.FormattedDate = formatter_.FormatDate(FormatString);
    f.CustomFlag = CustomFlag;
    items_.push_back(f);
    // The reference is good until the next Add, which may move the vector's storage.
    return items_.back();
}

const clsDateFormat& clsDateFormats::Item(int position) const
{
    if (position < 1 || position > Count())
        vb::raise(vb::ErrSubscript, QStringLiteral("clsDateFormats"));
    return items_[size_t(position - 1)];
}

bool clsDateFormats::ItemExists(const QString& FormatString) const
{
    for (const clsDateFormat& f : items_)
        if (f.FormatString == FormatString)
            return true;
    return false;
}

QStringList builtInDateFormats(const QString& s)
{
    // The first eight formats take the separator, so "/" turns the first into "%N/%e/%Y"; the last
    // six have fixed punctuation and ignore it.
    return {
        "%N" + s + "%e" + s + "%Y",      "%N" + s + "%e" + s + "%y",      "%m" + s + "%d" + s + "%Y",
        "%m" + s + "%d" + s + "%y",      "%y" + s + "%m" + s + "%d",      "%Y" + s + "%m" + s + "%d",
        "%d" + s + "%b" + s + "%y",      "%d" + s + "%b" + s + "%Y",      QStringLiteral("%B %d, %Y"),
        QStringLiteral("%d %B, %Y"),     QStringLiteral("%a, %B %d, %Y"), QStringLiteral("%A, %B %d, %Y"),
        QStringLiteral("%a, %d %B, %Y"), QStringLiteral("%A, %d %B, %Y"),
    };
}

clsDateFotmatManager::clsDateFotmatManager(clsDateFormatter formatter, QObject* parent)
    : QObject(parent), formatter_(std::move(formatter))
{}

void clsDateFotmatManager::setCombBox(QComboBox* list)
{
    // Cuts the old box off first, so that its choices no longer reach this manager.
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    if (list_)
        connect(list_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
            if (!filling_)
                mvarCombBox_Click(index);
        });
}

void clsDateFotmatManager::ChangeSperator(const QString& DateSperator)
{
    if (!list_)
        return;
    // Read before the refill clears the box; with nothing selected (-1) the first row is taken.
    int selected = list_->currentIndex();
    if (selected < 0)
        selected = 0;
    // The collection keeps a reference to formatter_, which is declared before both lists and so
    // is destroyed after them.
    builtIn_ = std::make_unique<clsDateFormats>(formatter_);
    for (const QString& f : builtInDateFormats(DateSperator))
        builtIn_->Add(f, false);
    PobulateCombo();
    // The box may have held more rows before: row 18 with no custom formats does not fit the 14
    // new rows and becomes row 0.
    if (selected >= list_->count())
        selected = 0;
    // The list was refilled: choosing the position again always reports it.
    {
        // The box would signal only if the index differed, so its signal is held back and the
        // handler is called once by hand.
        const QSignalBlocker block(list_);
        list_->setCurrentIndex(selected);
    }
    mvarCombBox_Click(selected);
}

void clsDateFotmatManager::AddCustomDateFormat(const QString& FormatString)
{
    if (!custom_)
        custom_ = std::make_unique<clsDateFormats>(formatter_);
    // Both the built-in list and a bound box are needed, so ChangeSperator has to run before a
    // custom format can be added.
    if (!builtIn_ || !list_)
        return;
    if (custom_->ItemExists(FormatString) || builtIn_->ItemExists(FormatString))
        return;
    const clsDateFormat& added = custom_->Add(FormatString, true);
    // Qt selects the first item added to an empty box by itself; the flag keeps that from being
    // reported.
    filling_ = true;
    // Count() after the Add is the new entry's 1-based place, so the first custom format carries
    // data 1.
    list_->addItem(added.FormattedDate, custom_->Count());
    filling_ = false;
    {
        const QSignalBlocker block(list_);
        list_->setCurrentIndex(list_->count() - 1);
    }
    mvarCombBox_Click(list_->count() - 1);
}

void clsDateFotmatManager::PobulateCombo()
{
    filling_ = true;
    {
        const QSignalBlocker block(list_);
        list_->clear();
        // Built-in entries have to come first, because the click handler works out their position
        // from the row number.
        if (builtIn_)
            for (const clsDateFormat& f : builtIn_->items())
                list_->addItem(f.FormattedDate, 0);
        if (custom_) {
            int n = 1;
            for (const clsDateFormat& f : custom_->items())
                list_->addItem(f.FormattedDate, n++);
        }
    }
    filling_ = false;
}

void clsDateFotmatManager::mvarCombBox_Click(int index)
{
    if (!list_ || index < 0 || index >= list_->count())
        return;
    const int data = list_->itemData(index).toInt();
    const clsDateFormats* from = data == 0 ? builtIn_.get() : custom_.get();
    // Row 3 with data 0 is built-in format 4; row 15 behind 14 built-in rows has data 2 and is
    // custom format 2.
    const int position = data == 0 ? index + 1 : data;
    if (!from || position < 1 || position > from->Count())
        return;
    const clsDateFormat& f = from->Item(position);
    emit DateFormatChange(f.FormatString, f.FormattedDate);
}
