/*
 * Turns guest events from the bus into audio links and fetches the addresses the return feeds are
 * pushed to. A guest has to be announced before it can be linked: slotAppOn stores it, and
 * slotAppAccpetConnection looks it up and opens a link from its watch address. Closing moves the
 * link from m_links to m_retire, which RetireLoop empties on its own thread, so the slots do not
 * wait for a link to be destroyed. GetLiveStream leaves the feed addresses in the shared session,
 * where ZvDBLXFilter picks them up, so it has to run before StartLinkAudio.
 */
#include "guest/ZVDBLXChannel.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "guest/ZvDBLXFilter.h"
#include "guest/ZvGuestAudioLink.h"
#include "mixing/ZvAudioMixFilter.h"
#include "service/JW_HttpClient.h"
#include "service/ZvJavaGlobal.h"

#include <rapidjson/document.h>

#include <chrono>

namespace {

// The token goes into a JSON string: quotes and backslashes escaped, control characters dropped.
QByteArray JsonEscaped(const QByteArray& text)
{
    QByteArray out;
    for (char c : text) {
        // For example, a"b\c becomes a\"b\\c. The uchar cast below keeps bytes from 0x80 up, which
        // would be negative, and so dropped, where char is signed.
        if (c == '"' || c == '\\')
            out.append('\\').append(c);
        else if (uchar(c) >= 0x20)
            out.append(c);
    }
    return out;
}

QString StringMember(const rapidjson::Value& object, const char* name, bool& found)
{
    auto it = object.FindMember(name);
    // An empty string still counts as found; only a missing key or another JSON type does not.
    found = it != object.MemberEnd() && it->value.IsString();
    return found ? QString::fromUtf8(it->value.GetString(), int(it->value.GetStringLength())) : QString();
}

const rapidjson::Value* ObjectMember(const rapidjson::Value& object, const char* name)
{
    // The caller must pass an object, as FindMember requires one; GetLiveStream checks the
    // document before its first call.
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

// Stores a feed's push address and then, only when there was one, its watch address.
template <typename SetPush, typename SetWatch>
void StoreFeed(const rapidjson::Value& feed, SetPush setPush, SetWatch setWatch)
{
    // The setters let both feeds share these rules. When "pushUrl" is there but "watchUrl" is not,
    // the session keeps the watch address it had.
    bool found = false;
    const QString push = StringMember(feed, "pushUrl", found);
    if (!found)
        return;
    setPush(push);
    const QString watch = StringMember(feed, "watchUrl", found);
    if (found)
        setWatch(watch);
}

} // namespace

ZVDBLXChannel::ZVDBLXChannel(const InteractHDFilter::Timing& timing)
{
    m_interact = std::make_unique<InteractHDFilter>(timing);
    m_guestMix = std::make_unique<ZvAudioMixFilter>(48000, 2, 16, 1024);
    m_guestMix->SetName(QStringLiteral("mixapp"), kGuestMixIndex);
    m_guestMix->Start();
    // The signals are connected only now, when the mix and the signalling client exist. The
    // connections are kept so that the destructor can cut them first.
    EventManager* bus = EventManager::instance();
    m_connections = {
        connect(bus, &EventManager::signalAppOn, this, &ZVDBLXChannel::slotAppOn),
        connect(bus, &EventManager::signalAppAccpetConnection, this, &ZVDBLXChannel::slotAppAccpetConnection),
        connect(bus, &EventManager::signalUpdateGuestAudio, this, &ZVDBLXChannel::slotssignalUpdateChannelAudio),
        connect(bus, &EventManager::InputGuestVolume, this, &ZVDBLXChannel::slotInputChannelVolume),
        connect(bus, &EventManager::UrlCloseAll, this, &ZVDBLXChannel::slotsUrlCloseAll),
        connect(bus, &EventManager::NotifyCloseAppConnect, this, &ZVDBLXChannel::slotsNotifyCloseAppConnect),
        connect(bus, &EventManager::signalAppExit, this, &ZVDBLXChannel::slotAppExit),
    };
    m_retireThread = std::thread(&ZVDBLXChannel::RetireLoop, this);
}

ZVDBLXChannel::~ZVDBLXChannel()
{
    // QObject would drop these connections by itself only after the members are gone, so they are
    // cut by hand before anything the slots use is torn down.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    // The thread sees the flag after its current sleep, so the join takes about one cycle plus the
    // destruction of a link it may be holding.
    m_stop = true;
    m_retireThread.join();
    {
        // Destroys the links the thread had not reached before it stopped.
        std::lock_guard<std::mutex> lock(m_retireMutex);
        m_retire.clear();
    }
    {
        // Live links go before the mix is stopped below, because they feed it.
        std::lock_guard<std::mutex> guests(m_guestMutex);
        std::lock_guard<std::mutex> links(m_linksMutex);
        m_guests.clear();
        m_links.clear();
    }
    m_guestMix->Stop();
    m_guestMix.reset();
    m_interact.reset();
}

void ZVDBLXChannel::GetLiveStream(uint64_t activityId)
{
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    // The JSON is put together by hand, so the token must be escaped or a quote in it would end
    // the string early. The id is sent as decimal text.
    const QByteArray body = "{\n\n\"activityId\" :\"" + QByteArray::number(qulonglong(activityId)) +
                            "\",\n\"token\" : \"" + JsonEscaped(session->GetToken().toLocal8Bit()) + "\"\n}";
    const std::string url = "http://" + session->GetServerHost().toStdString() +
                            "/cloud/services/client/activity/interact/lives";
    // The call blocks until the reply or the time-out, and 0 means success. Until the director
    // feed is stored further down, each early return leaves the session's addresses as they were.
    std::string reply;
    if (JW_HttpPost(url, body.toStdString(), kLiveStreamTimeoutMs, reply) != 0) {
        ZVLOG_WARNING("JW_HttpPost failed!");
        return;
    }
    rapidjson::Document doc;
    doc.Parse(reply.data(), reply.size());
    if (doc.HasParseError()) {
        ZVLOG_WARNING("json_error.error");
        return;
    }
    if (!doc.IsObject()) {
        ZVLOG_WARNING("parse_doucment.isObject()");
        return;
    }
    auto code = doc.FindMember("code");
    // A missing or non-integer "code" is logged as -1, while a code the service did send is logged
    // with its own value below.
    if (code == doc.MemberEnd() || !code->value.IsInt()) {
        ZVLOG_WARNING("Json Parse iCode error : %d", -1);
        return;
    }
    if (code->value.GetInt() != 0) {
        ZVLOG_WARNING("Json Parse iCode error : %d", code->value.GetInt());
        return;
    }
    const rapidjson::Value* value = ObjectMember(doc, "value");
    if (!value) {
        ZVLOG_WARNING("GetLiveStream  PUSH URL IS NULL and the id is:%lld", static_cast<long long>(activityId));
        return;
    }
    const rapidjson::Value* director = ObjectMember(*value, "live1");
    if (!director) {
        ZVLOG_WARNING("GetLiveStream  live1 IS NULL ");
        return;
    }
    // The director's push address is a gate for the whole reply: without it the function ends
    // before "live2" is looked at, and neither feed is stored.
    bool found = false;
    StringMember(*director, "pushUrl", found);
    if (!found)
        return;
    StoreFeed(*director, [&](const QString& v) { session->SetDirectorPushUrl(v); },
              [&](const QString& v) { session->SetDirectorWatchUrl(v); });
    // The director's addresses are already in the session here, so a reply without "live2" updates
    // that feed alone.
    const rapidjson::Value* studio = ObjectMember(*value, "live2");
    if (!studio) {
        ZVLOG_WARNING("GetLiveStream  live2 IS NULL ");
        return;
    }
    StoreFeed(*studio, [&](const QString& v) { session->SetStudioPushUrl(v); },
              [&](const QString& v) { session->SetStudioWatchUrl(v); });
}

void ZVDBLXChannel::StartLinkAudio()
{
    if (m_interact)
        m_interact->StartLinkAudio();
}

void ZVDBLXChannel::StopLinkAudio()
{
    // LinkAudio() can be null, so it is checked before the pushes are stopped.
    if (m_interact && m_interact->LinkAudio())
        m_interact->LinkAudio()->StopLinkAudioPush();
}

bool ZVDBLXChannel::UpdateActivityID(uint64_t activityId, const QString& liveName)
{
    if (m_interact)
        m_interact->UpdateActivityID(activityId, liveName);
    return true;
}

QList<InputEvents::ZvRmoteInfo> ZVDBLXChannel::KnownGuests() const
{
    // The entries are copied under the lock, so the caller can walk the list while slots change
    // the map.
    std::lock_guard<std::mutex> lock(m_guestMutex);
    QList<InputEvents::ZvRmoteInfo> out;
    for (const auto& entry : m_guests)
        out << entry.second;
    return out;
}

QList<uint64_t> ZVDBLXChannel::LinkedGuests() const
{
    std::lock_guard<std::mutex> lock(m_linksMutex);
    QList<uint64_t> out;
    for (const auto& link : m_links)
        out << link->GuestId();
    return out;
}

bool ZVDBLXChannel::HasLink(uint64_t guestId) const
{
    std::lock_guard<std::mutex> lock(m_linksMutex);
    return FindLocked(guestId) != nullptr;
}

int64_t ZVDBLXChannel::DeliveredFrames(uint64_t guestId) const
{
    std::lock_guard<std::mutex> lock(m_linksMutex);
    const ZvGuestAudioLink* link = FindLocked(guestId);
    return link ? link->DeliveredFrames() : -1;
}

int ZVDBLXChannel::RetiringLinks() const
{
    // A link leaves this count when RetireLoop takes it off the queue, just before it is
    // destroyed.
    std::lock_guard<std::mutex> lock(m_retireMutex);
    return int(m_retire.size());
}

void ZVDBLXChannel::slotAppOn(const InputEvents::ZvRmoteInfo& info)
{
    std::lock_guard<std::mutex> lock(m_guestMutex);
    // emplace does nothing when the id is already there, so a repeated announcement with a new
    // name or address is ignored.
    m_guests.emplace(info.nId, info);   // the first announcement stays
}

void ZVDBLXChannel::slotAppAccpetConnection(const InputEvents::ZvAPPConnectInfo& info)
{
    // Held to the end because the guest's entry is read when the link is made. It is taken before
    // m_linksMutex, as the lock order demands.
    std::lock_guard<std::mutex> guests(m_guestMutex);
    auto guest = m_guests.find(info.nId);
    // An acceptance from a guest that was never announced is dropped, since there is no watch
    // address to open.
    if (guest == m_guests.end() || !info.bAccepted)
        return;
    std::lock_guard<std::mutex> links(m_linksMutex);
    if (FindLocked(info.nId)) {
        ZVLOG_WARNING("guest %llu accepted again while linked: the link stays",
                      static_cast<unsigned long long>(info.nId));
        return;
    }
    ZvInputSourceInfo descriptor;
    descriptor.m_strPath = guest->second.strWatchUrl;
    descriptor.m_iSourceType = ZV_SOURCE_GUEST;
    m_links.push_back(std::make_unique<ZvGuestAudioLink>(info.nId, guest->second.strName, descriptor));
}

void ZVDBLXChannel::slotssignalUpdateChannelAudio(qlonglong guestId, bool on)
{
    std::lock_guard<std::mutex> lock(m_linksMutex);
    // The flag is inverted: on = true becomes SetLocalPlaybackOff(false). The signal carries the
    // id signed, and the cast gives back the same 64 bits.
    if (ZvGuestAudioLink* link = FindLocked(uint64_t(guestId)))
        link->SetLocalPlaybackOff(!on);
}

void ZVDBLXChannel::slotInputChannelVolume(const SoundConsoleEvents::ChannelVolume& volume)
{
    std::lock_guard<std::mutex> lock(m_linksMutex);
    // The channel number is taken as a guest id, so a volume change for a channel without a live
    // link has no effect.
    ZvGuestAudioLink* link = FindLocked(uint64_t(volume.nChannel));
    if (link && volume.bVolumeValid)
        link->SetVolume(double(volume.fVolume));
}

void ZVDBLXChannel::slotsUrlCloseAll()
{
    std::lock_guard<std::mutex> links(m_linksMutex);
    std::lock_guard<std::mutex> retire(m_retireMutex);
    for (auto& link : m_links) {
        // Local playback is switched off at once because destruction comes later. The thread frees
        // one link per cycle of at least 5 ms, so the last of ten links goes at least 45 ms after
        // the first.
        link->SetLocalPlaybackOff(true);
        m_retire.push_back(std::move(link));
    }
    // The moved-from entries are now null. They must go before m_linksMutex is released, because
    // FindLocked dereferences every entry.
    m_links.clear();
}

void ZVDBLXChannel::slotsNotifyCloseAppConnect(qlonglong guestId)
{
    std::lock_guard<std::mutex> links(m_linksMutex);
    RetireLocked(uint64_t(guestId));
}

void ZVDBLXChannel::slotAppExit(uint64_t guestId)
{
    // Only the link is retired. The guest stays in m_guests, so it can be linked again later
    // without a new announcement.
    std::lock_guard<std::mutex> guests(m_guestMutex);
    std::lock_guard<std::mutex> links(m_linksMutex);
    RetireLocked(guestId);
}

void ZVDBLXChannel::RetireLocked(uint64_t guestId)
{
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        if ((*it)->GuestId() != guestId)
            continue;
        (*it)->SetLocalPlaybackOff(true);
        // Taken last, as the lock order demands. The link is moved out before the erase, so the
        // erase destroys only an empty pointer. It also invalidates the iterator, hence the return
        // straight after. An id without a link changes nothing.
        std::lock_guard<std::mutex> retire(m_retireMutex);
        m_retire.push_back(std::move(*it));
        m_links.erase(it);
        return;
    }
}

// The caller holds m_linksMutex and must keep it while using the pointer, since another thread
// could otherwise retire the link and have it destroyed.
ZvGuestAudioLink* ZVDBLXChannel::FindLocked(uint64_t guestId) const
{
    for (const auto& link : m_links)
        if (link->GuestId() == guestId)
            return link.get();
    return nullptr;
}

void ZVDBLXChannel::RetireLoop()
{
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetireCycleMs));
        // Declared outside the locked block so that the link outlives the lock.
        std::unique_ptr<ZvGuestAudioLink> link;
        {
            std::lock_guard<std::mutex> lock(m_retireMutex);
            // Goes back to the loop condition, so a stop request is noticed even when nothing is
            // queued.
            if (m_retire.empty())
                continue;
            link = std::move(m_retire.front());
            m_retire.pop_front();
        }
        // Destroyed with m_retireMutex released, so a slot that queues another link does not wait
        // for this one to shut down.
        link.reset();
    }
}
