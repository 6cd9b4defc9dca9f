#pragma once
// Message boxes and input boxes with the run-time's constants and results.
// Both are modal services: MsgBox() and InputBox() ask the installed service
// (Services.h), which is the Qt dialog unless a test has put in a double.
#include "platform/forms/Services.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace forms {

// Button sets, icons and default buttons; combine with |.
enum VbMsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbDefaultButton4 = 768,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

// The button pressed.
enum VbMsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// The program's title: the caption of a box that is given none.
QString programTitle();

// What a message box is asked to show, with the flags taken apart.
struct MsgBoxRequest {
    QString text;
    QString title;          // the caption shown: the program's title when none was given
    int flags = vbOKOnly;   // as given
    int buttons = vbOKOnly; // flags & 7; an unknown set shows as vbOKOnly
    int icon = 0;           // 0, vbCritical, vbQuestion, vbExclamation or vbInformation
    int defaultButton = 1;  // 1-based position of the default button within the set

    static MsgBoxRequest fromFlags(const QString& text, int flags, const QString& title);
};

// The results of a button set in the order the buttons appear.
std::vector<int> buttonResults(int buttons);
// The result of the request's default button (what Enter gives).
int defaultResult(const MsgBoxRequest& request);
// What closing the box without a button gives: Cancel where the set has one, else
// No for Yes/No, Abort for Abort/Retry/Ignore, OK for OK only.
int escapeResult(int buttons);

class MessageBoxService {
public:
    using ServiceType = MessageBoxService;
    virtual ~MessageBoxService() = default;
    using Answer = std::function<void(int result)>;
    // Shows the box modally and returns the button pressed (a VbMsgBoxResult).
    virtual int show(const MsgBoxRequest& request) = 0;
    // Opens the box modal to parent's window (to the application without one) and returns
    // at once; answer runs once with the button pressed when the box closes. The caller keeps
    // what the answer needs and finds it again there: the world may have moved on meanwhile.
    virtual void open(const MsgBoxRequest& request, QWidget* parent, Answer answer) = 0;
    static MessageBoxService& builtin();
};

struct InputBoxRequest {
    QString prompt;
    QString title; // the caption shown: the program's title when none was given
    QString defaultText;
};

class InputBoxService {
public:
    using ServiceType = InputBoxService;
    virtual ~InputBoxService() = default;
    // Shows the box modally; the text entered, or an empty text on Cancel.
    virtual QString ask(const InputBoxRequest& request) = 0;
    static InputBoxService& builtin();
};

// Shows a message box; returns the button pressed.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Opens a message box without waiting for it; answer gets the button pressed later.
void OpenMsgBox(QWidget* parent, const QString& prompt, int buttons, const QString& title,
                MessageBoxService::Answer answer);

// Asks for a line of text; empty when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

} // namespace forms
