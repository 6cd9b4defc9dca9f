#pragma once
// The date logo's formats: fourteen built-in formats for a date separator and
// the custom formats added while the program runs, shown in a bound list of
// their expansions. Choosing an entry raises DateFormatChange.
#include "common/clsDateFormatter.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

struct clsDateFormat {
    bool CustomFlag = false;
    QString FormattedDate; // the format expanded on the day the entry was made
    QString FormatString;
};

class clsDateFormats {
public:
    explicit clsDateFormats(const clsDateFormatter& formatter) : formatter_(formatter) {}
    clsDateFormat& Add(const QString& FormatString, bool CustomFlag);
    // 1-based; vb::VbError 9 outside the list.
    const clsDateFormat& Item(int position) const;
    int Count() const { return int(items_.size()); }
    bool ItemExists(const QString& FormatString) const;
    const std::vector<clsDateFormat>& items() const { return items_; }

private:
    const clsDateFormatter& formatter_;
    std::vector<clsDateFormat> items_;
};

// The fourteen built-in formats for a separator, in list order.
QStringList builtInDateFormats(const QString& separator);

class clsDateFotmatManager : public QObject {
    Q_OBJECT
public:
    explicit clsDateFotmatManager(clsDateFormatter formatter = clsDateFormatter(), QObject* parent = nullptr);

    // Binds the list (null unbinds); its choices raise DateFormatChange.
    void setCombBox(QComboBox* list);
    QComboBox* CombBox() const { return list_; }
    // Rebuilds the built-in formats, refills the list and keeps the selected position.
    // Does nothing without a bound list.
    void ChangeSperator(const QString& DateSperator);
    // Adds and selects a format unless the list holds it already (letter case counts).
    void AddCustomDateFormat(const QString& FormatString);

signals:
    void DateFormatChange(const QString& FormatString, const QString& FormattedDate);

private:
    void PobulateCombo();
    void mvarCombBox_Click(int index);

    clsDateFormatter formatter_;
    QPointer<QComboBox> list_;
    std::unique_ptr<clsDateFormats> builtIn_;
    std::unique_ptr<clsDateFormats> custom_;
    bool filling_ = false;
};
