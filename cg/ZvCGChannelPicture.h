#pragma once
// ZvCGChannelPicture: the latest picture of one input channel, kept by a CG
// overlay filter for the live-channel layers on air that show the channel.
//
// Threads: m_mutex guards users and picture. The channel's player stores
// pictures (InputData), the frame thread reads them while drawing pages; the
// lock order is the filter's page-list mutex first, then this one.
#include <QImage>
#include <QMutex>

struct ZvCGChannelPicture {
    int users = 0;   // live-channel layers on air that show this channel
    QImage picture;  // 32-bit, opaque, at the channel's own size; null until the first frame
    QMutex mutex;
};
