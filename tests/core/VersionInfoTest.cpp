// The version texts: filled from a string table in order, stopping at the
// first missing value; and the running program's own table.
#include "core/ZvVersionInfo.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The texts are globals shared by the tests. Clearing them before a fill keeps a value from an
// earlier case from passing as a new one.
void ClearTexts()
{
    for (QString* text : {&g_strProductName, &g_strProductVersion, &g_strCompanyName, &g_strLegalNotice,
                          &g_strFileDescription})
        text->clear();
}

TEST(VersionInfoTest, FirstMissingValueEndsTheSequence)
{
    const ZvVersionStrings all = {{"ProductName", "ZVCorvanta"},
                                  {"ProductVersion", "5.2.0.17"},
                                  {"CompanyName", "Zelvo"},
                                  {"LegalCopyright", "(C) Zelvo"},
                                  {"FileDescription", "导播台"}};
    const struct {
        const char* missing;
        bool result;
        int filled; // texts filled, in order
    } cases[] = {
        {"", true, 5},
        {"ProductName", true, 0},
        {"ProductVersion", true, 1},
        {"CompanyName", true, 2},
        {"LegalCopyright", true, 3},
        {"FileDescription", false, 4},
    };
    // With CompanyName removed, the first two texts are filled and the sequence stops, although
    // the two later values are in the table. The result is false only for a missing
    // FileDescription, the last value; an earlier gap still returns true, so true does not mean
    // that all five texts are filled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        ClearTexts();
        ZvVersionStrings strings = all;
        strings.remove(c.missing);
        EXPECT_EQ(FillVersionTexts(strings), c.result);
        // Both arrays follow the fill order, so comparing the index with c.filled separates filled
        // texts from untouched ones.
        const QString texts[] = {g_strProductName, g_strProductVersion, g_strCompanyName, g_strLegalNotice,
                                 g_strFileDescription};
        const QString expected[] = {"ZVCorvanta", "5.2.0.17", "Zelvo", "(C) Zelvo", "导播台"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(texts[i], i < c.filled ? expected[i] : QString()) << i;
    }
    ClearTexts();
}

TEST(VersionInfoTest, OnlyTheRunningProgramHasAVersionResource)
{
    ZvVersionStrings strings;
    ASSERT_TRUE(ReadVersionResource(QCoreApplication::applicationFilePath(), strings));
    // Checks the form, four numbers joined by dots, so that a new version number does not break
    // the test.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(strings.value("ProductVersion")).hasMatch());
    EXPECT_EQ(strings.value("ProductName"), "ZVCorvanta");

    ZvVersionStrings none;
    // This program exists, so the refusal is not about a missing file; the next path covers that
    // case. Neither call may add to the table.
    EXPECT_FALSE(ReadVersionResource("/bin/sh", none));
    EXPECT_FALSE(ReadVersionResource("/no/such/program", none));
    EXPECT_TRUE(none.isEmpty());

    // Emptied first so that the texts compared below can only come from this call, which must
    // agree with the table read directly.
    ClearTexts();
    EXPECT_TRUE(ReadExeVersionInfo(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(g_strProductVersion, strings.value("ProductVersion"));
    EXPECT_EQ(g_strFileDescription, strings.value("FileDescription"));
    ClearTexts();
}

} // namespace
