#pragma once
// A guest's app on the network, as the guest-link tests meet it: a private nginx, and ffmpeg
// publishing to it as "live/guest7" a looped four-second picture with a 1 kHz tone (a key picture
// a second). The test lists the guest at Url() with the stand-in's interactive server.
//
//   guesttest::PublishingGuest guest;
//   ASSERT_TRUE(guest.WaitForPublishing()) << guest.Log().toStdString();
//   interact.GuestOnline({7, QStringLiteral("甲"), guest.Url(), true});
//
// The stream and the server end with the object. Main thread only.
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"

#include <QString>

namespace guesttest {

class PublishingGuest {
public:
    // Starts nginx, then the guest's stream; throws when either cannot start.
    PublishingGuest();
    PublishingGuest(const PublishingGuest&) = delete;
    PublishingGuest& operator=(const PublishingGuest&) = delete;

    // True once nginx has the guest's stream.
    bool WaitForPublishing(int timeoutMs = 15000) const;
    // Where the guest publishes (and the console plays the guest from).
    QString Url() const;
    // What ffmpeg said so far.
    QString Log() const { return m_app.Log(); }

private:
    zvtest::NginxRtmpServer m_nginx;
    zvtest::MediaFixtures m_media;
    zvtest::FfmpegStreamer m_app;
};

} // namespace guesttest
