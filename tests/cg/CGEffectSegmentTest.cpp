// Effect segments, the segment readers and the loaders: positions, sizes and
// fading per progress as the segment formulas give them, and the cases that
// would otherwise divide by zero.
#include "cg/CGEffectAlpha.h"
#include "cg/CGEffectLoader.h"
#include "cg/CGEffectMorphShake.h"
#include "cg/CGEffectMorphSize.h"
#include "cg/CGEffectMoveArc.h"
#include "cg/CGEffectMoveDamp.h"
#include "cg/CGEffectMoveDirect.h"
#include "cg/CGEffectRotation.h"
#include "cg/CGSegmentReaders.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A 100 x 50 layer picture standing at (200, 100), premultiplied-style bytes.
ZVCGLayerPicture LayerPicture(int width = 100, int height = 50, QRgb fill = 0xC8B4A08Cu)
{
    ZVCGLayerPicture picture;
    picture.image = QImage(width, height, QImage::Format_ARGB32);
    picture.image.fill(fill);
    picture.baseRect = QRectF(200, 100, width, height);
    // Both rectangles start out the same, centred at (250, 125) for the default size. A test that
    // expects any other centre therefore also proves that the effect moved the picture.
    picture.curRect = picture.baseRect;
    return picture;
}

template <typename Effect>
std::unique_ptr<Effect> Loaded(QJsonObject segment, int durationMs = 1000)
{
    // The segment arrives by value, so the duration goes into a copy and one JSON object can serve
    // many cases. With the default 1000 ms, a time of 250 handed to Apply means progress 0.25.
    segment.insert("this_dur", durationMs);
    auto effect = std::make_unique<Effect>();
    LoadSegment(effect.get(), segment);
    return effect;
}

QPointF Centre(const ZVCGLayerPicture& picture)
{
    return picture.curRect.center();
}

} // namespace

TEST(CGEffectCurveTest, CurvesMapProgressAndNeverGiveNaN)
{
    struct Case {
        int curve;
        double amplitude, period, x, expected;
    };
    // Curve 38 at 0.2 lies on the first bounce parabola and gives 0.3025. At 0.5 it lies on the
    // second, 0.765625, and amplitude 0.5 halves the distance left to 1, giving 0.8828125. Curve
    // 30 at 0.1 gives 0.5 x sin(pi / 6) + 1 = 1.25, so an eased value can exceed 1 and must not be
    // taken for a plain fraction.
    const Case cases[] = {
        {0, 0, 0, 0.3, 0.3},
        {2, 0, 0, 0.3, 0.3}, // not a known curve: linear
        {1, 0, 0, 0.5, 0.25},
        {38, 1, 0, 0.2, 7.5625 * 0.04},
        {38, 1, 0, 1.0, 1.0},
        {38, 0.5, 0, 0.5, 1.0 - 0.5 * (1.0 - (7.5625 * std::pow(0.5 - 6.0 / 11.0, 2) + 0.75))},
        {30, 0, 0.3, 0.0, 0.0},
        {30, 0, 0.3, 1.0, 1.0},
        {30, 1, 0.3, 0.1, std::pow(2.0, -1.0) * std::sin((0.1 - 0.075) * 2 * M_PI / 0.3) + 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " x " << c.x);
        EXPECT_NEAR(CGEffectBase::EaseCurve(c.curve, c.amplitude, c.period, c.x), c.expected, 1e-9);
    }
    // A missing period (0) reads as Qt's default 0.3 instead of dividing by 0.
    for (double x : {0.1, 0.5, 0.9}) {
        // The points lie inside the range because there the period shapes the curve; the rows
        // above already pin its ends to 0 and 1.
        const double value = CGEffectBase::EaseCurve(30, 0, 0, x);
        EXPECT_FALSE(std::isnan(value));
        EXPECT_NEAR(value, CGEffectBase::EaseCurve(30, 0, 0.3, x), 1e-12);
    }
}

// Segment positions name the picture's centre, not its corner: begin + (end - begin) x eased
// progress, worked out for x and y separately so that y can have a curve of its own.
TEST(CGEffectMoveTest, StraightMovesPlaceTheCentreFrameByFrame)
{
    struct Case {
        const char* name;
        QJsonObject segment;
        int ms;
        QPointF centre;
    };
    // The end y of 100.9 has to count as 100, which keeps y level for the whole move; used as it
    // stands, it would fail the end row.
    const QJsonObject linear{{"move_b_pos_x", 100}, {"move_b_pos_y", 100}, {"move_e_pos_x", 300},
                             {"move_e_pos_y", 100.9}};
    // Curve 1 squares the progress: halfway in time is 0.25 of the way, so x is 100 + 200 x 0.25 =
    // 150.
    QJsonObject quad = linear;
    quad.insert("effect_curve", 1);
    // The x values differ by only 1e-13 and count as the same point. The centre must rest there at
    // any progress, even under elastic curve 30, which swings past its end.
    QJsonObject same{{"move_b_pos_x", 640}, {"move_b_pos_y", 360}, {"move_e_pos_x", 640 + 1e-13},
                     {"move_e_pos_y", 360}, {"effect_curve", 30}};
    // Only y has a curve here. At 200 ms x is still linear, 400 x 0.2 = 80, while y is 200 x
    // 0.3025 = 60.5.
    QJsonObject bounceY{{"move_b_pos_x", 0},  {"move_b_pos_y", 0},  {"move_e_pos_x", 400},
                        {"move_e_pos_y", 200}, {"move_y_curve", 38}, {"move_y_amplitude", 1}};
    const Case cases[] = {
        {"start", linear, 0, {100, 100}},
        {"quarter", linear, 250, {150, 100}},
        {"end: 0.9 truncates", linear, 1000, {300, 100}},
        {"in-quad half", quad, 500, {150, 100}},
        {"equal points", same, 0, {640, 360}},
        {"equal points late", same, 700, {640, 360}},
        {"bounce on y only", bounceY, 200, {80, 200 * 7.5625 * 0.04}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto move = Loaded<CGEffectMoveDirect>(c.segment);
        const ZVCGLayerPicture out = move->Apply(LayerPicture(), c.ms);
        EXPECT_NEAR(Centre(out).x(), c.centre.x(), 1e-9);
        EXPECT_NEAR(Centre(out).y(), c.centre.y(), 1e-9);
        EXPECT_EQ(out.curRect.size(), QSizeF(100, 50)); // a move touches only the place
        EXPECT_EQ(out.image, LayerPicture().image);
    }
    // Zero duration: progress 0, the begin point.
    auto instant = Loaded<CGEffectMoveDirect>(linear, 0);
    EXPECT_EQ(Centre(instant->Apply(LayerPicture(), 0)), QPointF(100, 100));
}

TEST(CGEffectMoveTest, ArcsFollowTheChosenCircleOrFallBackToTheOrigin)
{
    // From (0, 0) to (200, 0) with radius 100: one circle, centred at (100, 0).
    const QJsonObject base{{"move_b_pos_x", 0}, {"move_b_pos_y", 0}, {"move_e_pos_x", 200}, {"move_e_pos_y", 0},
                           {"move_arc_radius", 100}};
    // The chord of 200 is a full diameter, so the two circles that could pass through both points
    // fall together, and each raised value has to give a half circle about (100, 0). The check
    // measures the distance from that centre, so an arc on either side passes.
    for (int raised : {0, 1, 2, 3}) {
        SCOPED_TRACE(raised);
        QJsonObject segment = base;
        segment.insert("move_arc_raised", raised);
        auto arc = Loaded<CGEffectMoveArc>(segment);
        for (int ms : {0, 250, 500, 750, 1000}) {
            const QPointF c = Centre(arc->Apply(LayerPicture(), ms));
            EXPECT_NEAR(std::hypot(c.x() - 100, c.y()), 100, 1e-6) << ms; // on the circle
        }
        // Whichever side the arc takes, it has to run from the begin point to the end point and
        // not the other way.
        EXPECT_NEAR(Centre(arc->Apply(LayerPicture(), 0)).x(), 0, 1e-6);
        EXPECT_NEAR(Centre(arc->Apply(LayerPicture(), 1000)).x(), 200, 1e-6);
    }

    // Radius 150 between (0, 0) and (200, 0): two circles; raised 2 is a short
    // arc, raised 0 a long one through the other side.
    QJsonObject two = base;
    // With radius 150 the centres lie about 111.8 above and below the chord's middle. The short
    // arc spans about 84 degrees and is some 219 long, the long one some 724, so half the
    // circumference, about 471, separates them.
    two.insert("move_arc_radius", 150);
    two.insert("move_arc_raised", 2);
    auto shortArc = Loaded<CGEffectMoveArc>(two);
    two.insert("move_arc_raised", 0);
    auto longArc = Loaded<CGEffectMoveArc>(two);
    EXPECT_LE(std::fabs(shortArc->GetPath().length()), M_PI * 150);
    EXPECT_GT(std::fabs(longArc->GetPath().length()), M_PI * 150);
    const QPointF shortMid = Centre(shortArc->Apply(LayerPicture(), 500));
    const QPointF longMid = Centre(longArc->Apply(LayerPicture(), 500));
    EXPECT_NEAR(shortMid.x(), 100, 1e-3); // Bezier arcs
    EXPECT_NEAR(longMid.x(), 100, 1e-3);
    EXPECT_GT(std::fabs(shortMid.y() - longMid.y()), 200); // opposite sides of the chord

    // Too small a radius: no circle, the centre goes to (0, 0).
    QJsonObject small = base;
    // The points are now 150 apart, more than the 20 that a circle of radius 10 can span. Moving
    // the begin point off the origin also keeps the fallback (0, 0) from being mistaken for the
    // begin point.
    small.insert("move_b_pos_x", 50);
    small.insert("move_arc_radius", 10);
    auto none = Loaded<CGEffectMoveArc>(small);
    EXPECT_TRUE(none->GetPath().isEmpty());
    EXPECT_EQ(Centre(none->Apply(LayerPicture(), 500)), QPointF(0, 0));
}

TEST(CGEffectMoveTest, DampDropsOntoTheEndPointFrom300Above)
{
    // A damp segment needs only its end point; the start follows from it as y 400 - 300 = 100 with
    // the same x.
    auto damp = Loaded<CGEffectMoveDamp>({{"move_e_pos_x", 500}, {"move_e_pos_y", 400}});
    ZVCGLayerPicture moved = LayerPicture();
    moved.curRect = QRectF(0, 0, 10, 10); // reset to the base rectangle first
    EXPECT_EQ(Centre(damp->Apply(moved, 0)), QPointF(500, 100));
    EXPECT_EQ(Centre(damp->Apply(moved, 1000)), QPointF(500, 400));
}

TEST(CGEffectAlphaTest, TransparencyPerProgressScalesEveryByte)
{
    // Transparency is a percentage that runs against opacity: 0 leaves the picture as it is and
    // 100 makes it vanish.
    struct Case {
        const char* name;
        QJsonObject segment;
        int ms;
        double transparency;
    };
    // The change is added to the begin value and the sum folds back at the maximum: at 400 ms, 100
    // + 40 = 140 becomes 60. This is how a positive change produces a fade in.
    const QJsonObject fadeIn{{"alpha_begin", 100}, {"alpha_changevalue", 100}, {"alpha_changesmooth", true},
                             {"alpha_max", 100}, {"alpha_min", 0}};
    const QJsonObject fadeOut{{"alpha_begin", 0}, {"alpha_changevalue", 100}, {"alpha_changesmooth", true},
                              {"alpha_max", 100}, {"alpha_min", 0}};
    // Without smoothing the value jumps back to the minimum on reaching the maximum, so the same
    // fade out that ends at 100 when smooth ends at 0 here.
    QJsonObject wrap = fadeOut;
    wrap.insert("alpha_changesmooth", false);
    const QJsonObject constant{{"alpha_begin", 30}, {"alpha_changevalue", 0}, {"alpha_max", 100}};
    // Equal limits leave a range of zero to fold or wrap in, so the begin value stands, even
    // though 40 lies outside those limits.
    const QJsonObject noRange{{"alpha_begin", 40}, {"alpha_changevalue", 100}, {"alpha_max", 50},
                              {"alpha_min", 50}};
    const Case cases[] = {
        {"fade in start", fadeIn, 0, 100},     {"fade in 40%", fadeIn, 400, 60},
        {"fade in end", fadeIn, 1000, 0},      {"fade out 25%", fadeOut, 250, 25},
        {"fade out end", fadeOut, 1000, 100},  {"wrap ends at 0", wrap, 1000, 0},
        {"constant 30", constant, 700, 30},    {"max equal to min keeps begin", noRange, 500, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto alpha = Loaded<CGEffectAlpha>(c.segment);
        // QImage shares its pixels between copies until one is written to. Keeping the input lets
        // the last check of the loop show that the effect detached before scaling.
        const ZVCGLayerPicture in = LayerPicture();
        const ZVCGLayerPicture out = alpha->Apply(in, c.ms);
        // At transparency 60 the factor is 0.4, so alpha 200 becomes 80, red 180 becomes 72 and
        // blue 140 becomes 56. Colour shrinks together with alpha, as premultiplied pixels
        // require.
        const double factor = 1.0 - c.transparency / 100.0;
        const QRgb pixel = out.image.pixel(7, 3);
        EXPECT_EQ(qAlpha(pixel), int(std::lround(0xC8 * factor)));
        EXPECT_EQ(qRed(pixel), int(std::lround(0xB4 * factor)));
        EXPECT_EQ(qBlue(pixel), int(std::lround(0x8C * factor)));
        EXPECT_EQ(out.curRect, in.curRect);
        EXPECT_EQ(in.image.pixel(7, 3), 0xC8B4A08Cu); // the caller's picture is not touched
    }
    // Above 100 the factor is negative: every byte clamps to 0. No duration:
    // progress 0, never NaN.
    auto over = Loaded<CGEffectAlpha>({{"alpha_begin", 150}, {"alpha_changevalue", 0}});
    EXPECT_EQ(over->Apply(LayerPicture(), 0).image.pixel(0, 0), 0u);
    // Progress 0 of the fade in is transparency 100, hence an alpha of 0.
    auto instant = Loaded<CGEffectAlpha>(fadeIn, 0);
    EXPECT_EQ(qAlpha(instant->Apply(LayerPicture(), 0).image.pixel(0, 0)), 0);
}

TEST(CGEffectShapeTest, RotationMorphAndShakeKeepTheirAnchor)
{
    // A change of 0 means no turning at all: the begin angle of 45 is not applied either, and
    // picture and rectangle come back as they were.
    auto still = Loaded<CGEffectRotation>({{"rotation_begin", 45}, {"rotation_changevalue", 0}});
    const ZVCGLayerPicture unchanged = still->Apply(LayerPicture(), 500);
    EXPECT_EQ(unchanged.image, LayerPicture().image);
    EXPECT_EQ(unchanged.curRect, LayerPicture().curRect);

    // Half of 180 degrees is a quarter turn, which swaps width and height; the rectangle has to
    // grow and shrink around the same centre.
    auto turn = Loaded<CGEffectRotation>({{"rotation_begin", 0}, {"rotation_changevalue", 180}});
    const ZVCGLayerPicture quarter = turn->Apply(LayerPicture(), 500); // 90 degrees
    EXPECT_EQ(quarter.image.size(), QSize(50, 100));
    EXPECT_EQ(quarter.curRect.center(), LayerPicture().curRect.center());

    // The end value is a change and not a target: 100 - 50 leaves 50 percent. The 50 x 25 result
    // stays centred on (250, 125), so its corner is at 250 - 25 = 225 and 125 - 12.5 = 112.5.
    auto shrink = Loaded<CGEffectMorphSize>({{"morph_size_begin", 100}, {"morph_other_end", -50}});
    const ZVCGLayerPicture half = shrink->Apply(LayerPicture(), 1000);
    EXPECT_EQ(half.image.size(), QSize(50, 25));
    EXPECT_EQ(half.curRect, QRectF(225, 112.5, 50, 25));
    EXPECT_EQ(shrink->Apply(LayerPicture(), 0).image.size(), QSize(100, 50));

    // Shake: from -45 degrees about the top-left corner, which stays put.
    auto shake = Loaded<CGEffectMorphShake>({});
    const ZVCGLayerPicture start = shake->Apply(LayerPicture(), 0);
    // mapRect gives the bounding box of the turned picture relative to the fixed corner. That box
    // starts at x 0 and y about -70.7, so the rectangle's top moves up to about 29.3 while the
    // corner itself stays at (200, 100).
    const QRectF turned = QTransform().rotate(-45).mapRect(QRectF(0, 0, 100, 50));
    EXPECT_NEAR(start.curRect.x(), 200 + turned.x(), 1e-9);
    EXPECT_NEAR(start.curRect.y(), 100 + turned.y(), 1e-9);
}

TEST(CGSegmentReaderTest, ArraysBecomeSegmentsOfTheirShareOfTheDuration)
{
    const QJsonObject args = QJsonDocument::fromJson(R"({
        "move": [ {"move_type": "move_direct", "percent": 0.5},
                  {"move_type": "move_arc", "percent": 0.5},
                  {"move_type": "move_damp", "percent": 1},
                  {"percent": 1} ],
        "alpha": [ {"alpha_type": "anything", "percent": 0.25}, {"alpha_begin": 50.5} ],
        "rotation": [ {"rotation_type": "rotation_1", "percent": 1}, {"rotation_type": "rotation_0", "percent": 1} ],
        "morph": {"morph_type": "morph_size"},
        "name": "ignored"
    })").object();
    // The 3000 ms are the whole that each percent is a share of, with 1 meaning all of it: 0.5
    // gives 1500 and 0.25 gives 750. Skipped elements do not change the shares of the others.
    const SegmentReadContext context{3000, args};

    ZVCartoon::stEffectVariety move, alpha, rotation, morph;
    ReadMoveSegments(move, context);
    ReadAlphaSegments(alpha, context);
    ReadRotationSegments(rotation, context);
    ReadMorphSegments(morph, context);

    ASSERT_EQ(move.segments.size(), 2u); // move_damp and a missing type are skipped
    EXPECT_EQ(move.segments[0]->GetName(), "move_direct");
    EXPECT_EQ(move.segments[1]->GetName(), "move_arc");
    EXPECT_EQ(move.segments[0]->GetDuration(), 1500);
    EXPECT_EQ(move.segments[1]->GetDuration(), 1500);
    ASSERT_EQ(alpha.segments.size(), 2u); // any alpha element is an alpha segment
    EXPECT_EQ(alpha.segments[0]->GetDuration(), 750);
    EXPECT_EQ(alpha.segments[1]->GetDuration(), 0); // no percent
    // "alpha_begin" 50.5 is not a whole number: it reads 0.
    auto* fractional = static_cast<CGEffectAlpha*>(alpha.segments[1]);
    EXPECT_EQ(fractional->TransparencyAt(0.0), 0.0);
    // Only one of the two rotation types is known to the reader; the other is dropped without an
    // error.
    ASSERT_EQ(rotation.segments.size(), 1u);
    EXPECT_EQ(morph.segments.size(), 0u); // an object, not an array
    EXPECT_FALSE(args.value("move").toArray()[0].toObject().contains("this_dur")); // copies only
}

TEST(CGEffectLoaderTest, NewSegmentsCarryTheirDefaultsAndWrappingChecksTheType)
{
    // Whole objects are compared, so an extra default key fails just as a lost one does. The plain
    // move loader sets no type, since it stands for no particular kind of move.
    EXPECT_EQ(CGEffectAlphaLoader().GetJson(),
              QJsonObject({{"alpha_type", "alpha_0"}, {"alpha_changesmooth", true}, {"alpha_begin", 0},
                           {"alpha_max", 100}, {"alpha_min", 0}, {"percent", 1}}));
    EXPECT_EQ(CGEffectMorphSizeLoader().GetJson(),
              QJsonObject({{"morph_type", "morph_size"}, {"morph_size_begin", 100}, {"percent", 1}}));
    EXPECT_EQ(CGEffectRotationLoader().GetJson(),
              QJsonObject({{"rotation_type", "rotation_0"}, {"rotation_changesmooth", true}, {"percent", 1}}));
    EXPECT_EQ(CGEffectMoveLoader().GetJson(), QJsonObject({{"percent", 1}}));

    // The unique_ptr makes a case movable but not copyable, which is why the cases sit in a plain
    // array and are built in place.
    struct Case {
        std::unique_ptr<CGEffectLoader> loader;
        bool valid;
    };
    // A loader for one kind accepts JSON only if it names that kind, while the general move loader
    // takes any type. An empty alpha object is not valid here, although the alpha reader makes a
    // segment of an element without a type.
    Case cases[] = {
        {std::make_unique<CGEffectMoveDirectLoader>(QJsonObject{{"move_type", "move_arc"}}), false},
        {std::make_unique<CGEffectMoveArcLoader>(QJsonObject{{"move_type", "move_arc"}}), true},
        {std::make_unique<CGEffectMoveLoader>(QJsonObject{{"move_type", "anything"}}), true},
        {std::make_unique<CGEffectAlphaLoader>(QJsonObject{}), false},
        {std::make_unique<CGEffectMorphShakeLoader>(QJsonObject{{"morph_type", "morph_size"}}), false},
        {std::make_unique<CGEffectRotationLoader>(QJsonObject{{"rotation_type", "rotation_0"}}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.loader->IsValid(), c.valid) << QJsonDocument(c.loader->GetJson()).toJson().constData();

    // A type that does not match makes IsValid false but blocks nothing: the setters still write
    // and the getters read the values back.
    CGEffectMoveDirectLoader wrapped(QJsonObject{{"move_type", "move_arc"}});
    wrapped.SetBeginPos({3, 4});
    wrapped.SetYCurve(38);
    EXPECT_EQ(wrapped.GetBeginPos(), QPointF(3, 4));
    EXPECT_EQ(wrapped.GetYCurve(), 38);
}
