#pragma once
// Doubles of the modal services for tests: they answer at once from a script,
// in order, and record every request. When the script is used up they give
// their default answer. Install one with forms::ServiceGuard guard(double).
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/PopupMenu.h"

#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

namespace forms {

class FakeMessageBox : public MessageBoxService {
public:
    struct Call {
        MsgBoxRequest request;
        int answer = 0;
    };

    void script(std::initializer_list<int> answers) { answers_.insert(answers_.end(), answers); }
    // Without one the default answer is the box's default button.
    void setDefaultAnswer(int answer) { defaultAnswer_ = answer; }

    int show(const MsgBoxRequest& request) override;
    // An opened box is answered at once from the script, like show(), unless holdOpen is
    // set: then it stays open until answerOpen().
    void open(const MsgBoxRequest& request, QWidget* parent, Answer answer) override;
    void setHoldOpen(bool hold) { holdOpen_ = hold; }
    // Boxes opened and not yet answered, oldest first.
    int openCount() const { return int(open_.size()); }
    const MsgBoxRequest& openRequest(int index = 0) const { return calls_[open_.at(size_t(index)).call].request; }
    // Answers the oldest open box (its call records the answer); false when none is open.
    bool answerOpen(int answer);

    const std::vector<Call>& calls() const { return calls_; }
    const Call& last() const { return calls_.back(); }
    // Texts of all boxes shown, in order.
    QStringList texts() const;
    void clear() { calls_.clear(); }

private:
    struct Open {
        size_t call;
        Answer answer;
    };
    int nextAnswer(const MsgBoxRequest& request);

    std::deque<int> answers_;
    std::optional<int> defaultAnswer_;
    std::vector<Call> calls_;
    bool holdOpen_ = false;
    std::deque<Open> open_;
};

class FakeInputBox : public InputBoxService {
public:
    // An answer of std::nullopt is a press of Cancel.
    void script(std::initializer_list<std::optional<QString>> answers) { answers_.insert(answers_.end(), answers); }
    // Without one the default answer is OK on the proposed text.
    void setDefaultAnswer(std::optional<QString> answer)
    {
        defaultAnswer_ = std::move(answer);
        useDefault_ = true;
    }

    QString ask(const InputBoxRequest& request) override;

    const std::vector<InputBoxRequest>& calls() const { return calls_; }

private:
    std::deque<std::optional<QString>> answers_;
    std::optional<QString> defaultAnswer_;
    bool useDefault_ = false;
    std::vector<InputBoxRequest> calls_;
};

// File, colour and folder dialogs; each kind has its own script. Unscripted
// dialogs are cancelled.
class FakeCommonDialogs : public CommonDialogService {
public:
    void answerFiles(const QStringList& files, int filterIndex = 0)
    {
        fileAnswers_.push_back({true, files, filterIndex});
    }
    void answerFile(const QString& file, int filterIndex = 0) { answerFiles({file}, filterIndex); }
    void cancelFile() { fileAnswers_.push_back({}); }
    void answerColor(std::optional<qint32> color) { colorAnswers_.push_back(color); }
    // An empty folder is a cancel.
    void answerFolder(const QString& folder) { folderAnswers_.push_back(folder); }

    FileDialogAnswer showFile(const FileDialogRequest& request) override;
    std::optional<qint32> showColor(const ColorDialogRequest& request) override;
    QString browseFolder(const FolderDialogRequest& request) override;

    const std::vector<FileDialogRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<ColorDialogRequest>& colorRequests() const { return colorRequests_; }
    const std::vector<FolderDialogRequest>& folderRequests() const { return folderRequests_; }

private:
    std::deque<FileDialogAnswer> fileAnswers_;
    std::deque<std::optional<qint32>> colorAnswers_;
    std::deque<QString> folderAnswers_;
    std::vector<FileDialogRequest> fileRequests_;
    std::vector<ColorDialogRequest> colorRequests_;
    std::vector<FolderDialogRequest> folderRequests_;
};

// Pop-up menus: each one shown is recorded as it stood, and the next scripted key
// (an action's objectName, or failing that its caption) is chosen. An empty key,
// a key the menu lacks, a disabled entry, a separator, a submenu entry or a used-up
// script all dismiss the menu.
class FakeMenu : public MenuService {
public:
    struct Call {
        MenuShown menu;
        QString asked;  // the scripted key
        QString chosen; // key (or caption, when it has none) of the action returned; empty when dismissed
    };

    void script(std::initializer_list<QString> keys) { keys_.insert(keys_.end(), keys); }

    QAction* popup(QMenu& menu, std::optional<QPoint> position) override;

    const std::vector<Call>& calls() const { return calls_; }
    const Call& last() const { return calls_.back(); }
    void clear() { calls_.clear(); }

private:
    std::deque<QString> keys_;
    std::vector<Call> calls_;
};

} // namespace forms
