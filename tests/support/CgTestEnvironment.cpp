/*
 * Moves the program folder into a temporary folder for the length of a test run, and sets the CG
 * store's picture size and frame rate on request.
 */
#include "tests/support/CgTestEnvironment.h"

#include "cg/ZVCGGlobalSetting.h"
#include "core/ZvIniConfig.h"
#include "tests/support/TempFolder.h"

namespace zvtest {

CgTestEnvironment::CgTestEnvironment() = default;
CgTestEnvironment::~CgTestEnvironment() = default;

void CgTestEnvironment::SetUp()
{
    m_folder = std::make_unique<TempFolder>(QStringLiteral("zv-cg"));
    SetExeDirectoryForTesting(m_folder->Path().toStdString());
}

void CgTestEnvironment::TearDown()
{
    // The setting moves off the folder before reset() destroys its TempFolder.
    SetExeDirectoryForTesting(std::string());
    m_folder.reset();
}

void ResetCgStore(int width, int height, int frameRate)
{
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    store->SetWidth(width);
    store->SetHeight(height);
    store->SetFrameRate(frameRate);
    store->SetFileChanged(false);
}

} // namespace zvtest
