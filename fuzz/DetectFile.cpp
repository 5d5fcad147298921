// Fuzz target: random bytes as the push-line speed test's stream file, which the console reads
// from its folder at start-up. Every frame read must lie inside the file and be copied whole.
#include "core/ZvLogging.h"
#include "dialog/cdn/DetectFileFrames.h"

#include <QFile>
#include <QTemporaryDir>

#include <glog/logging.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    FLAGS_minloglevel = ZV_LOG_ERROR;
    const QString path = folder.filePath(QStringLiteral("detectfile.h264"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    DetectFileFrames stream;
    const size_t frames = stream.Load(path);
    size_t used = frames ? size_t(DetectFileFrames::kFileHeaderSize) : 0;
    for (const CdnTestPacket* packet : stream.Packets()) {
        used += DetectFileFrames::kFrameHeaderSize + size_t(packet->size);
        if (packet->size < 0 || used > size)
            std::abort();
    }
    stream.Release();
    return 0;
}
