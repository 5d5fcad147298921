#pragma once
// ZvMainConfiguration: the process-wide switcher state and encoder registry.
//
// One instance exists per process. The main window creates it (after the project model, before
// the filter registry and any filter); the constructor publishes it, and `main_configuration()`
// returns it from then on (null before). It is never saved: settings live in the project file and
// in "config.ini".
//
// The class has two halves, kept in separate sections below:
//  - Switcher state: which channels are on the programme and preview buses, audio follows video,
//    the chosen transition and picture-in-picture geometry, the picture-in-picture layouts, the
//    keying channels and a few device names and flags.
//  - Encoder registry: the shared encoders by setting name with their reference counts and the
//    hardware availability found at start-up.
//
// Thread safety (switcher state):
//  - Every scalar field is written on the GUI thread (the programme mixer also swaps the two bus
//    indices at the end of a transition, on its send thread) and read by media threads without a
//    lock, so each is a std::atomic. Assign and read them as plain values; a read-modify-write
//    pair (swap of the bus indices) is not atomic as a whole and has one writer at a time.
//  - The layout list and the published pictures are QLists: writers (the layout editors on the
//    GUI thread, ZvPIPModelRules) hold m_pipLock while they change them; media threads copy what they need under
//    the same lock (PIPModelAt, PublishedPictures). The copy is a deep one (QList::detach under
//    the lock): a shared QList copy would detach later, reading the pictures outside the lock
//    while an editor writes them in place. m_pipLock is a std::mutex rather than a QMutex so that
//    ThreadSanitizer sees the ordering it gives. Nothing else is taken while m_pipLock is held.
//  - The strings are GUI-thread only.
// The encoder registry is touched only from the GUI thread. It builds, names and stops its encoders
// and probes the hardware through the registered ZvEncoderBuilder; without one it stays empty and
// reports no hardware.
#include "config/ZvEncoderEntry.h"
#include "core/ZvEncoderSetting.h"

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One picture of a picture-in-picture or multi-picture layout. Plain value record.
struct ZvPIPPicture {
    int32_t style = 0;     // the layout template (1..8) every picture of a model carries; 0 in the published copy
    int32_t channel = -1;  // input channel shown (1..4); -1 = none
    float x = 0.0f;        // left edge, fraction of the programme width (1.0 = flush right)
    float y = 0.0f;        // top edge, fraction of the programme height (1.0 = flush bottom)
    float xsize = 0.0f;    // width, fraction of the programme width
    float ysize = 0.0f;    // height, fraction of the programme height
    float x1 = 0.0f;       // crop: left edge of the source, fraction of its width
    float x2 = 1.0f;       // crop: right edge
    float y1 = 0.0f;       // crop: top edge
    float y2 = 1.0f;       // crop: bottom edge
    int32_t role = 1;      // which picture of the template: 1 = A ... 5 = E
};

// A layout: its pictures in template order. Editors find a picture by role, not by position.
using ZvPIPModel = QList<ZvPIPPicture>;

class ZvMainConfiguration {
public:
    // Builds the state with its defaults, runs the encoder registry's start-up and publishes this
    // instance as the process-wide one (when none is published yet).
    ZvMainConfiguration();
    virtual ~ZvMainConfiguration();

    ZvMainConfiguration(const ZvMainConfiguration&) = delete;
    ZvMainConfiguration& operator=(const ZvMainConfiguration&) = delete;

    // ---------------------------------------------------------------------------------------
    // Switcher state
    // ---------------------------------------------------------------------------------------

    // Programme and preview channels back to none, no transition chosen, no remembered folder
    // (used before a project is rebuilt). GUI thread.
    void ResetSwitching();

    bool IsShortcutEnabled() const { return m_shortcutEnabled.load(); }
    void SetShortcutEnabled(bool on) { m_shortcutEnabled.store(on); }

    // Copy of layout `index` of m_pipModels taken under m_pipLock; false (and `out` emptied) when
    // the index is outside the list. Any thread.
    bool PIPModelAt(int index, ZvPIPModel& out) const;
    // Copy of the published pictures under m_pipLock. Any thread.
    QList<ZvPIPPicture> PublishedPictures() const;

    // Folder last chosen in the source file dialogs. GUI thread.
    QString m_strLastFolder;

    // Channel on the programme bus: 1..4 an input channel, 0 or -1 none.
    std::atomic<int32_t> m_iPGMIndex{0};
    // Channel on the preview bus, same range.
    std::atomic<int32_t> m_iPVMIndex{0};
    // Keying workspace: the keyed (foreground) channel and the background channel; -1 = none.
    std::atomic<int32_t> m_iKeyingIndex{-1};
    std::atomic<int32_t> m_iBackgroundIndex{-1};

    // One channel's audio is heard alone; setting it clears audio follows video.
    std::atomic<bool> m_exclusiveAudio{false};
    // The programme audio follows the programme picture at every cut and transition end.
    std::atomic<bool> m_audioFollowVideo{true};
    // The programme mix runs its noise suppression and gain control ("启用AGC算法" of the sound
    // console page): off at each start, as the page shows it, and kept when the buses are rebuilt.
    std::atomic<bool> m_programmeAgc{false};

    // Chosen transition: 0 picture-in-picture, 1 stretch, 2 slide, 3 wipe, 4 dissolve, 7 none.
    std::atomic<int32_t> m_effectType{7};
    // Variant of the transition; for picture-in-picture the corner 0..3, or -1 for a free position.
    std::atomic<int32_t> m_effectIndex{0};
    // A picture-in-picture transition is showing on the programme (set by the programme mixer's
    // cut-start handling).
    std::atomic<bool> m_pipTransitionOnAir{false};
    // Free picture-in-picture position and size, fractions of the programme picture.
    std::atomic<float> m_pipX{0.0f};
    std::atomic<float> m_pipY{0.0f};
    std::atomic<float> m_pipSize{0.0f};

    // Stop request of the push-line speed test.
    std::atomic<bool> m_cdnTestStop{false};
    // DeckLink output device chosen in its dialog. GUI thread.
    QString m_strDeckLinkOutputDevice;
    // Sound device the programme sound-card output plays to (empty while it is stopped), and the
    // device of the monitored guest-link audio; one device serves one consumer. GUI thread.
    QString programSoundCardName;
    QString guestSoundCardName;

    // Picture-in-picture layouts. Guarded by m_pipLock.
    mutable std::mutex m_pipLock;
    QList<ZvPIPModel> m_pipModels;
    // Copy of the published layout's pictures with style 0.
    QList<ZvPIPPicture> m_publishedPictures;
    // Layout shown by compositor bus 10 (the published one) and bus 11 (the set-up preview);
    // indices into m_pipModels, -1 = none.
    std::atomic<int32_t> m_publishedModelIndex{-1};
    std::atomic<int32_t> m_setupModelIndex{-1};
    // The programme shows the picture of compositor bus 10.
    std::atomic<bool> m_pipOnProgramme{false};

private:
    std::atomic<bool> m_shortcutEnabled{false};

    // ---------------------------------------------------------------------------------------
    // Encoder registry (GUI thread only)
    // ---------------------------------------------------------------------------------------
    // One shared encoder per encoder setting of the project, keyed by the setting's codername,
    // with the number of outputs holding it. Its filter is named "encode-" + codername, index 1.
    // An encoder is created stopped; the caller of AcquireEncoder starts it when it is not
    // running, and stops it when ReleaseEncoder has brought the count to 0. The entry then keeps
    // its stopped encoder until the next AcquireEncoder of the name rebuilds it from the
    // project's current setting. Entries go only all together, in the destructor.
    // An Intel Quick Sync setting is built as the software encoder whenever the machine has no
    // Quick Sync (at start-up, when a setting is added, at every rebuild); the stored setting keeps
    // its type. A type whose encoder cannot be built is built as the software type instead.
public:
    // Builds and registers an encoder for every encoder setting of the project (a setting that
    // cannot be built is skipped). Does not empty the registry or skip known names.
    void LoadEncoders();
    // A new encoder of `type` (falling back once to the software type), or null.
    ZvEncoderHandle CreateEncoder(const ZvVideoEncoderParam& video,
                                                       const ZvAudioEncoderParam& audio, int32_t type);
    // Registers an encoder for a new setting: false when the name is registered already or
    // nothing could be built.
    bool AddEncoder(const ZvEncoderSetting& setting);
    // Takes a share of the encoder named `codername` (loading the registry when it is empty).
    // When nobody held it, it is first rebuilt from the project's current setting of that name,
    // so edited parameters apply. Null for an unknown name or a failed rebuild.
    CZvEncoderInterface* AcquireEncoder(const QString& codername);
    // Gives a share back: 0, or -1 when the encoder is not registered.
    int32_t ReleaseEncoder(CZvEncoderInterface* encoder);
    // The share count, or -1 when not registered.
    int32_t GetRefCount(CZvEncoderInterface* encoder) const;
    int32_t GetRefCountByName(const QString& codername) const;
    // With an encoder: its count (-1 when not registered), stopping it when the count is 0.
    // With null: stops and destroys every encoder and empties the registry; the count of the last
    // entry, or -1 when it was empty.
    int32_t RemoveEncoder(CZvEncoderInterface* encoder);

    // The setting type an encoder is built with on this machine.
    int32_t EffectiveEncoderType(int32_t type) const;

    // Hardware found at start-up. The encoder settings page offers the types by these flags.
    bool m_bHasIntelQsv = false;
    bool m_bHasCuda = false;  // never set: the CUDA type stays hidden
    bool m_bHasAmdVce = false;
    bool m_bHasNvenc = false;
    // Row of the encoder-type combo box -> ZvEncoderType, filled by the encoder settings page.
    QMap<int, int> m_encoderTypeByChoice;

private:
    void InitEncoderRegistry();
    ZvEncoderEntry* FindEntry(const QString& codername) const;
    ZvEncoderEntry* FindEntry(const CZvEncoderInterface* encoder) const;
    static QList<ZvEncoderSetting> CopyProjectEncoderSettings();
    void NameEncoder(CZvEncoderInterface& encoder, const QString& codername);
    void StopEncoder(CZvEncoderInterface& encoder);

    ZvEncoderBuilder* m_builder = nullptr;

    std::vector<std::unique_ptr<ZvEncoderEntry>> m_encoders;
};

// The process-wide instance; null before the main window has created it and after it is gone.
ZvMainConfiguration* main_configuration();
