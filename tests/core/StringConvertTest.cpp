// Code-page conversions and the slash search; and the monitor list.
#include "core/ZvMonitorInfo.h"
#include "core/ZvStringConvert.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

TEST(StringConvertTest, ConvertsBetweenCodePagesAndWideText)
{
    const std::string utf8 = "编码器1 自动";
    const std::wstring wide = L"编码器1 自动";
    EXPECT_EQ(MultiByteToWide(utf8, ZV_CP_UTF8), wide);
    EXPECT_EQ(WideToMultiByte(wide, ZV_CP_UTF8), utf8);
    // The ANSI helpers must give the same results as the explicit UTF-8 calls above.
    EXPECT_EQ(AnsiToWide(utf8), wide); // the "ANSI" page is UTF-8 here
    EXPECT_EQ(WideToAnsi(wide), utf8);
    EXPECT_EQ(Utf8ToWide(utf8), wide);
    EXPECT_EQ(WideToUtf8(wide), utf8);

    const std::string gbk = "\xD6\xD0\xCE\xC4"; // 中文 in GBK
    EXPECT_EQ(MultiByteToWide(gbk, ZV_CP_GBK), L"中文");
    EXPECT_EQ(WideToMultiByte(L"中文", ZV_CP_GBK), gbk);
    // GB18030 extends GBK, so the same four bytes give the same two characters.
    EXPECT_EQ(MultiByteToWide(gbk, ZV_CP_GB18030), L"中文");

    EXPECT_EQ(MultiByteToWide("", ZV_CP_UTF8), L"");
    EXPECT_EQ(WideToMultiByte(L"", ZV_CP_ACP), "");
    EXPECT_EQ(MultiByteToWide("abc", 12345), L""); // unknown code page
    // The literals are split because a \x escape takes in every hex digit that follows, and b is
    // one. The invalid byte becomes one U+FFFD and the text after it is kept.
    EXPECT_EQ(MultiByteToWide("a\xff" "b", ZV_CP_UTF8), L"a\xFFFD" L"b");
}

TEST(StringConvertTest, FindLastSlashNeverTakesTheFirstCharacter)
{
    const struct {
        const char* text;
        int position; // -1 for null
    } cases[] = {
        {"", -1}, {"/a", -1}, {"/", -1}, {"abc", -1}, {"a/b/c", 3}, {"a/", 1}, {"//", 1}, {"/x/y", 2},
    };
    // Turns the returned pointer into an index, with -1 for null. In "a/b/c" the slashes are at 1
    // and 3, so 3 is expected; "//" gives 1, while "/a" gives -1 because its one slash is at index
    // 0.
    for (const auto& c : cases) {
        const char* found = FindLastSlash(c.text);
        EXPECT_EQ(found == nullptr ? -1 : int(found - c.text), c.position) << c.text;
    }
    EXPECT_EQ(FindLastSlash(static_cast<const char*>(nullptr)), nullptr);
    char text[] = "dir/file";
    EXPECT_EQ(FindLastSlash(text), text + 3);
}

TEST(MonitorTest, ListsEveryScreenFromOneAndReplacesTheList)
{
    // Three stale entries, one with a recognisable index, would show up if the function appended
    // to the list.
    std::vector<ZvMonitorInfo> monitors(3);
    monitors[0].index = 42;
    EnumMonitors(monitors);
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(monitors.size(), size_t(screens.size()));
    // Without this check an empty list would pass, as the loop below would compare nothing.
    ASSERT_FALSE(monitors.empty());
    for (size_t i = 0; i < monitors.size(); ++i) {
        const QRect area = screens[int(i)]->geometry();
        EXPECT_EQ(monitors[i].index, int(i) + 1);
        EXPECT_EQ(monitors[i].deviceName, screens[int(i)]->name().toStdWString());
        EXPECT_EQ(monitors[i].left, area.x());
        EXPECT_EQ(monitors[i].top, area.y());
        // The right edge is left plus width, one more than QRect::right() returns: a screen 1920
        // wide at 0 ends at 1920, not 1919.
        EXPECT_EQ(monitors[i].right - monitors[i].left, area.width());
        EXPECT_EQ(monitors[i].bottom - monitors[i].top, area.height());
    }
}

} // namespace
