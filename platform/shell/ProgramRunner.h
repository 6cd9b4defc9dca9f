#pragma once
// Starting a helper program detached from this one: the program and its arguments as a
// list, never a command line for a shell, so a file name with blanks, quotes or semicolons
// stays one argument. Code asks through startProgram(); tests put in a
// RecordingProgramRunner (tests/support/platform/shell/ProgramRunnerDouble.h) with forms::ServiceGuard.
#include "platform/forms/Services.h"

#include <QString>
#include <QStringList>

namespace shell {

class ProgramRunner {
public:
    using ServiceType = ProgramRunner;
    virtual ~ProgramRunner() = default;
    // True when the program was started; it then runs on by itself.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // QProcess::startDetached with the list as given.
    static ProgramRunner& builtin();
};

// Starts the program with the installed runner; false when it could not be started.
bool startProgram(const QString& program, const QStringList& arguments = {});

} // namespace shell
