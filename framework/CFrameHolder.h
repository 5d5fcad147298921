#pragma once
// CFrameHolder: the one record that carries media through the graph (raw
// pictures, interleaved PCM blocks, encoded video and audio packets), and
// ZvFrameHolder, the shared handle every filter passes on.
//
// A frame that fans out to several filters is shared, not copied. The handle's
// reference count is atomic: handles may be copied and dropped on any thread.
// The record itself is not locked. Its producer fills it completely before the
// first handle leaves its hands; after that nobody changes it. Whoever needs
// other header fields (a player re-stamping a picture) takes a header copy that
// shares the bytes (ShareFrameHolder, no pixel copy); whoever needs other bytes
// takes a clone (CloneFrameHolder) and fills new data, or a deep copy.
// A handle's reference count says nothing about who else still reads the record
// (it is read without ordering): it never decides that a record may be changed.
//
// PCM is interleaved signed 16-bit little-endian; the internal audio format is
// 48000 Hz, 2 channels, 16 bits.
#include <QMetaType>

#include <cstdint>
#include <memory>

// Media types.
constexpr int32_t ZV_MEDIA_NONE = 0;
constexpr int32_t ZV_MEDIA_VIDEO = 1; // raw picture or encoded video packet
constexpr int32_t ZV_MEDIA_AUDIO = 2; // PCM block or encoded audio packet

// Picture kinds.
constexpr int32_t ZV_PICTURE_NONE = 0;
constexpr int32_t ZV_PICTURE_RGB32 = 4; // packed 32-bit colour (BGRA)
constexpr int32_t ZV_PICTURE_YUV = 5;   // packed YUY2 or planar 4:2:0

// Pixel-format numbers carried in frames. They are the numbers the graph has
// always used and are kept as our own constants, independent of the FFmpeg
// version linked (whose enum values may differ beyond these).
constexpr int32_t ZV_PIXFMT_YUV420P = 0;
constexpr int32_t ZV_PIXFMT_YUYV422 = 1;
constexpr int32_t ZV_PIXFMT_BGRA = 28;
constexpr int32_t ZV_PIXFMT_DEFAULT = 30; // "not set by the producer"

class CFrameHolder {
public:
    CFrameHolder() = default;
    ~CFrameHolder(); // frees m_pData (see ReleaseData)
    // The record owns its data array: copying would free it twice.
    CFrameHolder(const CFrameHolder&) = delete;
    CFrameHolder& operator=(const CFrameHolder&) = delete;

    // Replaces the data with a new zero-filled array of `length` bytes
    // (a non-positive length leaves no data) and sets m_iLength.
    void AllocData(int32_t length);
    // The same without clearing the new array, for a producer that writes every byte of it.
    void AllocDataUncleared(int32_t length);
    // Frees m_pData and sets it null and m_iLength 0. An array AllocData made goes back to the
    // picture pool (ZvFrameBufferPool); an array borrowed from another record (ShareFrameHolder)
    // is only let go; any other array, set by its producer, is deleted with delete[]. The I420
    // form of the old bytes (m_i420Picture) goes with them. Code that replaces m_pData frees the
    // old array with this, never with delete[].
    void ReleaseData();
    // True while m_pData is another record's array (ShareFrameHolder): read it, never write it.
    bool SharesData() const { return m_pData && m_pData == m_pBorrowed; }

    int32_t m_iMediaType = ZV_MEDIA_NONE;
    uint8_t* m_pData = nullptr;    // owned, new[] or AllocData's; null = no data
    int32_t m_iLength = 0;         // bytes in m_pData
    uint32_t m_uiTimestamp = 0;    // milliseconds (clock reading or media time)
    int64_t m_llChannel = 0;       // channel or bus that made the frame
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iPictureKind = ZV_PICTURE_NONE;
    bool m_bKeyFrame = false;      // encoded video: key frame
    int32_t m_iPixelFormat = ZV_PIXFMT_DEFAULT;
    bool m_bComposed = false;      // sent on by the programme mixer / compositor
    int32_t m_iAudioChannels = 0;
    int32_t m_iSampleRate = 0;     // Hz
    int32_t m_iSampleBits = 0;
    int32_t m_iReadOffset = 0;     // bytes already used by a piecewise consumer
    bool m_bPlaceholder = false;   // black picture a mixer made for itself
    int64_t m_llDuration = -1;     // duration of the source media in ms; -1 = none
    bool m_bDeinterlace = false;   // interlaced picture: mixers deinterlace it
    // The same picture as I420 of the same size, when its producer had that form at no cost (a
    // programme picture that is one channel's picture unchanged): encoders that work in I420
    // take it instead of converting the bytes again. Only header copies that share the bytes
    // (ShareFrameHolder) carry it on; clones and copies, whose bytes may be changed, do not.
    std::shared_ptr<const CFrameHolder> m_i420Picture;

private:
    friend std::shared_ptr<CFrameHolder> ShareFrameHolder(const std::shared_ptr<CFrameHolder>& source);

    uint8_t* m_pPooled = nullptr; // the array AllocData took from the pool, while m_pData is it
    size_t m_uiPooledBytes = 0;
    uint8_t* m_pBorrowed = nullptr;                   // another record's array, while m_pData is it
    std::shared_ptr<const CFrameHolder> m_dataOwner;  // keeps that record (and its array) alive
};

// Shared handle; an empty handle stands for "no frame". When the last handle
// goes the record (and then its data) is destroyed.
using ZvFrameHolder = std::shared_ptr<CFrameHolder>;

// A new record with the defaults above in a new handle. The caller sets the
// fields and allocates the data.
ZvFrameHolder CreateFrameHolder();

// A new record with every field of `source` except the data, which is null; the
// length is kept so the caller allocates exactly m_iLength bytes and fills them.
// An empty source gives an empty handle.
ZvFrameHolder CloneFrameHolder(const ZvFrameHolder& source);

// A new record with every field of `source` whose data is the source's own array, shared and
// kept alive with it (no bytes are copied): the way to hand a frame on with other header fields.
// The bytes stay read-only for both. An empty source gives an empty handle.
ZvFrameHolder ShareFrameHolder(const ZvFrameHolder& source);

// The form an I420 encoder queues for `picture`: a header copy of the picture's I420 form
// (m_i420Picture) sharing its bytes, with the picture's stamp, channel and flags; `picture`
// itself when it has no such form of its own size.
ZvFrameHolder I420FormOf(const ZvFrameHolder& picture);

// A deep copy: CloneFrameHolder plus a copy of the data bytes.
// An empty source gives an empty handle.
ZvFrameHolder CopyFrameHolder(const ZvFrameHolder& source);

// Copies every field except the data from `source` into `destination`; the
// destination's own data array is freed and its data set to null.
void CopyFrameHeader(CFrameHolder* destination, const CFrameHolder* source);

// Registers ZvFrameHolder with Qt's meta-type system (queued signal/slot
// arguments). Idempotent and thread-safe; also done at static initialisation
// and by every ZvFilter constructor, so callers rarely need it.
void ZvRegisterFrameHolderMetaType();

Q_DECLARE_METATYPE(ZvFrameHolder)
