// Arbitrary bytes as they could come from a private-stream server: split into messages the
// way the receiver does (length check, header check), and each body parsed as the command
// says. Nothing may read outside the bytes given, and a frame never claims more bytes than
// its body holds.
#include "protocol/pb/JW_NetCmdOps.h"
#include "protocol/pb/ZvPrivateRecv.h"
#include "protocol/pb/zelvo_screenshot.pb.h"

#include <ace/Message_Block.h>

#include <glog/logging.h>
#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The checks log every refusal: quiet, so the fuzzer spends its time on the checks.
const bool kQuiet = [] {
    FLAGS_minloglevel = google::GLOG_FATAL;
    google::protobuf::SetLogHandler(nullptr);
    return true;
}();

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)kQuiet;
    size_t at = 0;
    while (at + JW_NetCmd_Header::kHeaderSize <= size) {
        // Only the bytes received so far, as the receiver holds them.
        ACE_Message_Block received(size - at);
        received.copy(reinterpret_cast<const char*>(data + at), size - at);
        uint32_t length = 0;
        if (JW_NetCmd_Header::peekPakcetLen(&received, length) != 0)
            break;
        Check(length >= JW_NetCmd_Header::kMinPacketLen && length <= JW_NetCmd_Header::kMaxPacketLen);
        const size_t total = static_cast<size_t>(length) + 4;
        if (total > size - at)
            break; // incomplete: the rest would come later
        ACE_Message_Block message(total);
        message.copy(reinterpret_cast<const char*>(data + at), total);
        JW_NetCmd_Header header;
        if (header.Decode(&message) != 0)
            break;
        Check(message.length() == total - JW_NetCmd_Header::kHeaderSize);
        const char* body = message.rd_ptr();
        const int bodySize = static_cast<int>(message.length());
        if (header.getCmdId() == zelvo::screenshot::PACKET_CODEINFO) {
            zelvo::screenshot::packet_codeinfo info;
            (void)info.ParseFromArray(body, bodySize);
        } else if (header.getCmdId() == zelvo::screenshot::PACKET_RESPONSE) {
            ZvPrivateRecv::FrameStatus status;
            const ZvFrameHolder frame = ZvPrivateRecv::FrameFromResponse(body, bodySize, status);
            Check((status == ZvPrivateRecv::FrameStatus::Ok) == static_cast<bool>(frame));
            if (frame) {
                Check(frame->m_iLength >= 0 && frame->m_iLength <= bodySize);
                // Every byte of the frame is there to be read.
                volatile uint8_t sum = 0;
                for (int i = 0; i < frame->m_iLength; ++i)
                    sum = static_cast<uint8_t>(sum + frame->m_pData[i]);
                (void)sum;
            }
        }
        at += total;
    }
    return 0;
}
