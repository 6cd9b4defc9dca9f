#pragma once
// The program runner's double for tests: it records every start and answers with its
// answer, starting nothing. Install it with forms::ServiceGuard guard(double).
#include "platform/shell/ProgramRunner.h"

#include <vector>

namespace shell {

class RecordingProgramRunner : public ProgramRunner {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    void setAnswer(bool answer) { answer_ = answer; }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        starts_.push_back({program, arguments});
        return answer_;
    }
    const std::vector<Start>& starts() const { return starts_; }

private:
    bool answer_ = true;
    std::vector<Start> starts_;
};

} // namespace shell
