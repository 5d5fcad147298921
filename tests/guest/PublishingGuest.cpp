/*
 * Keeps one nginx and one streamer in step: the clip is made once in the constructor, and Publish
 * sends that same file again to a URL asked of nginx each time.
 */
#include "PublishingGuest.h"

namespace guesttest {

PublishingGuest::PublishingGuest()
{
    m_nginx.Start();
    zvtest::MediaFixtures::VideoParams params;
    params.seconds = 4;
    params.toneHz = 1000;
    params.gop = 25;
    m_clip = m_media.Video("guest.mp4", params);
    m_app.Start(m_clip, Url());
}

bool PublishingGuest::StopPublishing(int timeoutMs)
{
    m_app.Stop();
    return m_nginx.WaitForIdle("live", "guest7", timeoutMs);
}

void PublishingGuest::StopServer()
{
    // The streamer stops first, so it does not lose its server in mid-push.
    m_app.Stop();
    m_nginx.Stop();
}

bool PublishingGuest::Publish(int timeoutMs)
{
    if (!m_nginx.IsRunning())
        m_nginx.Start();
    m_app.Start(m_clip, Url());
    return WaitForPublishing(timeoutMs);
}

bool PublishingGuest::WaitForPublishing(int timeoutMs) const
{
    return m_nginx.WaitForPublishing("live", "guest7", timeoutMs);
}

QString PublishingGuest::Url() const
{
    return m_nginx.RtmpUrl("live", "guest7");
}

} // namespace guesttest
