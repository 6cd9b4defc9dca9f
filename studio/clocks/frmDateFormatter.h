#pragma once
// "Date Format Editor": composes a custom date format from percent codes and
// literal text with a preview of today's date. The code buttons insert at the
// caret (replacing a selection) without touching the clipboard. "OK" hands a
// non-empty format to `accept` and closes; "Cancel" closes.
#include "common/clsDateFormatter.h"

#include <QWidget>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;

class frmDateFormatter : public QWidget {
public:
    explicit frmDateFormatter(std::function<void(const QString& format)> accept, QWidget* parent = nullptr,
                              clsDateFormatter formatter = clsDateFormatter());

    void InitialFormat(const QString& format);
    void InsertDateCode(const QString& code);
    void Command12_Click(); // OK

    QLineEdit* txtDate = nullptr;
    QLineEdit* rtxtDateFormat = nullptr;
    std::array<QPushButton*, 10> codeButtons{};
    QPushButton* Command12 = nullptr;
    QPushButton* Command13 = nullptr;

private:
    std::function<void(const QString&)> accept_;
    clsDateFormatter Formatter;
};
