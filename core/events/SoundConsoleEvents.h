#pragma once
// Event-bus payloads of the audio console: volumes, balances and which channels
// an audio mixer mixes.
//
// Plain value records (see InputEvents.h for the conventions). SetAudioBalance is
// not registered for queued delivery.
#include <QLinkedList>
#include <QtGlobal>

namespace SoundConsoleEvents {

// Volume and balance of one channel of an audio mixer, or of the mixer's master
// when nChannel is the mixer's own index. A volume change comes with
// bVolumeValid set; a balance change with nBalanceType 2 (the left percentage is
// meant) or 1 (the right percentage is meant); other kinds change no balance.
struct ChangeVolume {
    qint64 nMixIndex = 0;   // which mixer (0: the programme mix)
    qint64 nChannel = 0;    // which channel of that mixer
    float fVolume = 1.0f;   // linear gain
    bool bVolumeValid = false;
    int nLeftPercent = 100;
    int nRightPercent = 100;
    int nBalanceType = 0;
};

// The channel lists are QLinkedList because peers build and walk them as linked
// lists; the deprecation of the container in this Qt release is silenced here only.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
using ChannelIndexList = QLinkedList<qint64>;

// Adds and removes channels of the mixer whose index is nMixIndex; the receiver
// removes first, then adds.
struct SetMixAudio {
    int nMixIndex = 0;
    ChannelIndexList listAdd;
    ChannelIndexList listRemove;
};
QT_WARNING_POP

struct SetLeftAudioVolume {
    qint64 nMixIndex = 0;
    qint64 nChannel = 0;
    double dVolume = 0.0;
};

struct SetRightAudioVolume {
    qint64 nChannel = 0;
    double dVolume = 0.0;
};

struct GetAudioVolume {
    int nChannel = 0;
};

struct SetAudioCopy {
    qint64 nChannel = 0;
    qint64 nMode = 0;
};

// Volume, balance and mute of one channel's player. The volume applies only when
// bVolumeValid is set; nBalanceType 2 makes nBalance the left balance, 1 the right
// balance, other values change no balance.
struct ChannelVolume {
    qint64 nChannel = 0;
    float fVolume = 1.0f;
    int nBalance = 100;
    bool bVolumeValid = false;
    int nBalanceType = 0;
};

// Not registered for queued delivery; nothing emits or receives it.
struct SetAudioBalance {};

}  // namespace SoundConsoleEvents
