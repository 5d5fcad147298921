// An animation's own JSON object and timing (the part the layer reads and
// writes inside "CartoonArray").
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCartoon.h"
#include "tests/support/CgTestEnvironment.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty object rather than an error, so a typo in a literal
// shows up as missing keys.
QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(CGAnimationJson, NewAnimationWritesItsDefaultsAsStrings)
{
    zvtest::ResetCgStore();
    ZVCartoon cartoon(5);
    // Timing and type are written as strings, but the two flags stay JSON booleans; the comparison
    // also fails on an extra key.
    EXPECT_EQ(cartoon.ToJson(), Json(R"({"cartoonindex":"5","duration":"3","delaytime":"0","repeat":"1",
        "effecttype":"113","effectargs":{},"preview":false,"isdetach":false})"));
}

TEST(CGAnimationJson, NumbersAreReadFromStringsAndNumbersAlike)
{
    struct Case {
        const char* json;
        float duration, delay;
        int repeat, type;
        const char* name;
    };
    // Keys absent from the JSON do not keep the new animation's values: duration and repeat become
    // 0 instead of 3 and 1. A missing or non-numeric effect type gives 113, whose name is empty
    // even when effect arguments are present.
    const Case cases[] = {
        {R"({"duration":"2.5","delaytime":"0.5","repeat":"2","effecttype":"101"})", 2.5f, 0.5f, 2, 101, "向右飞入"},
        {R"({"duration":2.5,"delaytime":0.5,"repeat":2,"effecttype":101})", 2.5f, 0.5f, 2, 101, "向右飞入"},
        {R"({"duration":"4","effecttype":110})", 4.0f, 0.0f, 0, 110, "淡出"},
        {R"({"duration":"1"})", 1.0f, 0.0f, 0, 113, ""},
        {R"({"effecttype":"fly"})", 0.0f, 0.0f, 0, 113, ""},
        {R"({"effecttype":"113","effectargs":{"move":[{"percent":1}]}})", 0.0f, 0.0f, 0, 113, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ZVCartoon cartoon(1);
        cartoon.FromJson(Json(c.json));
        EXPECT_FLOAT_EQ(cartoon.GetDuration(), c.duration);
        EXPECT_FLOAT_EQ(cartoon.GetDelayTime(), c.delay);
        EXPECT_EQ(cartoon.GetRepeat(), c.repeat);
        EXPECT_EQ(cartoon.GetEffectType(), c.type);
        EXPECT_EQ(cartoon.GetName(), QString::fromUtf8(c.name));
    }
}

TEST(CGAnimationJson, ReadingMarksTheFileOnlyWhenTheTimingChanges)
{
    // The changed flag lives in a store shared by the whole process, so it has to start clear
    // here.
    zvtest::ResetCgStore();
    ZVCartoon cartoon(1);
    // The timing equals a new animation's defaults. Only preview and isdetach differ, and they
    // must not set the flag.
    cartoon.FromJson(Json(R"({"duration":"3","delaytime":"0","repeat":"1","preview":true,"isdetach":true})"));
    EXPECT_FALSE(ZVCGGlobalSetting::GetInstance()->IsFileChanged());
    EXPECT_TRUE(cartoon.IsPreview());
    EXPECT_TRUE(cartoon.IsDetach());

    cartoon.SetDuration(3.0f);
    EXPECT_FALSE(ZVCGGlobalSetting::GetInstance()->IsFileChanged());
    // Repeat going from 1 to 4 is the one timing change, and it is enough to mark the file.
    cartoon.FromJson(Json(R"({"duration":"3","delaytime":"0","repeat":"4"})"));
    EXPECT_TRUE(ZVCGGlobalSetting::GetInstance()->IsFileChanged());
}

TEST(CGAnimationJson, TotalTimeIsZeroForEndlessAnimations)
{
    ZVCartoon cartoon(1);
    cartoon.SetRepeat(2);
    cartoon.SetDuration(3.0f);
    cartoon.SetDelayTime(1.0f);
    // The delay counts once, not per round: 2 x 3 + 1 = 7, where 2 x (3 + 1) would give 8.
    EXPECT_FLOAT_EQ(cartoon.GetTotalTime(), 7.0f);
    // Repeat 0 means endless, so the total is 0 even though duration and delay are still set.
    cartoon.SetRepeat(0);
    EXPECT_FLOAT_EQ(cartoon.GetTotalTime(), 0.0f);
}

TEST(CGAnimationJson, WrittenObjectReadsBackUnchanged)
{
    ZVCartoon cartoon(3);
    // 2.5 and 0.25 are exact in binary, so the trip through text cannot fail on rounding.
    cartoon.FromJson(Json(R"({"duration":"2.5","delaytime":"0.25","repeat":"0","effecttype":"109",
        "effectargs":{"alpha":[{"percent":1,"alpha_begin":100}]},"preview":true,"isdetach":false})"));
    const QJsonObject written = cartoon.ToJson();
    // Built with the same index, because cartoonindex is part of the compared object.
    ZVCartoon again(3);
    again.FromJson(written);
    EXPECT_EQ(again.ToJson(), written);
    EXPECT_EQ(written.value("duration").toString(), "2.5");
    // The input arguments carried no name; the one for type 109 is added on the way and must
    // survive the second reading unchanged.
    EXPECT_EQ(written.value("effectargs").toObject().value("name").toString(), "淡入");
}

} // namespace
