#include "platform/forms/MsgBox.h"

#include "platform/forms/MousePointer.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <utility>

namespace forms {

QString programTitle()
{
    return QCoreApplication::applicationName();
}

MsgBoxRequest MsgBoxRequest::fromFlags(const QString& text, int flags, const QString& title)
{
    MsgBoxRequest r;
    r.text = text;
    r.title = title.isEmpty() ? programTitle() : title;
    r.flags = flags;
    r.buttons = flags & 7;
    if (r.buttons > vbRetryCancel)
        r.buttons = vbOKOnly;
    r.icon = flags & 0x70;
    if (r.icon > vbInformation)
        r.icon = 0;
    const int position = ((flags >> 8) & 3) + 1;
    r.defaultButton = position <= int(buttonResults(r.buttons).size()) ? position : 1;
    return r;
}

std::vector<int> buttonResults(int buttons)
{
    switch (buttons) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int defaultResult(const MsgBoxRequest& request)
{
    const std::vector<int> results = buttonResults(request.buttons);
    const size_t index = size_t(request.defaultButton - 1);
    return index < results.size() ? results[index] : results.front();
}

int escapeResult(int buttons)
{
    switch (buttons) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel: return vbCancel;
    case vbYesNo: return vbNo;
    case vbAbortRetryIgnore: return vbAbort;
    default: return vbOK;
    }
}

namespace {

QWidget* dialogParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon standardIcon(int icon)
{
    switch (icon) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

void prepareBox(QMessageBox& box, const MsgBoxRequest& request)
{
    box.setWindowTitle(request.title);
    box.setTextFormat(Qt::PlainText); // file names and unit replies are never markup
    box.setText(request.text);
    box.setIcon(standardIcon(request.icon));
    for (int result : buttonResults(request.buttons))
        box.addButton(standardButton(result));
    box.setDefaultButton(standardButton(defaultResult(request)));
    box.setEscapeButton(box.button(standardButton(escapeResult(request.buttons))));
}

int resultOf(const QMessageBox& box, const MsgBoxRequest& request)
{
    QAbstractButton* clicked = box.clickedButton();
    for (int result : buttonResults(request.buttons)) {
        if (clicked && clicked == box.button(standardButton(result)))
            return result;
    }
    return escapeResult(request.buttons);
}

class QtMessageBox final : public MessageBoxService {
public:
    int show(const MsgBoxRequest& request) override
    {
        ModalArrow arrow;
        QMessageBox box(dialogParent());
        prepareBox(box, request);
        box.exec();
        return resultOf(box, request);
    }

    void open(const MsgBoxRequest& request, QWidget* parent, Answer answer) override
    {
        auto* box = new QMessageBox(parent ? parent->window() : nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        prepareBox(*box, request);
        box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        auto pending = std::make_shared<Answer>(std::move(answer));
        QObject::connect(box, &QDialog::finished, box, [box, request, pending](int) {
            // Once only: a box closed by code after a button still answers one time.
            if (Answer run = std::exchange(*pending, Answer()))
                run(resultOf(*box, request));
        });
        box->open();
    }
};

class QtInputBox final : public InputBoxService {
public:
    QString ask(const InputBoxRequest& request) override
    {
        ModalArrow arrow;
        QInputDialog dialog(dialogParent());
        dialog.setWindowTitle(request.title);
        dialog.setLabelText(request.prompt);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextEchoMode(QLineEdit::Normal);
        dialog.setTextValue(request.defaultText);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.textValue();
    }
};

} // namespace

MessageBoxService& MessageBoxService::builtin()
{
    static QtMessageBox service;
    return service;
}

InputBoxService& InputBoxService::builtin()
{
    static QtInputBox service;
    return service;
}

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    return ServiceSlot<MessageBoxService>::current().show(MsgBoxRequest::fromFlags(prompt, buttons, title));
}

void OpenMsgBox(QWidget* parent, const QString& prompt, int buttons, const QString& title,
                MessageBoxService::Answer answer)
{
    ServiceSlot<MessageBoxService>::current().open(MsgBoxRequest::fromFlags(prompt, buttons, title), parent,
                                                   std::move(answer));
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    InputBoxRequest request{prompt, title.isEmpty() ? programTitle() : title, defaultText};
    return ServiceSlot<InputBoxService>::current().ask(request);
}

} // namespace forms
