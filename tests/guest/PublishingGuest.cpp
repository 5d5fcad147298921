#include "PublishingGuest.h"

namespace guesttest {

PublishingGuest::PublishingGuest()
{
    m_nginx.Start();
    zvtest::MediaFixtures::VideoParams params;
    params.seconds = 4;
    params.toneHz = 1000;
    params.gop = 25;
    m_app.Start(m_media.Video("guest.mp4", params), Url());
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
