#include "platform/shell/ProgramRunner.h"

#include <QProcess>

namespace shell {

namespace {

class ProcessRunner final : public ProgramRunner {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        if (program.isEmpty())
            return false;
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        return process.startDetached();
    }
};

} // namespace

ProgramRunner& ProgramRunner::builtin()
{
    static ProcessRunner runner;
    return runner;
}

bool startProgram(const QString& program, const QStringList& arguments)
{
    return forms::ServiceSlot<ProgramRunner>::current().startDetached(program, arguments);
}

} // namespace shell
