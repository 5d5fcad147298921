#pragma once
// The set-up the on-air tests share: channel files of one colour each, made at test time in the
// programme's size and frame rate, and a production graph that plays them (channel 1 on
// programme, channel 2 on preview) with a count of the programme mixer's pictures to wait on.
// The test adds the outputs it checks to the graph (a recording, a live push), then starts it:
//
//   zvtest::TempFolder work(...);                 // what the graph writes into comes first
//   zve2e::OnAirProgramme onAir(640, 360);
//   const QString blue = onAir.SolidFile("blue.mp4", QColor(30, 30, 220), 12);
//   onAir.Build({blue}).StartRecording(work.SubFolder("rec"));
//   onAir.Start();
//   ASSERT_TRUE(onAir.WaitForPictures(50));
//   ...
//   const QStringList files = onAir.EndRecording();
//
// Declared after the folders and servers the graph writes or pushes to, so that the graph ends
// before them. Owner's thread (the Qt main thread); the graph's own threads count the pictures.
#include "tests/e2e/ProductionGraph.h"

#include "tests/support/MediaFixtures.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace zve2e {

class OnAirProgramme {
public:
    OnAirProgramme(int width, int height, int fps = 25);
    ~OnAirProgramme();
    OnAirProgramme(const OnAirProgramme&) = delete;
    OnAirProgramme& operator=(const OnAirProgramme&) = delete;

    // A file of `seconds` in one colour with a tone of `toneHz`, a key picture every second.
    QString SolidFile(const QString& name, const QColor& colour, double seconds, int toneHz = 1000);

    // The graph, with channel i playing channelFiles[i - 1] (channel 1 on programme, channel 2 on
    // preview); the programme mixer's pictures are counted from here on. Once only.
    ProductionGraph& Build(const QStringList& channelFiles);
    ProductionGraph& Graph();
    // Links the encoder after the outputs the test added and starts playing the channels.
    void Start();
    // Ends the outputs (the recording finishes its file) and then the graph; the files recorded.
    QStringList EndRecording();

    // Programme pictures made since Build().
    int Pictures() const { return m_pictures.load(); }
    // Waits (a minute at most) until the programme mixer has made `count` pictures since Build().
    bool WaitForPictures(int count) const;

private:
    const int m_width;
    const int m_height;
    const int m_fps;
    zvtest::MediaFixtures m_media;
    std::atomic<int> m_pictures{0};
    FrameTap m_tap;
    std::unique_ptr<ProductionGraph> m_graph;
};

} // namespace zve2e
