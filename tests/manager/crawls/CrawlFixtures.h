#pragma once
// Shared inputs of the crawl logo tests.
#include "manager/crawls/CrawlEditorModel.h"
#include "manager/crawls/CrawlParams.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

namespace crawlfixtures {

// "Default Font", 1080i/59.94, rate 5, size 60, repeat 2, pause 3, white at 100 %, red at 50 %,
// placement 45 %, "HELLO": the inputs of crawl_logo_reference.py.
inline crawleditor::CrawlControls referenceControls(int32_t direction)
{
    crawleditor::CrawlControls c;
    c.rateText = QStringLiteral("5");
    c.fontSizeText = QStringLiteral("60");
    c.repeatText = QStringLiteral("2");
    c.pauseText = QStringLiteral("3");
    c.textColor = 16777215;
    c.backColor = 255;
    c.textOpacity = 100;
    c.backOpacity = 50;
    c.verticalLineText = QString::number(crawleditor::PlacementLine(3, 60, 45).value_or(-1));
    c.fileNameText = QStringLiteral("Crawl01");
    c.enterText = QStringLiteral("HELLO");
    c.direction = direction;
    return c;
}

// The reference file of a direction, built by tests/data/crawls/crawl_logo_reference.py.
inline QByteArray reference(int direction)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("ref.ovl"));
    QProcess p;
    const QByteArray python = qgetenv("ORVANE_TEST_PYTHON");
    p.start(python.isEmpty() ? QStringLiteral("/usr/bin/python3") : QString::fromLocal8Bit(python),
            {testsupport::dataPath(QStringLiteral("crawls/crawl_logo_reference.py")), QString::number(direction), out});
    if (!p.waitForFinished(testsupport::kEventWaitMs) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(testsupport::kEventWaitMs);
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return testsupport::readFile(out);
}

// Runs body while files in folder cannot be written: the folder read-only, or for root, who
// writes there all the same, a file size limit below any crawl logo.
inline void withFailingWrites(const QString& folder, const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        body();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
        ASSERT_TRUE(testsupport::underFileSizeLimit(64, body));
    }
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace crawlfixtures
