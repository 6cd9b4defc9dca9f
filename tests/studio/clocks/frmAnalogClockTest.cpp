// The clock and text settings window on a fake main window: defaults, stored
// settings, what its controls write, tabs, one instance, hand-edited settings.
#include "studio/clocks/frmAnalogClock.h"

#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/ClockLogoInput.h"
#include "studio/clocks/DateFormats.h"
#include "studio/clocks/HandsFile.h"
#include "studio/model/StudioState.h"
#include "tests/studio/clocks/FakeClocksHost.h"

#include "common/logofile/LogoFile.h"
#include "library/clsOrvansRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class frmAnalogClockTest : public ::testing::Test {
protected:
    frmAnalogClockTest()
    {
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineAnalogClockTest%1").arg(++n));
        s.SettingsRegistry = settings;
    }
    ~frmAnalogClockTest() override
    {
        for (auto& [name, w] : host.windows)
            delete w.data();
    }
    QString get(const char* key) const { return settings->GetSetting("ACLK", QLatin1String(key), "<none>"); }
    void put(const char* key, const char* value)
    {
        settings->SaveSetting("ACLK", QLatin1String(key), QLatin1String(value));
    }
    frmAnalogClock& open() { return frmAnalogClock::instance(s, host); }

    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    FakeClocksHost host;
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> guard{dialogs};
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
};

void expectDefaults(const frmAnalogClock& w, const StudioState& s)
{
    EXPECT_EQ(w.cmbAnalogFormat->currentText(), "Hours and Minutes");
    EXPECT_EQ(w.txtRaduis->text(), "128");
    EXPECT_EQ(w.txtOffset->text(), "24");
    EXPECT_EQ(w.cmbACLKTimeOffsetFlag->currentText(), "+");
    EXPECT_EQ(w.txtACLKTimeOffset[0]->text(), "00");
    EXPECT_EQ(s.AnalogTimeOffset, ClockTimeOffset{});
    EXPECT_EQ(w.picHoursColor->color(), 0);
    EXPECT_EQ(w.picMinutesColor->color(), 16711680);
    EXPECT_EQ(w.PicSecondsColor->color(), 65535);
    EXPECT_EQ(w.txtPercent->text(), "100%");
    EXPECT_TRUE(w.optHandsShape[2]->isChecked());
    EXPECT_FALSE(w.chkCustomizeAutoHand->isChecked());
    ASSERT_TRUE(s.AnalogClock);
    const clsAnalogClock& c = *s.AnalogClock;
    EXPECT_EQ(c.Ratio, 100);
    EXPECT_EQ(c.ClockFormat, 1);
    EXPECT_EQ(c.ClockRadius, 128);
    EXPECT_EQ(c.Offset, 24);
    EXPECT_TRUE(c.GenerateAutoHands);
    EXPECT_EQ(c.Hour_Length, 61);
    EXPECT_EQ(c.Minute_Length, 87);
    EXPECT_EQ(c.Second_Length, 97);
    EXPECT_EQ(c.Hours_WStart, 14);
    EXPECT_EQ(c.Seconds_WEnd, 2);
    EXPECT_EQ(c.MinutesColor, 16711680u);
    EXPECT_EQ(s.TemperatureItem.Color, 16711680);
    EXPECT_EQ(s.DateItem.KeyLevel, 100);
    EXPECT_EQ(s.TemperatureItem.FontSize, "17");
    EXPECT_EQ(s.DigitalClockItem.FormatBytes.toHex(), QByteArray("0002"));
    EXPECT_EQ(s.TemperatureItem.ModeBytes.toHex(), QByteArray("0001"));
    EXPECT_EQ(w.CmbText[12]->currentText(), "/");
    EXPECT_FALSE(s.DateItem.DateFormat.isEmpty());
}

} // namespace

TEST_F(frmAnalogClockTest, EmptySettingsGiveTheDefaults)
{
    frmAnalogClock& w = open();
    EXPECT_EQ(w.windowTitle(), "Temperature & Clocks");
    EXPECT_TRUE(w.FormLoaded);
    expectDefaults(w, s);
    EXPECT_EQ(s.DateItem.DateFormat, "%N/%e/%Y");
    EXPECT_EQ(w.SSTab2->count(), 4);
    EXPECT_EQ(w.SSTab2->tabText(2), "Analog Clock");
    // No font catalogue: the font lists stay empty and nothing is chosen.
    EXPECT_EQ(w.CmbText[6]->count(), 0);
    EXPECT_EQ(w.CmbText[9]->currentIndex(), -1);
}

TEST_F(frmAnalogClockTest, HandEditedSettingsOutOfRangeGiveTheDefaults)
{
    put("ACLKFormat", "7");
    put("ACLKRaduis", "300");
    put("ACLKOffset", "-4");
    put("picMinutesColor", "16711680");
    put("TempFontSize", "99");
    put("TempKey", "250");
    put("HandsShapes", "9");
    put("DateSperator", "x");
    put("DigitalColor", "-1");
    put("frmACLKLeft", "-9000000"); // off every screen
    put("frmACLKTop", "40");
    frmAnalogClock& w = open();
    expectDefaults(w, s);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.x(), screen.width() - w.width()); // the right edge, bottom at the middle
    // bottom at the middle, kept below the top of a screen lower than twice the window
    EXPECT_EQ(w.y(), std::max(screen.top(), screen.height() / 2 - w.height()));
    EXPECT_EQ(s.DigitalClockItem.Color, 0xFFFFFF); // masked to 24 bits
}

TEST_F(frmAnalogClockTest, StoredSettingsAreRestored)
{
    put("ACLKFormat", "2");
    put("ACLKRaduis", "100");
    put("ACLKOffset", "20");
    put("picHoursColor", "255");
    put("HandsShapes", "1");
    put("CustomHours", "/h/Hours00.bmp");
    put("CreateOVHFile", "1");
    put("AutoHandsSettings", "1");
    put("DateSperator", "-");
    put("DClockFontSize", "0");
    put("DateKey", "40");
    frmAnalogClock& w = open();
    const clsAnalogClock& c = *s.AnalogClock;
    EXPECT_EQ(c.ClockFormat, 2);
    EXPECT_EQ(c.ClockRadius, 100);
    EXPECT_EQ(c.Offset, 20);
    EXPECT_EQ(c.HoursColor, 255u);
    EXPECT_TRUE(c.CreateOVHFile);
    EXPECT_TRUE(c.AutoHandsSettings);
    EXPECT_TRUE(w.optHandsShape[1]->isChecked());
    ASSERT_TRUE(s.CustomHandsFiles);
    EXPECT_EQ(w.customBoxes[0]->text(), "/h/Hours00.bmp");
    EXPECT_EQ(s.DateItem.DateFormat, "%N-%e-%Y");
    EXPECT_EQ(s.DigitalClockItem.FontSize, "Small");
    EXPECT_EQ(s.DateItem.KeyLevel, 40);
    EXPECT_FALSE(w.frameCustomeHands->isHidden());
    EXPECT_TRUE(w.frameDefaultAutoHands->isHidden());
}

TEST_F(frmAnalogClockTest, ChangesWriteTheKeysAndTheNextClockSection)
{
    frmAnalogClock& w = open();
    w.txtRaduis->setText(QString());
    EXPECT_EQ(s.AnalogClock->ClockRadius, 0);
    w.txtRaduis->setText("3");
    w.txtRaduis->setText("30");
    w.txtRaduis->setText("300");
    EXPECT_EQ(s.AnalogClock->ClockRadius, 30);
    EXPECT_EQ(get("ACLKRaduis"), "30");
    w.txtRaduis->setText("128");
    w.txtOffset->setText("20");
    EXPECT_EQ(get("ACLKOffset"), "20");
    w.cmbACLKTimeOffsetFlag->setCurrentIndex(1);
    w.txtACLKTimeOffset[0]->setValue(2);
    w.txtACLKTimeOffset[1]->setValue(30);
    EXPECT_EQ(s.AnalogTimeOffset.OffsetFlag, 1);
    EXPECT_EQ(s.AnalogTimeOffset.HourOffset, 2);
    EXPECT_EQ(s.AnalogTimeOffset.MinuteOffset, 30);
    dialogs.answerColor(0x00FF00);
    w.Command2->click();
    EXPECT_EQ(get("picHoursColor"), QString::number(0x00FF00));
    dialogs.answerColor(std::nullopt); // cancelled: the colour stays, the setting is written again
    w.Command4->click();
    EXPECT_EQ(get("picMinutesColor"), "16711680");
    w.optCreateOVHFile->setChecked(true);
    EXPECT_EQ(get("CreateOVHFile"), "1");
    w.chkCustomizeAutoHand->setChecked(true);
    EXPECT_EQ(get("AutoHandsSettings"), "1");
    w.Slider1->setValue(50);
    EXPECT_EQ(s.AnalogClock->Ratio, 50);
    w.cmbAnalogFormat->setCurrentIndex(2);

    // The clock section the writers make from the model.
    SdAnalogClockInput in;
    analogClockInputFromState(in, s);
    in.generatedHandImages = [] { return QByteArray(16, '\0'); };
    fs::ByteWriter out;
    out.bytes(logofile::logoMagic());
    logofile::writeAnalogClock(out, analogClockSectionFor(in));
    const logofile::AnalogClockSection back = logofile::decodeHandsFile(out.data());
    EXPECT_EQ(back.clockFormat, 2);
    EXPECT_EQ(back.radius, 128);
    EXPECT_EQ(back.offset, 20);
    EXPECT_EQ(back.hourColour, logofile::colourToEightByte(0x00FF00, logofile::HandsKeyLevel));
    ASSERT_TRUE(back.timeOffset);
    EXPECT_EQ(back.timeOffset->OffsetFlag, 1);
    EXPECT_EQ(back.timeOffset->MinuteOffset, 30);
}

TEST_F(frmAnalogClockTest, TabsAndTextPanelFollowTheElements)
{
    s.TextChoosen[0] = true;
    s.DateChoosen = true;
    frmAnalogClock& w = open();
    w.ShowHidePanel({1, 0, 0, 1});
    EXPECT_TRUE(w.SSTab2->isTabVisible(0));
    EXPECT_FALSE(w.SSTab2->isTabVisible(1));
    EXPECT_FALSE(w.SSTab2->isTabVisible(2));
    w.ShowHidePanel({2, 1, 2, 2}); // greyed boxes leave their tabs
    EXPECT_TRUE(w.SSTab2->isTabVisible(0));
    EXPECT_TRUE(w.SSTab2->isTabVisible(1));
    EXPECT_FALSE(w.SSTab2->isTabVisible(2));

    host.refreshed.clear();
    w.CmbText[0]->setCurrentIndex(4); // "#F"
    EXPECT_EQ(s.TemperatureItem.FormatBytes.toHex(), QByteArray("0004"));
    w.CmbText[3]->setCurrentIndex(2); // digital clock: not chosen, no refresh
    EXPECT_EQ(s.DigitalClockItem.FormatBytes.toHex(), QByteArray("0003"));
    w.CmbText[11]->setCurrentIndex(0); // date: key rendering
    EXPECT_EQ(host.refreshed, (std::vector<int>{0, 2}));
    EXPECT_FALSE(w.cmdColor[2]->isEnabled());
    EXPECT_EQ(s.DateItem.Color, 0);
    EXPECT_EQ(get("DateColor"), "<none>");
    w.sldText[1]->setValue(75);
    EXPECT_EQ(s.DigitalClockItem.KeyLevel, 75);
    EXPECT_EQ(get("DClockKey"), "75");
    w.CmbText[12]->setCurrentIndex(2); // "-"
    EXPECT_EQ(get("DateSperator"), "-");
    EXPECT_EQ(s.DateItem.DateFormat, "%N-%e-%Y");
    w.AddCustomFormat(QStringLiteral("%A"));
    EXPECT_EQ(s.DateItem.DateFormat, "%A");

    // With none of the four work panes shown a choice changes the item only.
    for (TextPane pane : {TextPane::Fill0, TextPane::Fill1, TextPane::Combo0, TextPane::Combo1})
        host.panes[std::size_t(pane)].setVisible(false);
    host.refreshed.clear();
    w.CmbText[1]->setCurrentIndex(20);
    EXPECT_EQ(s.TemperatureItem.FontSize, "20");
    EXPECT_EQ(get("TempFontSize"), "20");
    EXPECT_TRUE(host.refreshed.empty());
}

TEST_F(frmAnalogClockTest, OpeningTwiceShowsOneWindow)
{
    frmAnalogClock& first = open();
    frmAnalogClock& second = open();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(frmAnalogClock::loaded(host), &first);
    first.close(); // unloads it and keeps its position
    EXPECT_NE(get("frmACLKLeft"), "<none>");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmAnalogClock::loaded(host), nullptr);
}

// A hands file that cannot be read, picked by the "---" button (with "OVH
// File" chosen) or by File > Load OVH File... (with "Auto Hands Generator"
// chosen), with and without a good file read before: the box empties, one
// message, the source stays as it was and no file's hands stay in use, not
// even once "OVH File" is chosen again.
TEST_F(frmAnalogClockTest, AHandsFileThatCannotBeReadLeavesNoFileHandsInUse)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QByteArray hands = handsFileFor(2, 100, 10, 0x0000FF, 0xFFFFFF, 0x00FF00, {}, QByteArray(1000, '\x05'));
    const QString good = write(QStringLiteral("good.ovh"), hands);
    QByteArray wrongTag = hands;
    wrongTag.replace(4, 4, "TEXT");
    struct Fault {
        const char* name;
        QString path;
    };
    const Fault faults[] = {
        {"missing", dir.filePath(QStringLiteral("missing.ovh"))},
        {"truncated", write(QStringLiteral("short.ovh"), hands.left(hands.size() - 300))},
        {"wrong tag", write(QStringLiteral("tag.ovh"), wrongTag)},
    };
    struct Road {
        const char* name;
        int source; // chosen before the pick
        std::function<void(frmAnalogClock&)> pick;
    };
    const Road roads[] = {
        {"button", HandsShapeOvhFile, [](frmAnalogClock& w) { w.cmdOVHFile->click(); }},
        {"menu", HandsShapeGenerator, [](frmAnalogClock& w) { w.mnuLoadOVHFile->trigger(); }},
    };
    for (const Road& road : roads) {
        for (const Fault& fault : faults) {
            for (const bool earlier : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QLatin1String(road.name), QLatin1String(fault.name),
                                      earlier ? QStringLiteral("after a good file") : QStringLiteral("first file"))
                                 .toStdString());
                settings->DeleteSetting("ACLK");
                s.AnalogClock.reset();
                s.HandsImageData.clear();
                s.HandsDataLength.clear();
                frmAnalogClock& w = open();
                if (earlier) {
                    dialogs.answerFile(good);
                    road.pick(w);
                    ASSERT_TRUE(s.AnalogClock && s.AnalogClock->AutoHands);
                    ASSERT_EQ(s.HandsImageData.size(), 1000);
                }
                w.optHandsShape[std::size_t(road.source)]->setChecked(true);
                box.clear();

                dialogs.answerFile(fault.path);
                road.pick(w);
                EXPECT_TRUE(w.txtOVHFile->text().isEmpty());
                EXPECT_EQ(box.calls().size(), 1u);
                EXPECT_TRUE(w.optHandsShape[std::size_t(road.source)]->isChecked());
                ASSERT_TRUE(s.AnalogClock);
                EXPECT_FALSE(s.AnalogClock->AutoHands);
                EXPECT_EQ(s.AnalogClock->GenerateAutoHands, road.source == HandsShapeGenerator);
                EXPECT_NE(handsSourceOf(s), HandsSource::HandsFile);
                // Choosing "OVH File" again brings no earlier file's hands back.
                w.optHandsShape[HandsShapeGenerator]->setChecked(true);
                w.optHandsShape[HandsShapeOvhFile]->setChecked(true);
                EXPECT_TRUE(s.HandsImageData.isEmpty());
                delete &w;
            }
        }
    }
}

TEST_F(frmAnalogClockTest, FirstPlaceLiesInsideTheOwnersScreen)
{
    for (const QSize& size : testsupport::screenSizes()) {
        SCOPED_TRACE(size.height());
        QScreen* screen = testsupport::screenOfSize(size);
        ASSERT_NE(screen, nullptr);
        const QRect work = screen->availableGeometry();
        // Without a stored place, and with one above the screen's top.
        for (const char* top : {"", "-1500"}) {
            SCOPED_TRACE(top);
            settings->DeleteSetting("ACLK");
            if (*top)
                put("frmACLKTop", top);
            QWidget owner;
            owner.move(work.topLeft() + QPoint(40, 40));
            owner.resize(640, 480);
            owner.show();
            host.owner = &owner;
            frmAnalogClock& w = open();
            w.show();
            QApplication::processEvents();
            const QRect frame = w.frameGeometry();
            EXPECT_TRUE(work.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            EXPECT_EQ(frame.right(), work.right()); // still at the screen's right edge
            EXPECT_EQ(testsupport::layoutFaults(w).join(QLatin1Char('\n')).toStdString(), "");
            delete &w;
            host.owner = nullptr;
        }
    }
}

TEST_F(frmAnalogClockTest, KeyScaleLabelsStandAtTheirSlidersEnds)
{
    frmAnalogClock& w = open();
    w.show();
    const int tabs[] = {0, 1, 3}; // temperature, digital clock, date
    for (int e = 0; e < 3; ++e) {
        SCOPED_TRACE(e);
        w.SSTab2->setCurrentIndex(tabs[e]);
        QApplication::processEvents();
        const QSlider* slider = w.sldText[std::size_t(e)];
        ASSERT_TRUE(slider->isVisible());
        const QRect s(slider->mapTo(&w, QPoint(0, 0)), slider->size());
        for (const char* text : {"0%", "100%"}) {
            SCOPED_TRACE(text);
            const QLabel* label = nullptr;
            for (const QLabel* l : slider->parentWidget()->findChildren<QLabel*>())
                if (l->text() == QLatin1String(text))
                    label = l;
            ASSERT_NE(label, nullptr);
            const QRect r(label->mapTo(&w, QPoint(0, 0)), label->size());
            EXPECT_FALSE(r.intersects(s));
            EXPECT_LE(r.top() - s.bottom(), 8); // just under the slider
            EXPECT_GE(r.top(), s.top());
            // under the end it names
            if (text[0] == '0')
                EXPECT_LE(std::abs(r.left() - s.left()), 8);
            else
                EXPECT_LE(std::abs(r.right() - s.right()), 8);
        }
    }
}
