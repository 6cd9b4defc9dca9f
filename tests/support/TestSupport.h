#pragma once
// Small helpers shared by the tests.
#include "tests/support/EventWait.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QScreen;
class QTimer;
class QWidget;

namespace testsupport {

// Absolute path of a file under tests/data.
QString dataPath(const QString& relative);

// The number of the vb::VbError that f raises; 0 when it raises none.
int vbErrorNumber(const std::function<void()>& f);

// n pseudo-random bytes, the same for the same seed.
QByteArray randomBytes(qsizetype n, quint32 seed);

// Runs body with the process's file size limit at maxBytes (SIGXFSZ ignored),
// so that longer writes come out short whoever runs the tests; false when the
// limit cannot be set.
bool underFileSizeLimit(long maxBytes, const std::function<void()>& body);

// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Runs this test executable again with the one test `test` alone, with `name`=`value` in its
// environment: a process of its own, which has loaded and touched nothing the test has not.
// True when that test passed there; *output gets what it printed.
bool passesAloneWith(const QString& test, const char* name, const QString& value, QString* output);

// Runs the event loop until done() holds; false when ms milliseconds pass first. The pending
// events run at least once, however late the call comes.
bool pumpUntil(const std::function<bool()>& done, int ms = kEventWaitMs);

// Holds this thread, and so its event loop, until fd has bytes to read (a peer's answer that
// the program has not read yet); false when nothing came within kEventWaitMs.
bool holdUntilReadable(int fd);
// Takes the connection that a socket of owner is making to server and writes bytes on it, all
// without this thread's event loop, as a peer in another process does while the program is not
// served: the socket has reported neither when this returns, and its bytes have arrived. The
// peer's descriptor, for the test to close; -1 when there was no such attempt or nothing came.
int answerUnreportedConnection(const QObject& owner, qintptr server, const QByteArray& bytes);
// A loopback port that nothing listens on (bound, learnt and closed): a connection to it is
// refused. 0 when no port could be bound.
quint16 refusingPort();
// Expires a running timer now, as its event does, whatever else the event loop holds: a timer
// served before the answer it waits for, as a busy machine may order them. False when the
// timer is missing or stopped.
bool expireTimer(QTimer* timer);
// The timer named name among owner's children (a time limit the program keeps), or nullptr.
QTimer* timerOf(const QObject& owner, const char* name);

// The offscreen platform's screens for the tests: the primary one at the
// platform's default 800x600, and far to its right one of each size in screenSizes().
QByteArray offscreenScreensJson();
// The sizes of users' screens that layout tests check a window on.
QList<QSize> screenSizes();
// The test screen of that size; nullptr when there is none (another platform).
QScreen* screenOfSize(const QSize& size);

// Runs this test executable again with only the cases of filter, on an offscreen platform
// whose one screen has that size (ORVANE_TEST_SCREEN tells the child "WxH"); the run's output,
// and in *passed whether it ended well with one case passed.
QString runOnScreenOfSize(const QSize& size, const QString& filter, bool* passed);

// What is wrong with the layout of window's controls, one line each: a shown
// control not wholly inside its parent, or two shown siblings that overlap.
// skip(w) leaves w and its children out (a canvas under its scroll bars).
QStringList layoutFaults(const QWidget& window, const std::function<bool(const QWidget&)>& skip = {});

// Sets an environment variable for the lifetime of the object and restores it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray name_;
    QByteArray old_;
    bool had_;
};

} // namespace testsupport
