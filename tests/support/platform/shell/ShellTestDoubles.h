#pragma once
// Doubles of the shell's services for tests. Install one with
// forms::ServiceGuard guard(double).
#include "platform/shell/DocumentOpener.h"

#include <QStringList>

namespace shell {

// Records every document it is asked to open and answers with its answer.
class RecordingDocumentOpener : public DocumentOpener {
public:
    void setAnswer(bool answer) { answer_ = answer; }
    bool open(const QString& path) override
    {
        opened_ << path;
        return answer_;
    }
    const QStringList& opened() const { return opened_; }

private:
    bool answer_ = true;
    QStringList opened_;
};

} // namespace shell
