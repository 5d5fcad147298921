// Animations in motion: the arguments the built-in types make for a layer, and
// the layer's place and fading frame by frame as the animation applies them
// (delay, whole-second segments, the wrap, the final state).
#include "cg/CGEffectBase.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCartoon.h"
#include "tests/support/CgTestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// A 200 x 100 layer at (860, 490): centred on a 1920 x 1080 canvas.
const QRectF kLayer(860, 490, 200, 100);

ZVCGLayerPicture LayerPicture()
{
    ZVCGLayerPicture picture;
    picture.image = QImage(200, 100, QImage::Format_ARGB32);
    picture.image.fill(0xFFFFFFFFu);
    picture.baseRect = kLayer;
    picture.curRect = kLayer;
    return picture;
}

QPointF MoveBegin(const ZVCartoon& cartoon)
{
    const QJsonObject move = cartoon.GetEffectArgs().value("move").toArray()[0].toObject();
    return {move.value("move_b_pos_x").toDouble(), move.value("move_b_pos_y").toDouble()};
}

QPointF MoveEnd(const ZVCartoon& cartoon)
{
    const QJsonObject move = cartoon.GetEffectArgs().value("move").toArray()[0].toObject();
    return {move.value("move_e_pos_x").toDouble(), move.value("move_e_pos_y").toDouble()};
}

class CGAnimationMotionTest : public ::testing::Test {
protected:
    void SetUp() override { zvtest::ResetCgStore(1920, 1080, 25); }
};

} // namespace

TEST_F(CGAnimationMotionTest, BuiltInTypesMoveTheCentreFromOrToBeyondAnEdge)
{
    const QPointF c(960, 540);
    struct Case {
        int type;
        QPointF begin, end;
    };
    const Case cases[] = {
        {0, c, c},
        {101, {-100, 540}, c},       {102, {2020, 540}, c},  {103, {960, -50}, c},  {104, {960, 1130}, c},
        {105, c, {2020, 540}},       {106, c, {-100, 540}},  {107, c, {960, 1130}}, {108, c, {960, -50}},
        {111, c, c}, // no table entry: still
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        ZVCartoon cartoon(1);
        cartoon.SetEffectType(k.type);
        cartoon.BuildPresetEffect(kLayer);
        EXPECT_EQ(cartoon.GetEffectArgs().keys(), QStringList{"move"});
        EXPECT_EQ(MoveBegin(cartoon), k.begin);
        EXPECT_EQ(MoveEnd(cartoon), k.end);
    }
    for (int type : {109, 110}) {
        ZVCartoon fade(1);
        fade.SetEffectType(type);
        fade.BuildPresetEffect(kLayer);
        const QJsonObject alpha = fade.GetEffectArgs().value("alpha").toArray()[0].toObject();
        EXPECT_EQ(alpha.value("alpha_begin").toDouble(), type == 109 ? 100 : 0);
        EXPECT_EQ(alpha.value("alpha_changevalue").toDouble(), 100);
        EXPECT_TRUE(alpha.value("alpha_changesmooth").toBool());
    }

    // A custom effect keeps its positions as offsets from the layer's centre.
    ZVCartoon custom(1);
    const QJsonObject stored{{"move", QJsonArray{QJsonObject{{"move_type", "move_direct"}, {"move_b_pos_x", -300}}}}};
    custom.SetCustomEffect(stored);
    custom.BuildPresetEffect(QRectF(540, 0, 200, 100)); // centre x 640
    EXPECT_EQ(MoveBegin(custom), QPointF(340, 50));
    EXPECT_EQ(MoveEnd(custom), QPointF(640, 50));
    EXPECT_EQ(custom.GetStoredArgs(), stored);
    ZVCartoon bare(1);
    bare.SetCustomEffect(QJsonObject{{"name", "x"}});
    bare.BuildPresetEffect(kLayer);
    EXPECT_EQ(bare.GetEffectArgs().value("move"), QJsonArray());
}

TEST_F(CGAnimationMotionTest, FlyInPlacesTheLayerFrameByFrame)
{
    // Fly in from the left over 2 s after a 1 s delay: the centre runs from
    // x -100 to 960, 530 px per second.
    ZVCartoon cartoon(1);
    cartoon.SetEffectType(101);
    cartoon.SetDuration(2.0f);
    cartoon.SetDelayTime(1.0f);
    cartoon.BuildPresetEffect(kLayer);
    cartoon.BuildSegments();
    struct Frame {
        int ms;
        double x;
    };
    const Frame frames[] = {
        {0, -200},    {40, -200},    {1000, -200}, {1040, -200 + 530 * 0.04},
        {1400, -200 + 530 * 0.4}, {2000, 330}, {3000, 860}, {3001, -200}, // 2001 ms: the period of 2001 ms starts again
        {3040, -200 + 530 * 0.039}, // wrapped: 2040 - 2001 = 39 ms into the move
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.ms);
        const ZVCGLayerPicture out = cartoon.ApplyToPicture(LayerPicture(), f.ms);
        EXPECT_NEAR(out.curRect.x(), f.x, 1e-6);
        EXPECT_EQ(out.curRect.y(), 490);
        EXPECT_EQ(out.curRect.size(), QSizeF(200, 100));
    }
}

TEST_F(CGAnimationMotionTest, SegmentsCountWholeSecondsAndTheFinalStateHolds)
{
    // 2.5 s: the one segment lasts 2000 ms, the period is 2501 ms; the last
    // 500 ms show the final state.
    ZVCartoon fadeOut(1);
    fadeOut.SetEffectType(110);
    fadeOut.SetDuration(2.5f);
    fadeOut.BuildPresetEffect(kLayer);
    fadeOut.BuildSegments();
    ASSERT_EQ(fadeOut.GetVarieties().size(), 4u);
    ASSERT_EQ(fadeOut.GetVarieties()[1]->segments.size(), 1u);
    EXPECT_EQ(fadeOut.GetVarieties()[1]->segments[0]->GetDuration(), 2000);
    struct Frame {
        int ms;
        int alpha;
    };
    const Frame frames[] = {{0, 255}, {1000, 128}, {2000, 0}, {2400, 0}, {2500, 0}, {2501, 255}, {3501, 128}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.ms);
        EXPECT_EQ(qAlpha(fadeOut.ApplyToPicture(LayerPicture(), f.ms).image.pixel(10, 10)), f.alpha);
    }

    // Under one second every segment has no duration: progress 0, no NaN.
    ZVCartoon quick(1);
    quick.SetEffectType(109);
    quick.SetDuration(0.5f);
    quick.BuildPresetEffect(kLayer);
    quick.BuildSegments();
    for (int ms : {0, 40, 400, 800})
        EXPECT_EQ(qAlpha(quick.ApplyToPicture(LayerPicture(), ms).image.pixel(0, 0)), 0) << ms;

    // A new animation, and one before BuildSegments, leave the picture alone.
    ZVCartoon idle(1);
    EXPECT_EQ(idle.ApplyToPicture(LayerPicture(), 500).curRect, kLayer);
}
