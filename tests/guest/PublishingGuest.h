#pragma once
// A guest's app on the network, as the guest-link tests meet it: a private nginx, and ffmpeg
// publishing to it as "live/guest7" a looped four-second picture with a 1 kHz tone (a key picture
// a second). The test lists the guest at Url() with the stand-in's interactive server.
//
//   guesttest::PublishingGuest guest;
//   ASSERT_TRUE(guest.WaitForPublishing()) << guest.Log().toStdString();
//   interact.GuestOnline({7, QStringLiteral("甲"), guest.Url(), true});
//
// The guest can go away and come back: its app stops publishing while nginx stays (nginx keeps
// the readers of the stream waiting), or nginx goes too; Publish starts both again as needed.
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
    // The guest's app stops; true once nginx no longer has the stream (nginx stays).
    bool StopPublishing(int timeoutMs = 10000);
    // The app stops and nginx with it.
    void StopServer();
    // The guest publishes again (nginx started first when it was stopped); true once nginx has
    // the stream.
    bool Publish(int timeoutMs = 15000);
    // Where the guest publishes (and the console plays the guest from).
    QString Url() const;
    // What ffmpeg said so far.
    QString Log() const { return m_app.Log(); }

private:
    zvtest::NginxRtmpServer m_nginx;
    zvtest::MediaFixtures m_media;
    zvtest::FfmpegStreamer m_app;
    QString m_clip;
};

} // namespace guesttest
