#pragma once
// Codes and results shared by the DeckLink card interfaces of platform/.
//
// A DeckLink card is driven through a small set of abstract classes of our own
// (ZvDeckLinkCard; its capture side ZvDeckLinkInput with its frames and callback;
// its playout side ZvDeckLinkOutput with its frames and their ancillary data),
// found through ZvDeckLinkDiscovery. Display modes and pixel formats are the cards'
// four-character codes, so mode tables read as the card's documentation writes
// them ("Hi50" for 1080i50, "2vuy" for 8-bit 4:2:2 YUV).
//
// Plain constants; any thread.
#include <cstdint>

// Result of a card call: 0 success, anything else a failure code (logged in hexadecimal).
using ZvDeckLinkResult = int32_t;
constexpr ZvDeckLinkResult kZvDeckLinkOk = 0;
constexpr ZvDeckLinkResult kZvDeckLinkFail = static_cast<ZvDeckLinkResult>(0x80004005u);
constexpr ZvDeckLinkResult kZvDeckLinkInvalidArg = static_cast<ZvDeckLinkResult>(0x80070057u);
constexpr ZvDeckLinkResult kZvDeckLinkAccessDenied = static_cast<ZvDeckLinkResult>(0x80070005u);
// The card has no such side (a capture-only card asked for its output).
constexpr ZvDeckLinkResult kZvDeckLinkNoInterface = static_cast<ZvDeckLinkResult>(0x80004002u);

// A four-character code, first character in the high byte.
constexpr uint32_t ZvFourCC(char a, char b, char c, char d)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

using ZvDeckLinkDisplayMode = uint32_t;
using ZvDeckLinkPixelFormat = uint32_t;

// 8-bit 4:2:2 YUV in the byte order U Y V Y (two bytes per pixel).
constexpr ZvDeckLinkPixelFormat kZvDeckLinkFormat8BitYUV = ZvFourCC('2', 'v', 'u', 'y');
// 8-bit BGRA (four bytes per pixel).
constexpr ZvDeckLinkPixelFormat kZvDeckLinkFormat8BitBGRA = ZvFourCC('B', 'G', 'R', 'A');
// 10-bit 4:2:2 YUV packed three samples to a 32-bit little-endian word (bits 0-9,
// 10-19, 20-29), words carrying Cb Y Cr, Y Cb Y, Cr Y Cb, Y Cr Y in turn; a row is
// padded to whole groups of 48 pixels (128 bytes).
constexpr ZvDeckLinkPixelFormat kZvDeckLinkFormat10BitYUV = ZvFourCC('v', '2', '1', '0');

// The playout mode: 1920 x 1080 progressive at 25 frames a second.
constexpr ZvDeckLinkDisplayMode kZvDeckLinkModeHD1080p25 = ZvFourCC('H', 'p', '2', '5');

// Video output flags: the frames may carry ancillary data in the vertical blanking.
constexpr uint32_t kZvDeckLinkVideoOutputFlagDefault = 0;
constexpr uint32_t kZvDeckLinkVideoOutputVANC = 1;
// Flags of a frame made for output.
constexpr uint32_t kZvDeckLinkFrameFlagDefault = 0;
// Audio output stream kinds: one continuous stream written as it comes.
constexpr uint32_t kZvDeckLinkAudioOutputStreamContinuous = 0;

// Audio sample types: bits per integer sample.
constexpr uint32_t kZvDeckLinkAudioSampleType16bit = 16;
constexpr uint32_t kZvDeckLinkAudioSampleType32bit = 32;
constexpr uint32_t kZvDeckLinkAudioSampleRate48kHz = 48000;

// Flags of an arriving picture: the input carries no signal.
constexpr uint32_t kZvDeckLinkFrameHasNoInputSource = 0x80000000u;
