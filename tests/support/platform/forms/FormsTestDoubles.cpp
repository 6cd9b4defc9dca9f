/*
 * Answers message boxes, input boxes, file, colour and folder dialogs and pop-up menus from queues
 * of scripted answers, so code that would wait for a user runs straight through. Each request is
 * recorded, and take() removes the front of the matching queue; a used-up queue falls back to a
 * default. A message box opened while holding is on waits in open_ until answerOpen() reaches it.
 */
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QAction>
#include <QMenu>

namespace forms {

namespace {
template <class T>
std::optional<T> take(std::deque<T>& script)
{
    if (script.empty())
        return std::nullopt;
    T next = std::move(script.front());
    script.pop_front();
    return next;
}
} // namespace

int FakeMessageBox::nextAnswer(const MsgBoxRequest& request)
{
    return take(answers_).value_or(defaultAnswer_.value_or(defaultResult(request)));
}

int FakeMessageBox::show(const MsgBoxRequest& request)
{
    const int answer = nextAnswer(request);
    calls_.push_back({request, answer});
    return answer;
}

void FakeMessageBox::open(const MsgBoxRequest& request, QWidget*, Answer answer)
{
    if (!holdOpen_) {
        const int result = show(request);
        if (answer)
            answer(result);
        return;
    }
    calls_.push_back({request, 0});
    // Kept as an index because calls_ may reallocate while the box is open, which would leave a
    // pointer to the record dangling.
    open_.push_back({calls_.size() - 1, std::move(answer)});
}

bool FakeMessageBox::answerOpen(int answer)
{
    if (open_.empty())
        return false;
    // Moved out and popped before the callback runs, so a callback that opens or answers another
    // box finds the queue already advanced.
    Open next = std::move(open_.front());
    open_.pop_front();
    calls_[next.call].answer = answer;
    if (next.answer)
        next.answer(answer);
    return true;
}

QStringList FakeMessageBox::texts() const
{
    QStringList out;
    for (const Call& c : calls_)
        out << c.request.text;
    return out;
}

QString FakeInputBox::ask(const InputBoxRequest& request)
{
    calls_.push_back(request);
    // An empty outer optional means the script is used up; an empty inner one is a scripted Cancel
    // and comes back as a null string.
    if (auto scripted = take(answers_))
        return scripted->value_or(QString());
    if (useDefault_)
        return defaultAnswer_.value_or(QString());
    return request.defaultText;
}

FileDialogAnswer FakeCommonDialogs::showFile(const FileDialogRequest& request)
{
    fileRequests_.push_back(request);
    return take(fileAnswers_).value_or(FileDialogAnswer{});
}

std::optional<qint32> FakeCommonDialogs::showColor(const ColorDialogRequest& request)
{
    colorRequests_.push_back(request);
    return take(colorAnswers_).value_or(std::nullopt);
}

QString FakeCommonDialogs::browseFolder(const FolderDialogRequest& request)
{
    folderRequests_.push_back(request);
    return take(folderAnswers_).value_or(QString());
}

QAction* FakeMenu::popup(QMenu& menu, std::optional<QPoint> position)
{
    // One key is used up by each popup, even when no action matches it.
    Call call{describeMenu(menu, position), take(keys_).value_or(QString()), QString()};
    QAction* action = findMenuAction(menu, call.asked);
    if (action && (!action->isEnabled() || action->isSeparator() || action->menu()))
        action = nullptr;
    if (action)
        call.chosen = action->objectName().isEmpty() ? action->text() : action->objectName();
    calls_.push_back(std::move(call));
    return action;
}

} // namespace forms
