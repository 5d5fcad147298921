// The layer base: the JSON envelope, animation indices, change marks and the
// play layout of animations (through the text layer, the simplest kind).
#include "cg/CGBinaryJson.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGWord.h"
#include "cg/ZVCartoon.h"
#include "tests/support/CgTestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A text that doesn't parse gives a null document, whose object() is empty. A typo in a literal
// therefore shows up as missing members and not as a parse error.
QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// The flag belongs to the process-wide settings object, not to a layer, so a test has to clear it
// with SetFileChanged(false) before its result says anything about the next call.
bool FileChanged()
{
    return ZVCGGlobalSetting::GetInstance()->IsFileChanged();
}

// Awkward values on purpose: a negative x, a width that float can't hold exactly, non-ASCII text,
// and cartoonindex once as a string and once as a number. Inside the raw string, \n stays two
// characters and becomes a line break when the JSON is parsed.
const char kLayer[] = R"({
  "BaseSet": {"Layer_Name":"Logo","Layer_Index":3,"type":2,"z":1.5,"x":-40,"y":612,"width":0.1,
              "height":57.25,"hide":false,"Transparency":30,"Angle":15.5},
  "AdvancedSet": {"colour":"#10a0ff","zt":"宋体","jc":true,"xt":true,"changeworld":true,"bondsize":28,
                  "alignment":33,"Word":"第一行\nline two","direction":false},
  "CartoonArray": [
    {"cartoonindex":"7","duration":"2.5","delaytime":"0.5","repeat":"2","effecttype":"101",
     "effectargs":{},"preview":true,"isdetach":false},
    {"cartoonindex":1,"duration":"3","delaytime":"0","repeat":"0","effecttype":"113",
     "effectargs":{"move":[{"percent":1,"move_type":"move_direct"}]},"preview":false,"isdetach":true}
  ]})";

// The first read may change how values are stored, for example a numeric cartoonindex comes back
// as a string. Byte equality is therefore asked between the first and the second writing, not
// against kLayer.
TEST(CGLayer, EnvelopeRoundTripsByteForByte)
{
    zvtest::ResetCgStore();
    ZVCGWord first(3);
    first.FromLayerJson(Json(kLayer));
    const QJsonObject written = first.ToLayerJson();

    ZVCGWord second(3);
    second.FromLayerJson(written);
    EXPECT_EQ(CGBinaryJsonFromObject(second.ToLayerJson()), CGBinaryJsonFromObject(written));

    // What was read is what is written (numbers as the layer keeps them).
    const QJsonObject base = written.value("BaseSet").toObject();
    EXPECT_EQ(base.value("Layer_Name").toString(), "Logo");
    EXPECT_EQ(base.value("x").toInt(), -40);
    EXPECT_EQ(base.value("y").toInt(), 612);
    // The width passes through a float, so 0.1 comes back as about 0.1000000015. Comparing with
    // the double 0.1 would fail, hence the widened 0.1f.
    EXPECT_DOUBLE_EQ(base.value("width").toDouble(), double(0.1f));
    EXPECT_DOUBLE_EQ(base.value("z").toDouble(), 1.5);
    EXPECT_FALSE(base.value("hide").toBool());
    // The text settings are compared as one object, so a member that is dropped, added or written
    // with another JSON type fails here.
    EXPECT_EQ(written.value("AdvancedSet").toObject(), Json(kLayer).value("AdvancedSet").toObject());
    const QJsonArray cartoons = written.value("CartoonArray").toArray();
    ASSERT_EQ(cartoons.size(), 2);
    EXPECT_EQ(cartoons.at(0).toObject().value("cartoonindex").toString(), "7");
    EXPECT_EQ(cartoons.at(1).toObject().value("cartoonindex").toString(), "1");
}

TEST(CGLayer, BaseSetReadsWholeNumbersOnly)
{
    struct Case {
        QJsonValue x;
        int expected;
    };
    // A value that isn't a whole number in int range gives 0; it is neither rounded nor converted.
    // So 12.5 doesn't become 12, the string "12" isn't parsed, and 3e9, above the int maximum of
    // 2147483647, doesn't wrap.
    const Case cases[] = {
        {QJsonValue(7), 7},          {QJsonValue(-3), -3},      {QJsonValue(12.5), 0},
        {QJsonValue("12"), 0},       {QJsonValue(true), 0},     {QJsonValue(3e9), 0},
        {QJsonValue(QJsonValue::Null), 0}, {QJsonValue(QJsonValue::Undefined), 0},
    };
    zvtest::ResetCgStore();
    for (const Case& c : cases) {
        QJsonObject base{{"type", 2}};
        // The undefined case stands for an absent key, so x and y are left out of the object
        // altogether. Null, by contrast, is inserted as a real value.
        if (!c.x.isUndefined()) {
            base.insert("x", c.x);
            base.insert("y", c.x);
        }
        ZVCGWord layer(1);
        layer.FromLayerJson(QJsonObject{{"BaseSet", base}});
        SCOPED_TRACE(QJsonDocument(base).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(layer.GetPos(), QPoint(c.expected, c.expected));
    }
}

TEST(CGLayer, MissingMembersGiveTheirDefaults)
{
    zvtest::ResetCgStore();
    ZVCGWord layer(1);
    layer.FromLayerJson(QJsonObject());
    EXPECT_EQ(layer.GetLayerName(), "");
    EXPECT_EQ(layer.GetType(), 0);
    EXPECT_FALSE(layer.IsShown());
    EXPECT_EQ(layer.GetSize(), QSizeF(0, 0));
    EXPECT_EQ(layer.GetText(), "");
    EXPECT_FALSE(layer.GetColor().isValid());
    EXPECT_TRUE(layer.GetCartoons().isEmpty());

    // The member reads the opposite way to its name: "hide" true makes the layer shown, and a
    // missing "hide" counts as false, so the empty object above gave a layer that isn't shown.
    layer.FromLayerJson(Json(R"({"BaseSet":{"hide":true}})"));
    EXPECT_TRUE(layer.IsShown());
}

TEST(CGLayer, NewAnimationsTakeTheNextFreeIndex)
{
    struct Case {
        const char* cartoons;
        int next;
    };
    // The next index is one above the highest, and gaps aren't filled: 1 and 7 give 8, not 2. An
    // entry with an unreadable index still counts, since "x" leads to 2 while an empty list leads
    // to 1.
    const Case cases[] = {
        {"[]", 1},
        {R"([{"cartoonindex":"1"},{"cartoonindex":"7"}])", 8},
        {R"([{"cartoonindex":1},{"cartoonindex":2},{"cartoonindex":3}])", 4},
        {R"([{"cartoonindex":"5"}])", 6},
        {R"([{"cartoonindex":"x"}])", 2},
    };
    zvtest::ResetCgStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cartoons);
        ZVCGWord layer(1);
        layer.FromLayerJson(QJsonObject{{"CartoonArray", QJsonDocument::fromJson(c.cartoons).array()}});
        EXPECT_EQ(layer.AddCartoon()->GetIndex(), c.next);
    }
}

TEST(CGLayer, ReadingMarksTheFileOnlyForAnimations)
{
    zvtest::ResetCgStore();
    ZVCGWord layer(1);
    ZVCGGlobalSetting::GetInstance()->SetFileChanged(false);
    layer.FromLayerJson(Json(R"({"BaseSet":{"x":5,"width":10},"AdvancedSet":{"Word":"a"}})"));
    EXPECT_FALSE(FileChanged());
    // The same layer is read again, now with an animation. The flag was still clear after the
    // first read, so this read alone must have set it.
    layer.FromLayerJson(Json(R"({"CartoonArray":[{"cartoonindex":"2","duration":"3","repeat":"1"}]})"));
    EXPECT_TRUE(FileChanged());
}

TEST(CGLayer, SettersMarkTheFileOnlyForRealChanges)
{
    // Both calls run on the same layer, same first: it writes back the current value and must
    // leave the flag clear, then different must set it.
    struct Case {
        const char* what;
        std::function<void(ZVCGWord&)> same;
        std::function<void(ZVCGWord&)> different;
    };
    // NaN compares unequal to every number, itself included, so a setter that tests for a
    // difference sees a change whatever the height was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"position", [](ZVCGWord& l) { l.SetPos(l.GetPos()); }, [](ZVCGWord& l) { l.SetPos(l.GetPos() + QPoint(0, 1)); }},
        {"width", [](ZVCGWord& l) { l.SetWidth(l.GetWidth()); }, [](ZVCGWord& l) { l.SetWidth(l.GetWidth() + 1); }},
        {"height", [](ZVCGWord& l) { l.SetHeight(l.GetHeight()); }, [=](ZVCGWord& l) { l.SetHeight(nan); }},
        {"size", [](ZVCGWord& l) { l.SetSize(l.GetSize()); }, [](ZVCGWord& l) { l.SetSize(l.GetSize() + QSizeF(0, 2)); }},
        {"font family", [](ZVCGWord& l) { l.SetFontFamily(l.GetFont().family()); },
         [](ZVCGWord& l) { l.SetFontFamily("Noto Sans CJK SC"); }},
        {"font size", [](ZVCGWord& l) { l.SetFontSize(l.GetFont().pointSize()); }, [](ZVCGWord& l) { l.SetFontSize(30); }},
        {"animation", [](ZVCGWord&) {}, [](ZVCGWord& l) { l.AddCartoon(); }},
    };
    zvtest::ResetCgStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCGWord layer(1);
        // Cleared after the layer is built, so that nothing its construction does to the flag can
        // count against the setters.
        ZVCGGlobalSetting::GetInstance()->SetFileChanged(false);
        c.same(layer);
        EXPECT_FALSE(FileChanged());
        c.different(layer);
        EXPECT_TRUE(FileChanged());
    }

    // Transparency, angle and the text styles never mark.
    ZVCGWord layer(1);
    // Needed again because the last table row left the flag set.
    ZVCGGlobalSetting::GetInstance()->SetFileChanged(false);
    layer.SetTransparency(40);
    layer.SetAngle(90);
    layer.SetBold(true);
    layer.SetText("changed");
    layer.SetColor(Qt::red);
    EXPECT_FALSE(FileChanged());
}

// Duration and delay are in seconds here, while the play times that the tests ask for are in
// milliseconds. A repeat of 0 means endless.
ZVCartoon* AddTiming(ZVCGWord& layer, int repeat, float duration, float delay, bool preview)
{
    ZVCartoon* cartoon = layer.AddCartoon();
    cartoon->SetRepeat(repeat);
    cartoon->SetDuration(duration);
    cartoon->SetDelayTime(delay);
    cartoon->slotParentPreView(preview);
    return cartoon;
}

TEST(CGLayer, PreviewedAnimationsPlayOneAfterTheOther)
{
    zvtest::ResetCgStore();
    ZVCGWord layer(1);
    ZVCartoon* first = AddTiming(layer, 1, 2.0f, 0.0f, true);
    AddTiming(layer, 1, 5.0f, 0.0f, false); // not previewed: takes no time
    ZVCartoon* third = AddTiming(layer, 1, 2.0f, 0.0f, true);
    layer.StartPlay(true);

    struct Case {
        qint64 t;
        ZVCartoon* playing;
        qint64 local;
    };
    // The first animation owns 1 to 2000 ms and the third 2001 to 4000; a boundary belongs to the
    // one that ends there, and 0 belongs to none. The local time counts from the animation's own
    // start: 3000 - 2000 = 1000. Beyond the end, 9000 is clamped to 4000, which gives the third
    // its final 2000.
    const Case cases[] = {
        {0, nullptr, 0},   {1, first, 1},        {1500, first, 1500}, {2000, first, 2000},
        {2001, third, 1},  {3000, third, 1000},  {9000, third, 2000},
    };
    EXPECT_EQ(layer.TotalCartoonTime(), 4000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Starts at -1, which no row expects, so a call that finds an animation but doesn't fill
        // in the local time is noticed.
        qint64 local = -1;
        EXPECT_EQ(layer.CartoonAt(c.t, &local), c.playing);
        if (c.playing) {
            EXPECT_EQ(local, c.local);
        }
    }
}

TEST(CGLayer, AnEndlessAnimationStopsTheClampAndPlaysForEver)
{
    zvtest::ResetCgStore();
    ZVCGWord layer(1);
    ZVCartoon* first = AddTiming(layer, 1, 2.0f, 0.0f, true);
    ZVCartoon* endless = AddTiming(layer, 0, 2.0f, 0.0f, true);
    layer.StartPlay(true);
    // One endless animation makes the whole total 0, although the first still takes 2 s. Here 0
    // means no end to clamp to, not nothing to play.
    EXPECT_EQ(layer.TotalCartoonTime(), 0);
    qint64 local = 0;
    EXPECT_EQ(layer.CartoonAt(1000, &local), first);
    EXPECT_EQ(layer.CartoonAt(9000, &local), endless);
    // 9000 - 2000 = 7000: the local time runs on past the animation's own 2 s and isn't folded
    // back into a single pass.
    EXPECT_EQ(local, 7000);
}

TEST(CGLayer, WithoutPreviewedAnimationsEveryTimeShowsThePlainFrame)
{
    zvtest::ResetCgStore();
    ZVCGWord layer(1);
    AddTiming(layer, 1, 2.0f, 0.0f, false);
    layer.StartPlay(true);
    // The local time is optional: a null pointer is accepted when just the animation is wanted.
    for (qint64 t : {0, 1, 1000, 100000})
        EXPECT_EQ(layer.CartoonAt(t, nullptr), nullptr);

    const ZVCGLayerPicture frame = layer.GetFrameAt(1000);
    EXPECT_EQ(frame.image, layer.GetImage());
    // The rectangle starts at (0, 0) and has the image's size, so it is relative to the layer and
    // leaves out the layer's position.
    EXPECT_EQ(frame.curRect, QRectF(QPointF(0, 0), QSizeF(layer.GetImage().size())));
    EXPECT_EQ(frame.baseRect, frame.curRect);
}

TEST(CGLayer, PreviewSwitchesOneAnimationOrAll)
{
    zvtest::ResetCgStore();
    ZVCGWord layer(1);
    ZVCartoon* a = layer.AddCartoon();
    ZVCartoon* b = layer.AddCartoon();
    // An index of -1 addresses all the animations of the layer.
    layer.PreviewCartoon(true, -1);
    EXPECT_TRUE(a->IsPreview() && b->IsPreview());
    // Naming one animation is exclusive: a was switched on by the call before and has to go off
    // when b is chosen.
    layer.PreviewCartoon(true, b->GetIndex());
    EXPECT_FALSE(a->IsPreview());
    EXPECT_TRUE(b->IsPreview());
    layer.PreviewCartoon(false, -1);
    EXPECT_FALSE(a->IsPreview() || b->IsPreview());
}

} // namespace
