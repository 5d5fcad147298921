// Page objects and page files as bytes: what a page writes is what the next
// reader gets, renumbered as the reader promises; anything that is not a page
// file is refused whole.
#include "cg/CGBinaryJson.h"
#include "cg/CGPageObject.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGPageFile.h"
#include "cg/ZVCGSubItem.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds one layer object with the three parts a written layer has here. The name also becomes the
// layer's text through "Word", so two layers with different names differ in content too. The index
// is stored as given, which lets a test start from gaps such as 5 and 9.
QJsonObject TextLayer(const QString& name, int index, int x)
{
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", name}, {"Layer_Index", index}, {"type", 2}, {"x", x}, {"y", 20},
                                {"z", 0}, {"width", 300}, {"height", 80}, {"hide", true}, {"Transparency", 10},
                                {"Angle", 0}}},
        {"AdvancedSet", QJsonObject{{"colour", "#ff8800"}, {"zt", "宋体"}, {"jc", true}, {"xt", false},
                                    {"changeworld", false}, {"bondsize", 36}, {"alignment", 132},
                                    {"Word", name}, {"direction", true}}},
        {"CartoonArray", QJsonArray{QJsonObject{{"cartoonindex", "2"}, {"duration", "2"}, {"delaytime", "0"},
                                                {"repeat", "1"}, {"effecttype", "109"},
                                                {"effectargs", QJsonObject()}, {"preview", false},
                                                {"isdetach", false}}}}};
}

// A page as an editor holds it: layers with the indices they were given.
std::unique_ptr<ZVCG> EditedPage()
{
    auto page = std::make_unique<ZVCG>(1, "比分牌");
    page->AddLayerFromJson(TextLayer("Title", 5, 100));
    page->AddLayerFromJson(TextLayer("Sub", 9, 400));
    return page;
}

// Returns void because gtest's fatal assertions can only leave a void function. A failed open ends
// this helper, not the calling test, which runs on with the failure recorded. The QFile destructor
// flushes and closes, so the bytes are on disk once the helper returns.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class CGPageFile : public ::testing::Test {
protected:
    void SetUp() override { zvtest::ResetCgStore(640, 360, 25); }
    zvtest::TempFolder m_folder{QStringLiteral("zv-cgfile")};
};

TEST_F(CGPageFile, PageObjectReadsBackWithLayersRenumberedFromOne)
{
    const std::unique_ptr<ZVCG> edited = EditedPage();
    // Written with the thumbnail, because the expected image is taken from this object further
    // down.
    const QJsonObject written = edited->ToJson(true);
    // The page was edited under index 1 and is read under 3, so a match further down proves that
    // the index comes from the argument and not from the bytes. The unique_ptr takes ownership of
    // the returned page.
    const std::unique_ptr<ZVCG> read(CGPageFromBytes(CGPageToBytes(*edited, true), 3));

    EXPECT_EQ(read->GetIndex(), 3);
    EXPECT_EQ(read->GetName(), "比分牌");
    // The object carries the picture as base64 text, while the page hands out the decoded bytes.
    EXPECT_EQ(read->GetThumbnail(), QByteArray::fromBase64(written.value("CG_TempletImage").toString().toLatin1()));
    // Without this check two empty thumbnails would also compare equal above.
    EXPECT_FALSE(QImage::fromData(read->GetThumbnail(), "png").isNull());

    const QJsonArray before = written.value("LayerS").toArray();
    const QJsonArray after = read->ToJson(false).value("LayerS").toArray();
    // Fatal, because the loop below takes both entries by position.
    ASSERT_EQ(after.size(), 2);
    const char* names[] = {"Title_1", "Sub_2"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The expected layer is the written one with two fields replaced: "Title" with index 5
        // becomes "Title_1" with index 1, and "Sub" with index 9 becomes "Sub_2" with index 2.
        // QJsonObject hands out copies, so the changed BaseSet has to be inserted again.
        QJsonObject expected = before.at(i).toObject();
        QJsonObject base = expected.value("BaseSet").toObject();
        base.insert("Layer_Index", i + 1);
        base.insert("Layer_Name", names[i]);
        expected.insert("BaseSet", base);
        // Comparing the encoded bytes covers the remaining fields of the layer in one step,
        // animations included.
        EXPECT_EQ(CGBinaryJsonFromObject(after.at(i).toObject()), CGBinaryJsonFromObject(expected));
    }
}

TEST_F(CGPageFile, PageObjectsThatAreNotPagesGiveAnEmptyPage)
{
    // The inputs fail at different depths: no bytes, JSON as text, a binary tag followed by junk,
    // and a valid document whose fields have the wrong types. The junk needs its explicit length
    // of 16, since as a plain C string it would end at its first zero byte, after five characters.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("{\"CG_Name\":\"text json\",\"LayerS\":[]}"),
        QByteArray("qbjs\x01\x00\x00\x00garbage", 16),
        CGBinaryJsonFromObject(QJsonObject{{"CG_Name", QJsonArray{1}}, {"LayerS", "none"}}),
    };
    for (const QByteArray& bytes : inputs) {
        const std::unique_ptr<ZVCG> page(CGPageFromBytes(bytes, 1));
        EXPECT_EQ(page->GetName(), QString());
        EXPECT_TRUE(page->GetThumbnail().isEmpty());
        EXPECT_TRUE(page->GetItems().isEmpty());
    }

    // A missing layer list or thumbnail does not discard the rest: the name alone is still taken
    // over.
    const std::unique_ptr<ZVCG> named(CGPageFromBytes(CGBinaryJsonFromObject(QJsonObject{{"CG_Name", "只有名字"}}), 1));
    EXPECT_EQ(named->GetName(), "只有名字");
    EXPECT_TRUE(named->GetItems().isEmpty());
    EXPECT_TRUE(named->GetThumbnail().isEmpty());
}

// A valid binary JSON document whose root is an array.
QByteArray ArrayDocumentBytes()
{
    // Later Qt 5 releases mark the binary JSON functions as deprecated. The push and pop limit the
    // silenced warning to this one call.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QJsonDocument(QJsonArray{1, 2}).toBinaryData();
    QT_WARNING_POP
}

// The results tested are 1 for a binary JSON object, -1 for a file that does not exist and -2 for
// a file whose content is anything else.
TEST_F(CGPageFile, ReadCGFileTellsMissingFromNotAnObject)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int result;
    };
    // The first case has no height and still gives 1, so this function checks the root only and
    // leaves the page-file layout to ZVCGPageFile. The bad-magic case differs from a valid
    // document in its first four bytes alone.
    const Case cases[] = {
        {"page.zv", CGBinaryJsonFromObject(QJsonObject{{"width", 1920}, {"CGS", QJsonArray()}}), 1},
        // Qt writes an empty object as no bytes at all: an empty file.
        {"empty-object.zv", CGBinaryJsonFromObject(QJsonObject()), -2},
        {"text.zv", QByteArray("{\"width\":1920,\"height\":1080,\"CGS\":[]}"), -2},
        {"array.zv", ArrayDocumentBytes(), -2},
        {"bad-magic.zv", CGBinaryJsonFromObject(QJsonObject{{"CGS", QJsonArray{1, 2}}}).replace("qbjs", "xbjs"), -2},
        {"empty.zv", QByteArray(), -2},
    };
    for (const Case& c : cases) {
        WriteFile(m_folder.FilePath(c.name), c.bytes);
        QJsonDocument document;
        EXPECT_EQ(ReadCGFile(m_folder.FilePath(c.name), document), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_TRUE(document.isObject()) << c.name;
        }
    }
    QJsonDocument document;
    EXPECT_EQ(ReadCGFile(m_folder.FilePath("missing.zv"), document), -1);
}

// Assembles a page file without ZVCGPageFile, so the class is compared with bytes it did not
// produce itself.
QByteArray PageFileBytes(int width, int height, const QList<QJsonObject>& pages)
{
    QJsonArray list;
    for (const QJsonObject& page : pages)
        list.append(page);
    return CGBinaryJsonFromObject(QJsonObject{{"width", width}, {"height", height}, {"CGS", list}});
}

TEST_F(CGPageFile, PageFileRoundTripsByteForByte)
{
    const std::unique_ptr<ZVCG> first = EditedPage();
    ZVCG second(2, "第二页");
    const QByteArray bytes = PageFileBytes(1920, 1080, {first->ToJson(true), second.ToJson(true)});
    const QString path = m_folder.FilePath("1920_1080.zv");
    WriteFile(path, bytes);

    ZVCGPageFile file;
    ASSERT_EQ(file.Read(path), ZVCGPageFile::kRead) << file.ErrorText().toStdString();
    EXPECT_EQ(file.Width(), 1920);
    EXPECT_EQ(file.Height(), 1080);
    ASSERT_EQ(file.Pages().size(), 2);
    // Each entry is held as a complete document of its own, equal to what CGPageToBytes gives.
    // This also needs a page to encode to the same bytes each time, thumbnail included.
    EXPECT_EQ(file.Pages().at(0), CGPageToBytes(*first, true));
    EXPECT_EQ(file.ToBytes(), bytes);

    // Each page of the file resolves like a page sent on its own.
    const std::unique_ptr<ZVCG> resolved(CGPageFromBytes(file.Pages().at(0), 1));
    EXPECT_EQ(resolved->GetName(), "比分牌");
    EXPECT_EQ(resolved->GetItems().size(), 2);
    // Looked up by the new index 2; in the file this layer still has index 9.
    EXPECT_EQ(resolved->GetLayerName(2), "Sub_2");

    // Written again through the writer: the same bytes.
    ZVCGPageFile rewritten;
    rewritten.SetSize(1920, 1080);
    rewritten.AddPage(first->ToJson(true));
    rewritten.AddPage(second.ToJson(true));
    EXPECT_EQ(rewritten.ToBytes(), bytes);
}

TEST_F(CGPageFile, EmptyListAndMissingSizeAreStillAPageFile)
{
    ZVCGPageFile file;
    // The "CGS" list is enough to make a page file. A missing width or height reads as 0, and an
    // unknown key does no harm.
    EXPECT_EQ(file.ReadBytes(CGBinaryJsonFromObject(QJsonObject{{"CGS", QJsonArray()}, {"extra", "ignored"}})),
              ZVCGPageFile::kRead);
    EXPECT_EQ(file.Width(), 0);
    EXPECT_EQ(file.Height(), 0);
    EXPECT_TRUE(file.Pages().isEmpty());
}

TEST_F(CGPageFile, TruncatedFileIsRefusedAndLeavesWhatWasLoaded)
{
    const std::unique_ptr<ZVCG> page = EditedPage();
    const QByteArray good = PageFileBytes(1280, 720, {page->ToJson(false)});
    ZVCGPageFile file;
    ASSERT_EQ(file.ReadBytes(good), ZVCGPageFile::kRead);
    const QList<QByteArray> loaded = file.Pages();

    // Tries every shorter length, from 0 up to one byte less than the whole. The same object is
    // used throughout, so a failed read that touched the pages or the width would show at once.
    for (int length = 0; length < good.size(); ++length) {
        ASSERT_EQ(file.ReadBytes(good.left(length)), ZVCGPageFile::kNotAnObject) << length;
        ASSERT_FALSE(file.ErrorText().isEmpty());
        ASSERT_EQ(file.Pages(), loaded) << length;
        ASSERT_EQ(file.Width(), 1280);
    }
    // A page file cut short on disk as well.
    const QString path = m_folder.FilePath("cut.zv");
    WriteFile(path, good.left(good.size() / 2));
    EXPECT_EQ(file.Read(path), ZVCGPageFile::kNotAnObject);
    EXPECT_EQ(file.Read(m_folder.FilePath("missing.zv")), ZVCGPageFile::kCannotOpen);
    EXPECT_EQ(file.Pages(), loaded);
}

TEST_F(CGPageFile, ObjectsThatAreNotPageFilesAreRefused)
{
    const QJsonObject pageObject{{"CG_Name", "a page, not a page file"}, {"LayerS", QJsonArray()}};
    // These all decode as objects, so the refusal has to come from the layout. In the fourth case
    // a valid page stands before the number 7: one wrong entry refuses the whole list, and the
    // good page is not kept.
    const QJsonObject cases[] = {
        pageObject,
        QJsonObject{{"width", 1920}, {"height", 1080}},
        QJsonObject{{"CGS", "not a list"}},
        QJsonObject{{"CGS", QJsonArray{pageObject, 7}}},
        QJsonObject{{"CGS", QJsonArray{QJsonArray()}}},
    };
    for (const QJsonObject& root : cases) {
        // A new object for each case, so the empty page list below cannot be left over from
        // another one.
        ZVCGPageFile file;
        EXPECT_EQ(file.ReadBytes(CGBinaryJsonFromObject(root)), ZVCGPageFile::kNotAPageFile)
            << QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(file.Pages().isEmpty());
        EXPECT_FALSE(file.ErrorText().isEmpty());
    }
}

} // namespace
