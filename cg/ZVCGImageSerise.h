#pragma once
// ZVCGImageSerise: the picture (kind 1), image-sequence (3) and GIF (7) layer.
// It decodes every frame of every image file once, when the files or the JSON
// are loaded, keeps the encoded files themselves (so a page carries them inside
// its JSON) and, while playing, steps through the frames with a timer of its
// own; stopped, it shows the first frame.
//
// AdvancedSet: { framerate, ImageArray: [ { imageindex, imagepath, imageformat,
// imagedata } ] } in ascending imageindex; imagedata holds the file's bytes one
// character per byte (Latin-1).
//
// An animated file sets the frame rate from its own frame delays (frames per
// second = 1000 / sum of delays x frame count); a file whose delays sum to 0
// keeps the rate it had. A frame rate of 0 stops the frame timer.
//
// Threads: the frame timer runs on the thread that owns the layer; frames,
// sources, rate, index, shown frame and playing flag change under the item's
// write lock. GetImage runs on the rendering thread and copies the shown frame
// under the read lock. SetFrameRate may be called from any thread: the timer is
// re-armed on its own thread.
#include "cg/ZVCGSubItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

class QIODevice;
class QTimer;

class ZVCGImageSerise : public ZVCGSubItem {
    Q_OBJECT
public:
    struct Source {
        QString path;
        QByteArray data;   // the whole encoded file
        QString format;    // upper-case suffix: PNG, JPG, GIF ...
    };

    explicit ZVCGImageSerise(int layerIndex, QObject* parent = nullptr);
    ~ZVCGImageSerise() override;

    QJsonObject ToAdvancedJson() override;
    void FromAdvancedJson(const QJsonObject& json) override;
    void SetPlaying(bool playing) override;
    // A deep copy of the frame now shown.
    QImage GetImage() override;

    // Loads the image files (nothing when the list equals the last one).
    void SetImageFiles(const QStringList& paths);
    QStringList GetImageFiles() const { return m_files; }
    void SetFrameRate(double framesPerSecond);
    double GetFrameRate();
    int GetInterval();
    int GetCurrentIndex();
    int GetFrameCount();
    QDateTime GetLoadTime() const { return m_loadTime; }
    int GetTotalBytes() const { return m_totalBytes; }
    QMap<int, Source> GetSources();

signals:
    void signalOnTimer();

public slots:
    void UpdateImage() override;
    // One frame step.
    void onTimer();

private:
    // Appends every frame the device decodes with `format`; false when the
    // data cannot be decoded at all. Caller holds the write lock.
    bool LoadFramesLocked(QIODevice* device, const QByteArray& format);
    // Stores a different rate and re-arms the timer; caller holds the write lock.
    void ApplyFrameRateLocked(double framesPerSecond);
    void ArmTimer(int interval);

    QList<QImage> m_frames;
    QMap<int, Source> m_sources;
    double m_frameRate = 0.0;
    int m_frameIndex = -1;
    // The shown frame is the base's picture (m_image).
    QTimer* m_timer = nullptr; // owned; released with deleteLater
    int m_interval = -1;
    bool m_playing = false;
    int m_totalBytes = 0;
    QDateTime m_loadTime;
    QStringList m_files;
};
