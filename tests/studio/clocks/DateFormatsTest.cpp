// Date formats: the built-ins against date(1), custom formats, the list and its event.
#include "studio/clocks/DateFormats.h"
#include "studio/clocks/frmDateFormatter.h"
#include "tests/support/EventWait.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The formatter asks a callback for its day and a locale for its names, so pinning both to Sunday
// 7 March 2004 and the C locale keeps every expected string constant. The one-digit day and month
// show whether a code pads: %N-%e-%Y gives 3-7-2004 where %m-%d-%Y gives 03-07-2004.
clsDateFormatter fixedDay()
{
    return clsDateFormatter([] { return QDate(2004, 3, 7); }, QLocale::c());
}

// Formats the same day as fixedDay() with the system's date. %N and %e mean nanoseconds and a
// space-padded day there, so they are first replaced by the unpadded %-m and %-d: "%N-%e-%Y" is
// passed as "+%-m-%-d-%Y" and prints 3-7-2004.
QString dateCommand(QString format)
{
    format.replace(QLatin1String("%N"), QLatin1String("%-m")).replace(QLatin1String("%e"), QLatin1String("%-d"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks the other locale variables, so day and month names come out as in
    // QLocale::c() whatever environment the tests run in.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LC_TIME"), QStringLiteral("C"));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("date"), {QStringLiteral("-d"), QStringLiteral("2004-03-07"), "+" + format});
    if (!run.waitForFinished(testsupport::kEventWaitMs))
        return QStringLiteral("<date failed>");
    return QString::fromUtf8(run.readAllStandardOutput()).chopped(1);
}

} // namespace

TEST(DateFormats, BuiltInsMatchTheDateCommand)
{
    const QStringList formats = builtInDateFormats(QStringLiteral("-"));
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(formats.size(), 14);
    EXPECT_EQ(formats[0], "%N-%e-%Y");
    const clsDateFormatter f = fixedDay();
    for (const QString& format : formats)
        EXPECT_EQ(f.FormatDate(format), dateCommand(format)) << format.toStdString();
    // With an empty separator the codes join directly, and a separator may also be several
    // characters long, as in the next check.
    EXPECT_EQ(builtInDateFormats(QString())[2], "%m%d%Y");
    EXPECT_EQ(builtInDateFormats(QStringLiteral(" / "))[5], "%Y / %m / %d");
}

TEST(DateFormats, ListSelectionSeparatorsAndCustomFormats)
{
    QComboBox list;
    clsDateFotmatManager m(fixedDay());
    QList<QStringList> changes;
    QObject::connect(&m, &clsDateFotmatManager::DateFormatChange, [&](const QString& f, const QString& d) {
        changes.append({f, d});
    });
    m.ChangeSperator(QStringLiteral("-")); // no list bound: nothing
    EXPECT_EQ(changes.count(), 0);
    m.setCombBox(&list);
    m.ChangeSperator(QStringLiteral("-"));
    ASSERT_EQ(list.count(), 14);
    EXPECT_EQ(list.itemText(0), "3-7-2004");
    // Filling the list with 14 entries raises one event, for the entry that ends up selected, and
    // not one per entry.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.last()[0], "%N-%e-%Y");
    EXPECT_EQ(changes.last()[1], "3-7-2004");

    list.setCurrentIndex(2); // the operator picks position 3
    EXPECT_EQ(changes.last()[0], "%m-%d-%Y");
    // The list is refilled with new texts but the position is kept, so the event reports the
    // format at index 2 with its new separator.
    m.ChangeSperator(QStringLiteral("."));
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_EQ(changes.last()[0], "%m.%d.%Y");

    const qsizetype before = changes.count();
    m.AddCustomDateFormat(QStringLiteral("%m.%d.%Y")); // a built-in: nothing
    EXPECT_EQ(changes.count(), before);
    m.AddCustomDateFormat(QStringLiteral("%A"));
    m.AddCustomDateFormat(QStringLiteral("%A"));
    // The 14 built-ins and one custom entry: the second %A is taken as a duplicate, adds no row
    // and raises no event.
    EXPECT_EQ(list.count(), 15);
    EXPECT_EQ(list.itemText(14), "Sunday");
    EXPECT_EQ(changes.count(), before + 1);
    EXPECT_EQ(changes.last()[0], "%A");
    m.AddCustomDateFormat(QStringLiteral("%a")); // another letter case is another format
    EXPECT_EQ(list.count(), 16);
    // A selected custom format stays selected across a new separator.
    m.ChangeSperator(QStringLiteral("/"));
    // %A sits at 14 and %a at 15, behind the built-ins, and neither has a separator to replace.
    EXPECT_EQ(list.currentIndex(), 15);
    EXPECT_EQ(changes.last()[0], "%a");
}

TEST(DateFormatEditor, CodesGoInAtTheCaretAndTheClipboardStays)
{
    QApplication::clipboard()->setText(QStringLiteral("the user's text"));
    QStringList accepted;
    auto* editor = new frmDateFormatter([&](const QString& f) { accepted << f; }, nullptr, fixedDay());
    editor->InitialFormat(QStringLiteral("%d%Y"));
    EXPECT_EQ(editor->txtDate->text(), "072004");
    // Position 2 lies between %d and %Y, so the clicked code must land there and not at the end.
    editor->rtxtDateFormat->setCursorPosition(2);
    editor->codeButtons[6]->click(); // %b
    EXPECT_EQ(editor->rtxtDateFormat->text(), "%d%b%Y");
    EXPECT_EQ(editor->txtDate->text(), "07Mar2004");
    editor->rtxtDateFormat->setSelection(0, 2);
    editor->codeButtons[1]->click(); // %A replaces the selection
    EXPECT_EQ(editor->rtxtDateFormat->text(), "%A%b%Y");
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's text");

    // The editor is created without a parent and this test never deletes it; the QPointer turns
    // null once it has gone.
    QPointer<frmDateFormatter> alive(editor);
    editor->rtxtDateFormat->clear();
    editor->Command12->click(); // empty: stays open, adds nothing
    EXPECT_TRUE(accepted.isEmpty());
    editor->rtxtDateFormat->setText(QStringLiteral("Today is %A"));
    EXPECT_EQ(editor->txtDate->text(), "Today is Sunday");
    editor->Command12->click();
    EXPECT_EQ(accepted, QStringList{"Today is %A"});
    // No event loop runs in this test, so the posted deletion has to be delivered by hand before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}
