#pragma once
// ZvInputSourceInfo: the plain record that describes what a channel plays. The
// channel strip fills it from its source menu and dialogs, the input-source
// factory (CZVInputSourceInterface) picks the source class by m_iSourceType, and
// every source keeps its own copy for its settings and for the two filters it
// talks to.
//
// Copying copies every member: the strings by value, the two filter pointers as
// pointers (neither filter is owned). The record has no lock; each holder owns
// its copy and hands copies to other threads.
#include <QString>

#include <cstdint>

class ZVPlayerFilter;
class ZVInputFilter;

// Source types.
constexpr int32_t ZV_SOURCE_NONE = -1;
constexpr int32_t ZV_SOURCE_IMAGE = 0;    // still image file
constexpr int32_t ZV_SOURCE_DEVICE = 1;   // capture device (video, optional audio)
constexpr int32_t ZV_SOURCE_FILE = 2;     // media file
constexpr int32_t ZV_SOURCE_URL = 3;      // network stream; private stream or RTMP by the URL
constexpr int32_t ZV_SOURCE_DECKLINK = 5; // DeckLink capture
constexpr int32_t ZV_SOURCE_GUEST = 6;    // guest-link stream

struct ZvInputSourceInfo {
    // The channel's player: sources ask it for its video queue span before they
    // deliver more, and for the programme and preview channel indices.
    ZVPlayerFilter* m_pPlayerFilter = nullptr;
    // The channel's input filter: sources call its InputData with every frame.
    ZVInputFilter* m_pInputFilter = nullptr;
    int32_t m_iSourceType = ZV_SOURCE_NONE;
    int64_t m_uiIndex = 0;          // owning channel index; every creator sets it
    QString m_strPath;              // file (0, 2), URL (3, 6) or video device name (1)
    QString m_strVideoFormat;       // capture pixel-format text
    QString m_strAudioDevice;       // audio capture device name
    QString m_strCaptureOption;     // audio sample-rate text ("自动" = device's own rate)
    QString m_strDeckLinkDevice;
    QString m_strDeckLinkMode;      // display-mode name, e.g. "HD 1080i 50"
    QString m_strRecordPath;        // folder for recording a guest-link stream
    int32_t m_iWidth = 0;           // requested capture width; 0 = device's current
    int32_t m_iHeight = 0;          // requested capture height; 0 = device's current
    int32_t m_iFrameRate = 0;       // requested capture frame rate
    bool m_bDeinterlace = false;    // capture sources mark their pictures for deinterlacing
    bool m_bRecord = false;         // guest-link stream input records into m_strRecordPath
    bool m_bRemoteGuest = false;    // the URL is a remote guest's stream
    int64_t m_llGuestId = 0;
    int32_t m_iBufferMs = 1500;     // network buffer time (700 when m_iBufferMode is 0)
    int32_t m_iBufferMode = 1;
    double m_dPlayRate = 1.0;       // media-file playback speed; 1.0 = real time

    // Back to the record of a channel without a source. The play rate, the channel index and
    // the two filter pointers stay as they are.
    void Reset()
    {
        m_iSourceType = ZV_SOURCE_NONE;
        m_strPath.clear();
        m_strVideoFormat.clear();
        m_strAudioDevice.clear();
        m_strCaptureOption.clear();
        m_strDeckLinkDevice.clear();
        m_strDeckLinkMode.clear();
        m_strRecordPath.clear();
        m_iWidth = m_iHeight = m_iFrameRate = 0;
        m_bDeinterlace = m_bRecord = m_bRemoteGuest = false;
        m_llGuestId = 0;
        m_iBufferMs = 1500;
        m_iBufferMode = 1;
    }
};
