// Fuzz target: random bytes as a CG page file and as a page object, the two
// forms in which pages reach the console from outside (files from the title
// editor, pages from the remote title client). Each readable page is built with
// its layers and animations and written back.
#include "cg/CGBinaryJson.h"
#include "cg/CGPageObject.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGPageFile.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "platform/ZvFontSubstitutions.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <glog/logging.h>

#include <cstdint>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_FUZZ_LEAK_CHECKS 1
#endif
#endif
#ifdef ZV_FUZZ_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The platform plugin and the font libraries keep what they load for the
    // whole process and never free it: set them up here, outside the leak
    // checks, so only what one input leaves behind counts.
#ifdef ZV_FUZZ_LEAK_CHECKS
    __lsan_disable();
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz_CGPageReader";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
    // Page fonts are Windows names, mapped as the program maps them.
    ZvFontSubstitutions::Install();
    // Refused inputs are the common case here; their log lines would only slow
    // the run down.
    FLAGS_minloglevel = ZV_LOG_ERROR;
    // The CG store lives beside the program: keep it in a folder of its own.
    static QTemporaryDir folder;
    SetExeDirectoryForTesting(folder.path().toStdString());
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    store->SetWidth(64);
    store->SetHeight(36);
    store->SetFrameRate(25);

    delete CGPageFromBytes(QByteArray(), 0);
    ZVCG warmUp(0, QString());
    warmUp.AddLayer(2, ZVCGLayerParam());
    warmUp.ToJson(true);
#ifdef ZV_FUZZ_LEAK_CHECKS
    __lsan_enable();
#endif
}

void BuildAndWrite(const QByteArray& pageBytes)
{
    const std::unique_ptr<ZVCG> page(CGPageFromBytes(pageBytes, 1));
    CGBinaryJsonFromObject(page->ToJson(false));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    ZVCGPageFile file;
    if (file.ReadBytes(bytes) == ZVCGPageFile::kRead) {
        for (const QByteArray& page : file.Pages())
            BuildAndWrite(page);
        file.ToBytes();
    }
    BuildAndWrite(bytes);
    return 0;
}
