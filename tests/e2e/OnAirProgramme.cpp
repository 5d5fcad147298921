/*
 * Owns one production graph for a test and counts the programme mixer's pictures. Files come from
 * SolidFile, Build makes the graph and hooks the counting tap to the mixer, Start links the
 * encoder before the sources run, and EndRecording shuts the graph down. Graph throws until Build
 * has run, so Start and EndRecording do too.
 */
#include "tests/e2e/OnAirProgramme.h"

#include "tests/support/WaitFor.h"

#include <stdexcept>

namespace zve2e {

namespace {
constexpr int kWaitMs = 60000;
} // namespace

OnAirProgramme::OnAirProgramme(int width, int height, int fps)
    : m_width(width), m_height(height), m_fps(fps), m_tap([this](const ZvFrameHolder& frame) {
          if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
              ++m_pictures;
      })
{
}

// m_graph is the last member, so it is destroyed first, while the tap and the counter it feeds
// still exist.
OnAirProgramme::~OnAirProgramme() = default;

QString OnAirProgramme::SolidFile(const QString& name, const QColor& colour, double seconds, int toneHz)
{
    zvtest::MediaFixtures::VideoParams params;
    params.width = m_width;
    params.height = m_height;
    params.fps = m_fps;
    params.seconds = seconds;
    params.gop = m_fps;
    params.toneHz = toneHz;
    return m_media.Video(name, params.Solid(colour));
}

ProductionGraph& OnAirProgramme::Build(const QStringList& channelFiles)
{
    if (m_graph)
        throw std::logic_error("the on-air graph is built already");
    GraphSettings settings;
    settings.width = m_width;
    settings.height = m_height;
    settings.fps = m_fps;
    m_graph = std::make_unique<ProductionGraph>(settings);
    for (int i = 0; i < channelFiles.size(); ++i)
        m_graph->AddFileChannel(i + 1, channelFiles[i]);
    m_graph->SetRoles(1, 2);
    m_graph->ProgrammeMixer()->AddNext(&m_tap);
    return *m_graph;
}

ProductionGraph& OnAirProgramme::Graph()
{
    if (!m_graph)
        throw std::logic_error("the on-air graph is not built yet");
    return *m_graph;
}

void OnAirProgramme::Start()
{
    Graph().ConnectEncoder();
    Graph().StartSources();
}

QStringList OnAirProgramme::EndRecording()
{
    ProductionGraph& graph = Graph();
    graph.StopOutputs();
    // Read between StopOutputs and Shutdown: the outputs have ended, but the graph still holds the
    // recording. Without one the list is empty.
    const QStringList files = graph.Recording() ? graph.Recording()->RecordedFiles() : QStringList();
    graph.Shutdown();
    return files;
}

bool OnAirProgramme::WaitForPictures(int count) const
{
    return zvtest::WaitFor([&] { return m_pictures.load() >= count; }, kWaitMs);
}

} // namespace zve2e
