#include "studio/clocks/frmDateFormatter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmDateFormatter::frmDateFormatter(std::function<void(const QString&)> accept, QWidget* parent,
                                   clsDateFormatter formatter)
    : QWidget(parent, Qt::Dialog), accept_(std::move(accept)), Formatter(std::move(formatter))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Date Format Editor"));
    auto* top = new QHBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Insert Date Fields"), this);
    auto* g = new QVBoxLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("Preview"), frame));
    txtDate = new QLineEdit(frame);
    txtDate->setReadOnly(true);
    g->addWidget(txtDate);
    rtxtDateFormat = new QLineEdit(frame);
    g->addWidget(rtxtDateFormat);
    struct Code {
        const char* code;
        const char* tip;
    };
    const Code codes[10] = {
        {"%a", "Abbreviated DATE name"},
        {"%A", "Full DATE Name"},
        {"%e", "One or two digits DAY \"1-31\""},
        {"%d", "Two digits DAY \"01-31\""},
        {"%N", "One or two digits MONTH \"1\" to \"12\""},
        {"%m", "Two digits MONTH \"01\" to \"12\""},
        {"%b", "Abbreviated MONTH name \"Jan\""},
        {"%B", "Full MONTH name \"January\""},
        {"%y", "YEAR without century \"04\""},
        {"%Y", "YEAR with century \"2004\""},
    };
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 10; ++i) {
        const QString code = QLatin1String(codes[i].code);
        auto* b = new QPushButton(code, frame);
        b->setToolTip(QLatin1String(codes[i].tip));
        b->setFocusPolicy(Qt::NoFocus); // the caret stays in the format box
        connect(b, &QPushButton::clicked, this, [this, code] { InsertDateCode(code); });
        codeButtons[size_t(i)] = b;
        row->addWidget(b);
    }
    g->addLayout(row);
    top->addWidget(frame);
    auto* side = new QVBoxLayout;
    Command12 = new QPushButton(QStringLiteral("OK"), this);
    Command13 = new QPushButton(QStringLiteral("Cancel"), this);
    side->addWidget(Command12);
    side->addWidget(Command13);
    side->addStretch();
    top->addLayout(side);
    connect(rtxtDateFormat, &QLineEdit::textChanged, this,
            [this](const QString& text) { txtDate->setText(Formatter.FormatDate(text)); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command13, &QPushButton::clicked, this, [this] { close(); });
}

void frmDateFormatter::InitialFormat(const QString& format)
{
    rtxtDateFormat->setText(format);
    txtDate->setText(Formatter.FormatDate(format));
}

void frmDateFormatter::InsertDateCode(const QString& code)
{
    rtxtDateFormat->insert(code);
}

void frmDateFormatter::Command12_Click()
{
    if (rtxtDateFormat->text().isEmpty())
        return;
    if (accept_)
        accept_(rtxtDateFormat->text());
    close();
}
