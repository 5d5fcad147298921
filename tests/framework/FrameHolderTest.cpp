// Frame record defaults, clones, header copies, shared ownership and the Qt
// meta-type used by queued connections that carry frames.
#include "framework/CFrameHolder.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

ZvFrameHolder MakeBgraPicture(int width, int height)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_uiTimestamp = 123456;
    f->m_llChannel = 3;
    f->m_bKeyFrame = true;
    f->m_bComposed = true;
    f->m_bPlaceholder = true;
    f->m_bDeinterlace = true;
    f->m_llDuration = 90000;
    f->m_iReadOffset = 4;
    f->AllocData(width * height * 4);
    for (int i = 0; i < f->m_iLength; ++i)
        f->m_pData[i] = static_cast<uint8_t>(i + 1);
    return f;
}

TEST(FrameHolder, NewRecordHoldsTheDefaults)
{
    ZvFrameHolder f = CreateFrameHolder();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->m_iMediaType, 0);
    EXPECT_EQ(f->m_pData, nullptr);
    EXPECT_EQ(f->m_iLength, 0);
    EXPECT_EQ(f->m_uiTimestamp, 0u);
    EXPECT_EQ(f->m_llChannel, 0);
    EXPECT_EQ(f->m_iWidth, 0);
    EXPECT_EQ(f->m_iHeight, 0);
    EXPECT_EQ(f->m_iPictureKind, 0);
    EXPECT_FALSE(f->m_bKeyFrame);
    EXPECT_EQ(f->m_iPixelFormat, 30);
    EXPECT_FALSE(f->m_bComposed);
    EXPECT_EQ(f->m_iAudioChannels, 0);
    EXPECT_EQ(f->m_iSampleRate, 0);
    EXPECT_EQ(f->m_iSampleBits, 0);
    EXPECT_EQ(f->m_iReadOffset, 0);
    EXPECT_FALSE(f->m_bPlaceholder);
    EXPECT_EQ(f->m_llDuration, -1);
    EXPECT_FALSE(f->m_bDeinterlace);
}

void ExpectSameHeader(const CFrameHolder& a, const CFrameHolder& b)
{
    EXPECT_EQ(a.m_iMediaType, b.m_iMediaType);
    EXPECT_EQ(a.m_iLength, b.m_iLength);
    EXPECT_EQ(a.m_uiTimestamp, b.m_uiTimestamp);
    EXPECT_EQ(a.m_llChannel, b.m_llChannel);
    EXPECT_EQ(a.m_iWidth, b.m_iWidth);
    EXPECT_EQ(a.m_iHeight, b.m_iHeight);
    EXPECT_EQ(a.m_iPictureKind, b.m_iPictureKind);
    EXPECT_EQ(a.m_bKeyFrame, b.m_bKeyFrame);
    EXPECT_EQ(a.m_iPixelFormat, b.m_iPixelFormat);
    EXPECT_EQ(a.m_bComposed, b.m_bComposed);
    EXPECT_EQ(a.m_iAudioChannels, b.m_iAudioChannels);
    EXPECT_EQ(a.m_iSampleRate, b.m_iSampleRate);
    EXPECT_EQ(a.m_iSampleBits, b.m_iSampleBits);
    EXPECT_EQ(a.m_iReadOffset, b.m_iReadOffset);
    EXPECT_EQ(a.m_bPlaceholder, b.m_bPlaceholder);
    EXPECT_EQ(a.m_llDuration, b.m_llDuration);
    EXPECT_EQ(a.m_bDeinterlace, b.m_bDeinterlace);
}

TEST(FrameHolder, CloneKeepsEveryFieldAndLengthButNoData)
{
    ZvFrameHolder picture = MakeBgraPicture(2, 2); // 16 bytes
    ZvFrameHolder clone = CloneFrameHolder(picture);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), picture.get());
    EXPECT_EQ(clone->m_pData, nullptr);
    EXPECT_EQ(clone->m_iLength, 16);
    ExpectSameHeader(*clone, *picture);

    EXPECT_FALSE(CloneFrameHolder(ZvFrameHolder()));
}

TEST(FrameHolder, DeepCopyOwnsItsOwnBytes)
{
    ZvFrameHolder picture = MakeBgraPicture(2, 2);
    ZvFrameHolder copy = CopyFrameHolder(picture);
    ASSERT_TRUE(copy);
    ASSERT_NE(copy->m_pData, nullptr);
    ASSERT_NE(copy->m_pData, picture->m_pData);
    ExpectSameHeader(*copy, *picture);
    EXPECT_EQ(std::memcmp(copy->m_pData, picture->m_pData, 16), 0);
    copy->m_pData[0] = 0xEE;
    EXPECT_EQ(picture->m_pData[0], 1);

    EXPECT_FALSE(CopyFrameHolder(ZvFrameHolder()));
}

TEST(FrameHolder, CopyHeaderReplacesDestinationFieldsAndDropsItsData)
{
    ZvFrameHolder source = MakeBgraPicture(4, 2);
    ZvFrameHolder destination = CreateFrameHolder();
    destination->AllocData(64);
    destination->m_iMediaType = ZV_MEDIA_AUDIO;
    CopyFrameHeader(destination.get(), source.get());
    EXPECT_EQ(destination->m_pData, nullptr);
    ExpectSameHeader(*destination, *source);
    EXPECT_NE(source->m_pData, nullptr); // the source keeps its bytes
}

// A header copy that shares the bytes: the new stamp stays its own, the bytes outlive the
// record they came from, and letting them go (or replacing them) never frees the source's array
// -- a double free here would crash the pooled and the plain array alike.
TEST(FrameHolder, ShareTakesItsOwnHeaderAndKeepsTheSourceBytesAlive)
{
    for (bool pooled : {true, false}) {
        SCOPED_TRACE(pooled ? "pooled array" : "producer's own array");
        ZvFrameHolder source = MakeBgraPicture(2, 2);
        if (!pooled) {
            source->ReleaseData();
            source->m_pData = new uint8_t[16];
            source->m_iLength = 16;
            for (int i = 0; i < 16; ++i)
                source->m_pData[i] = static_cast<uint8_t>(i + 1);
        }
        std::weak_ptr<CFrameHolder> watch = source;
        ZvFrameHolder share = ShareFrameHolder(source);
        ASSERT_TRUE(share);
        EXPECT_NE(share.get(), source.get());
        EXPECT_EQ(share->m_pData, source->m_pData);
        EXPECT_TRUE(share->SharesData());
        EXPECT_FALSE(source->SharesData());
        ExpectSameHeader(*share, *source);

        share->m_uiTimestamp = 999;
        share->m_llChannel = 6;
        EXPECT_EQ(source->m_uiTimestamp, 123456u);
        EXPECT_EQ(source->m_llChannel, 3);

        // A share of a share holds the array's owner, not the middle record.
        ZvFrameHolder again = ShareFrameHolder(share);
        std::weak_ptr<CFrameHolder> middle = share;
        share.reset();
        EXPECT_TRUE(middle.expired());
        source.reset();
        EXPECT_FALSE(watch.expired());
        EXPECT_EQ(again->m_pData[15], 16);
        EXPECT_EQ(again->m_uiTimestamp, 999u);

        ZvFrameHolder other = ShareFrameHolder(again);
        other->AllocData(8);  // its own array now: it lets the shared one go, untouched
        EXPECT_FALSE(other->SharesData());
        EXPECT_EQ(again->m_pData[0], 1);
        again.reset();
        EXPECT_TRUE(watch.expired());  // the last holder of the bytes went
        EXPECT_EQ(other->m_iLength, 8);
    }
    EXPECT_FALSE(ShareFrameHolder(ZvFrameHolder()));
}

// The form an I420 encoder queues: the I420 bytes under the picture's own stamp and flags, and
// only when that form is whole and of the picture's size.
TEST(FrameHolder, I420FormTakesTheBytesOfTheI420PictureAndTheHeaderOfThePicture)
{
    auto i420 = [](int width, int height) {
        ZvFrameHolder f = CreateFrameHolder();
        f->m_iMediaType = ZV_MEDIA_VIDEO;
        f->m_iWidth = width;
        f->m_iHeight = height;
        f->m_iPictureKind = ZV_PICTURE_YUV;
        f->m_iPixelFormat = ZV_PIXFMT_YUV420P;
        f->m_uiTimestamp = 7;
        f->m_llChannel = 1;
        f->AllocData(width * height * 3 / 2);
        return f;
    };
    ZvFrameHolder picture = MakeBgraPicture(4, 2);
    ZvFrameHolder own = i420(4, 2);
    picture->m_i420Picture = own;
    ZvFrameHolder form = I420FormOf(picture);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->m_pData, own->m_pData);
    EXPECT_EQ(form->m_iPixelFormat, ZV_PIXFMT_YUV420P);
    EXPECT_EQ(form->m_iPictureKind, ZV_PICTURE_YUV);
    EXPECT_EQ(form->m_iLength, 12);
    EXPECT_EQ(form->m_uiTimestamp, 123456u);
    EXPECT_EQ(form->m_llChannel, 3);
    EXPECT_TRUE(form->m_bComposed);
    EXPECT_FALSE(form->m_i420Picture);
    EXPECT_EQ(own->m_uiTimestamp, 7u) << "the channel's picture keeps its own header";

    // A share of the picture (a player's new stamp) still has it; a copy, whose bytes may change,
    // and new bytes do not.
    EXPECT_EQ(ShareFrameHolder(picture)->m_i420Picture, own);
    EXPECT_FALSE(CopyFrameHolder(picture)->m_i420Picture);
    ZvFrameHolder redrawn = ShareFrameHolder(picture);
    redrawn->AllocData(32);
    EXPECT_FALSE(redrawn->m_i420Picture);

    ZvFrameHolder otherSize = i420(8, 2);
    picture->m_i420Picture = otherSize;
    EXPECT_EQ(I420FormOf(picture), picture);
    ZvFrameHolder shortOne = i420(4, 2);
    shortOne->m_iLength = 11;
    picture->m_i420Picture = shortOne;
    EXPECT_EQ(I420FormOf(picture), picture);
    picture->m_i420Picture.reset();
    EXPECT_EQ(I420FormOf(picture), picture);
    EXPECT_FALSE(I420FormOf(ZvFrameHolder()));
}

TEST(FrameHolder, RecordLivesUntilTheLastOfItsHandlesGoes)
{
    std::weak_ptr<CFrameHolder> watch;
    {
        ZvFrameHolder first = MakeBgraPicture(2, 2);
        watch = first;
        ZvFrameHolder second = first;
        {
            ZvFrameHolder third = second;
            first.reset();
            second.reset();
            EXPECT_FALSE(watch.expired());
            EXPECT_EQ(third->m_pData[15], 16); // data still intact
        }
        EXPECT_TRUE(watch.expired());
    }
}

TEST(FrameHolder, HandleTravelsInsideQtVariantsUnderItsRegisteredName)
{
    EXPECT_NE(QMetaType::type("ZvFrameHolder"), int(QMetaType::UnknownType));
    ZvFrameHolder frame = MakeBgraPicture(1, 1);
    QVariant v = QVariant::fromValue(frame);
    EXPECT_EQ(v.value<ZvFrameHolder>().get(), frame.get());
}

} // namespace
