// The insert and delete dialog and the buttons that open it, offscreen.
#include "FakeAnimationHost.h"
#include "studio/animation/AnimationController.h"
#include "studio/animation/frmInsDel.h"
#include "studio/model/StudioState.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Runs the insert and delete dialog through the controller's button handlers and checks the model
// afterwards. A test sets segments and page fields by hand, calls a handler, which sets up the
// dialog from them, edits its controls and clicks OK. Model and fields have to agree before the
// handler runs: host.fields holds the segment count at 0, the frame count of the segment at 1, the
// chosen segment at 2 and the chosen frame at 3. A refused OK leaves the dialog open and the model
// as it was.
class InsDel : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.drive(c);
        dialog = &host.insertDeleteDialog();
    }
    // Gives frame i the fill index i, so that fills() later shows which of the old frames survived
    // and in what order; a 0 there is a new blank frame.
    void frames(int count)
    {
        AnimSegment seg;
        for (int i = 1; i <= count; ++i)
            seg.push_back(AnimFrame{qint16(i), 0, 1});
        s.AnimSegments = {seg};
        s.AnimSegmentAttrs.resize(1);
        host.fields[1] = count;
    }
    std::vector<int> fills(int seg = 0) const
    {
        std::vector<int> out;
        for (const AnimFrame& f : s.AnimSegments[std::size_t(seg)])
            out.push_back(f.FillIndex);
        return out;
    }
    void ok() { dialog->btnOK->click(); }

    // The order of these members matters: host refers to s and the controller to both, so they are
    // built in this order and destroyed in reverse.
    StudioState s;
    FakeAnimationHost host{s};
    AnimationController c{s, host};
    frmInsDel* dialog = nullptr;
};

} // namespace

TEST_F(InsDel, DeleteFramesSingleAndRanges)
{
    frames(5);
    host.fields[3] = 2;
    c.bDelFra_Click();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete Frame(s)"));
    EXPECT_EQ(dialog->cThrough->text(), QStringLiteral("Through to Frame"));
    EXPECT_FALSE(dialog->upVar->isEnabled());
    EXPECT_EQ(dialog->udReq->value(), 2);
    ok();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(fills(), (std::vector<int>{1, 3, 4, 5}));
    // The frame before the deleted one becomes the chosen frame: 2 goes, 1 is chosen.
    EXPECT_EQ(host.fields[3], 1);

    frames(5);
    host.fields[3] = 2;
    c.bDelFra_Click();
    dialog->cThrough->click();
    EXPECT_TRUE(dialog->upVar->isEnabled());
    EXPECT_EQ(dialog->upVar->value(), 2);
    // Both ends are included: 2 through 4 removes three frames and leaves 1 and 5.
    dialog->tVar->setText(QStringLiteral("4"));
    ok();
    EXPECT_EQ(fills(), (std::vector<int>{1, 5}));

    frames(5);
    host.fields[3] = 1;
    c.bDelFra_Click();
    dialog->cThrough->click();
    dialog->tVar->setText(QStringLiteral("5"));
    ok();
    // Deleting 1 through 5 takes the whole segment, which must not end up empty: one blank frame
    // takes its place and the count field says 1.
    EXPECT_EQ(fills(), (std::vector<int>{0}));
    EXPECT_EQ(host.fields[1], 1);
}

TEST_F(InsDel, InsertFramesBeforeAndAfter)
{
    frames(5);
    host.fields[3] = 1;
    c.bInsFra_Click();
    // The room left in the segment: 65535 less five frames shown once.
    EXPECT_EQ(dialog->udReq->maximum(), 65530);
    EXPECT_TRUE(dialog->oAfter->isChecked());
    dialog->tReq->setText(QStringLiteral("2"));
    dialog->oBefore->setChecked(true);
    ok();
    EXPECT_EQ(fills(), (std::vector<int>{0, 0, 1, 2, 3, 4, 5}));
    // The chosen number stays 1, which is now the first of the two blank frames.
    EXPECT_EQ(host.fields[3], 1);

    frames(5);
    host.fields[3] = 5;
    c.bInsFra_Click();
    dialog->tReq->setText(QStringLiteral("3"));
    ok();
    EXPECT_EQ(fills(), (std::vector<int>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(host.fields[3], 5);
}

TEST_F(InsDel, LimitsKeepTheDialogOpenAndTheModelUnchanged)
{
    // Repeats count towards the limit, so this single frame leaves room for 65535 - 65500 = 35.
    s.AnimSegments = {{AnimFrame{0, 0, 65500}}};
    host.fields[1] = 1;
    c.bInsFra_Click();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->udReq->maximum(), 35);
    dialog->udReq->setMaximum(255); // the segment changed while the dialog was open
    // 200 is within the raised maximum, so the box accepts it and the check behind OK has to
    // refuse it.
    dialog->tReq->setText(QStringLiteral("200"));
    ok();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(host.messages.last(),
              QStringLiteral("Only 65535 Frames per Segment Including Frame Repeat Counts.  65500 used  35available."));
    EXPECT_EQ(s.AnimSegments[0].size(), 1u);

    s.AnimSegments.assign(31, AnimSegment{AnimFrame{}});
    s.AnimSegmentAttrs.assign(31, AnimSegmentAttr{});
    host.fields[0] = 31;
    host.fields[2] = 3;
    c.dInsSeg_Click();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Insert Segment(s)"));
    EXPECT_EQ(dialog->upVar->value(), 3);
    // The box allows 31 although 32 - 31 = 1 place is free, so OK decides: 31 + 2 is refused, 31 +
    // 1 goes in.
    EXPECT_EQ(dialog->udReq->maximum(), 31);
    dialog->tReq->setText(QStringLiteral("2"));
    ok();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(host.messages.last(), QStringLiteral("Only 32 Segments per Animation allowed."));
    EXPECT_EQ(s.AnimSegments.size(), 31u);
    dialog->tReq->setText(QStringLiteral("1"));
    ok();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(s.AnimSegments.size(), 32u);

    // A full segment is refused before the dialog opens.
    dialog->hide();
    s.AnimSegments = {{AnimFrame{0, 0, 65535}}};
    host.fields = {1, 1, 1, 1, 0, 1, 0};
    c.bInsFra_Click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(host.messages.last(),
              QStringLiteral("Segment Full, 65535 frames per segment Max. Delete some first or insert new segment!"));
}

TEST_F(InsDel, DeleteSegmentsAndTheTextBoxRules)
{
    s.AnimSegments.assign(5, AnimSegment{AnimFrame{}});
    s.AnimSegmentAttrs.assign(5, AnimSegmentAttr{3, 0});
    host.fields[0] = 5;
    host.fields[2] = 3;
    c.bDelSeg_Click();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete Segment(s)"));
    EXPECT_EQ(dialog->udReq->value(), 3);
    EXPECT_EQ(dialog->udReq->maximum(), 5);
    EXPECT_EQ(dialog->upVar->minimum(), 3);
    EXPECT_FALSE(dialog->cThrough->isChecked());

    // Typing: above 255 or below 1 gives 1; raising the first raises the second.
    for (const char* typed : {"300", "0", "abc"}) {
        dialog->tReq->setText(QString::fromLatin1(typed));
        EXPECT_EQ(dialog->udReq->value(), 1) << typed;
    }
    dialog->tReq->setText(QStringLiteral("4"));
    EXPECT_EQ(dialog->upVar->value(), 4);
    // Lowering the first number lowers the minimum of the second, but does not pull its value down
    // with it.
    dialog->tReq->setText(QStringLiteral("2"));
    EXPECT_EQ(dialog->upVar->value(), 4);
    EXPECT_EQ(dialog->upVar->minimum(), 2);
    dialog->tVar->setText(QStringLiteral("9")); // beyond the range: nothing
    EXPECT_EQ(dialog->upVar->value(), 4);

    dialog->cThrough->click();
    dialog->tVar->setText(QStringLiteral("5"));
    dialog->cThrough->click(); // unticked again: a single segment goes
    ok();
    EXPECT_EQ(s.AnimSegments.size(), 4u);
    EXPECT_EQ(host.fields[0], 4);

    c.bDelSeg_Click();
    dialog->tReq->setText(QStringLiteral("1"));
    dialog->cThrough->click();
    dialog->tVar->setText(QStringLiteral("4"));
    ok();
    ASSERT_EQ(s.AnimSegments.size(), 1u);
    // Segments 1 through 4 were all that was left, so a fresh segment replaces them, with its
    // attributes reset.
    EXPECT_EQ(s.AnimSegmentAttrs[0].RepeatCount, 0);
    EXPECT_EQ(host.fields[0], 1);
    EXPECT_EQ(host.fields[2], 1);
    EXPECT_EQ(host.fields[4], 0);

    dialog->btnCancel->click();
    EXPECT_FALSE(dialog->isVisible());
}
