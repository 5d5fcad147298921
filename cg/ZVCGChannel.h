#pragma once
// ZVCGChannel: the live-channel layer (kind 4): the current picture of one input
// channel inside a page, optionally cropped. On air the overlay filter attaches
// its latest picture of the channel (AttachChannelPicture, which counts the
// layer as one of the channel's users so the filter converts its frames); in the
// editor, and until then, the layer shows a placeholder picture
// ("<program folder>/images/channel.png") scaled to the assumed resolution.
//
// The crop rectangle is applied in the channel picture's own pixels; a crop of
// the whole assumed resolution returns the whole picture whatever its real size.
//
// AdvancedSet: channel, channelx, channely, channelw, channelh,
// channelresolutionw, channelresolutionh (JSON numbers; missing keys read 0).
//
// Threads: crop, resolution and the scaled placeholder are guarded by the item
// lock. GetImage runs on the frame thread and takes the channel picture under
// its own mutex (after the overlay's page-list mutex), copying it before the
// mutex is released.
#include "cg/ZVCGSubItem.h"

#include <QRect>
#include <QSize>

struct ZvCGChannelPicture;

class ZVCGChannel : public ZVCGSubItem {
    Q_OBJECT
public:
    explicit ZVCGChannel(int layerIndex, QObject* parent = nullptr);
    ~ZVCGChannel() override;

    int GetChannel() const { return m_channel; }
    void SetChannel(int channel) { m_channel = channel; }
    QSize GetResolution();
    // Stores the resolution and rescales the placeholder to it; the crop stays.
    void SetResolution(const QSize& resolution);
    QRect GetClipRect();
    void SetClipRect(const QRect& crop);
    // Counts the layer as a user of the channel picture (null: nothing).
    void AttachChannelPicture(ZvCGChannelPicture* channel);
    ZvCGChannelPicture* GetChannelPicture() const { return m_channelPicture; }
    // The crop dialog the layer's window made for it (not owned; the window deletes it). GUI
    // thread only.
    void SetCropDialog(QObject* dialog) { m_cropDialog = dialog; }
    QObject* GetCropDialog() const { return m_cropDialog; }

    QJsonObject ToAdvancedJson() override;
    void FromAdvancedJson(const QJsonObject& json) override;
    void SetPlaying(bool playing) override;
    // The live picture, or the placeholder, cropped.
    QImage GetImage() override;

    // Where the placeholder is loaded from.
    static QString PlaceholderPath();

public slots:
    void UpdateImage() override;

private:
    int m_channel = -1;
    QRect m_crop;
    QSize m_resolution;
    ZvCGChannelPicture* m_channelPicture = nullptr;
    QImage m_scaledPlaceholder;
    QObject* m_cropDialog = nullptr;
};
