/*
 * Paces test packets onto one connection and turns the times they took into a penalty. start
 * connects, sends and stamps the packets; GetSendRate then has CalcSpeed turn those stamps into
 * slot percentages and adds up their squared shortfalls. iRet links the two halves: a negative
 * code skips the scoring, while a run cut short by the time limit keeps 0 and is scored on what it
 * sent.
 */
#include "output/RtmpPubDetect.h"

#include "config/ZvMainConfiguration.h"
#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "output/RtmpFilePusher.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

#include <memory>
#include <new>

RtmpPubDetect::RtmpPubDetect(const std::string& url, int seconds) : m_strUrl(url)
{
    m_iSeconds = (seconds < 1 || seconds > 30) ? 10 : seconds;
    m_rateSlots.assign(size_t(m_iSeconds / 2), 0.0);
}

// Without a configuration object there is no flag to read, and the run goes on.
bool RtmpPubDetect::StopRequested()
{
    ZvMainConfiguration* config = main_configuration();
    return config && config->m_cdnTestStop.load();
}

int RtmpPubDetect::start(const std::string& url, const std::deque<const CdnTestPacket*>& packets)
{
    if (StopRequested()) {
        iRet = -100;
        return iRet;
    }
    // Without a first packet there is no time origin and nothing to measure: not a success.
    if (packets.empty() || !packets.front() || !packets.front()->data) {
        ZVLOG_WARNING("no test packet, %s", MaskUrl(url).c_str());
        iRet = -3;
        return iRet;
    }
    std::unique_ptr<RtmpFilePusher> pusher(new (std::nothrow) RtmpFilePusher);
    if (!pusher) {
        iRet = -4;
        return iRet;
    }
    const std::string maskedUrl = MaskUrl(url);
    if (pusher->connect(url) != 0) {
        ZVLOG_WARNING("connect failed, %s", maskedUrl.c_str());
        pusher.reset();
        iRet = -5;
        return iRet;
    }
    ZVLOG_WARNING("connect succ, %s", maskedUrl.c_str());

    m_iSendCount = 0;
    const size_t count = packets.size();
    m_ullStartTick = platform::GetTickCount64();
    const int64_t base = count > 0 && packets.front() ? packets.front()->timestamp : 0;
    // The extra second lets the last slot close: at exact pace a 10-second test closes its fifth
    // slot at 10040 ms, past the 10 seconds.
    const uint64_t limitMs = uint64_t(m_iSeconds + 1) * 1000;

    while (size_t(m_iSendCount) < count) {
        if (platform::GetTickCount64() - m_ullStartTick >= limitMs)
            break;
        const uint64_t t0 = platform::GetTickCount64();
        if (StopRequested()) {
            iRet = -100;
            break;
        }
        const CdnTestPacket* packet = packets[size_t(m_iSendCount)];
        if (!packet || !packet->data)
            break;
        const int length = int(uint32_t(packet->size));
        const uint32_t timeStamp = uint32_t(packet->timestamp - base);
        const char* data = reinterpret_cast<const char*>(packet->data);
        if (packet->kind == 2) {
            if (pusher->sendAacFrame(data, length, timeStamp) != 0) {
                iRet = -1;
                break;
            }
        } else if (pusher->sendH264Frame(data, length, packet->frameFlag == 0, timeStamp) != 0) {
            iRet = -2;
            break;
        }
        m_llTotalBytes += packet->size;
        ++m_iSendCount;
        const uint64_t spent = platform::GetTickCount64() - t0;
        // A send slower than the period gets no pause and the lost time is not made up, so delays
        // show in the send times.
        if (spent < uint64_t(kPacketPeriodMs)) {
            const unsigned pause = unsigned(uint64_t(kPacketPeriodMs) - spent);
            if (m_pause)
                m_pause(pause);
            else
                platform::Sleep(pause);
        }
        m_sendTimes.push_back(int32_t(platform::GetTickCount64() - m_ullStartTick));
    }

    m_ullEndTick = platform::GetTickCount64();
    ZVLOG_WARNING("send time is:%d, and send frame is:%d, and send data len is:%lld",
                  int((m_ullEndTick - m_ullStartTick) / 1000), m_iSendCount,
                  static_cast<long long>(m_llTotalBytes));
    ZVLOG_WARNING("RtmpPusher release");
    pusher.reset();
    return iRet;
}

// A slot closes at the first packet at least 2000 ms after the previous mark (packet 0 at first),
// and its rate is the average since the start, not of that slot alone. On pace, packet index 50
// ends at 2040 ms: 50 * 40 * 100 / 2040 is about 98.
void RtmpPubDetect::CalcSpeed()
{
    size_t prev = 0;
    size_t j = 0;
    for (size_t i = 0; i < m_sendTimes.size(); ++i) {
        if (m_sendTimes[i] - m_sendTimes[prev] < 2000)
            continue;
        prev = i;
        if (j < m_rateSlots.size() && m_sendTimes[i] > 0) {
            m_rateSlots[j] = double(i) * kPacketPeriodMs * 100.0 / m_sendTimes[i];
            ZVLOG_WARNING("the index  is:%d, and the rate is:%f", int(j), m_rateSlots[j]);
            ++j;
        }
    }
}

double RtmpPubDetect::GetSendRate()
{
    if (iRet < 0) {
        ZVLOG_WARNING("RtmpPubDetect Error, and the iRet is:%d", iRet);
        return kFailedScore;
    }
    if (m_ullEndTick <= m_ullStartTick)
        return kFailedScore;
    CalcSpeed();
    int32_t score = 0;
    for (size_t j = 0; j < m_rateSlots.size(); ++j) {
        const double x = m_rateSlots[j];
        ZVLOG_WARNING("the index is:%d and the value is:%f", int(j), x);
        // The cast drops the fraction at each addition, so 98.04 in the first slot adds 3. A slot
        // never filled adds 10000: five of them give 50000 * 2 / 10, the same as kFailedScore.
        score = int32_t(score + (100.0 - x) * (100.0 - x));
    }
    return double((score * 2) / m_iSeconds);
}
