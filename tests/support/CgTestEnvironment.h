#pragma once
// The setting every CG test program runs in: the program folder (where the CG
// store keeps "zvcg.db" and "config.ini") is a fresh temporary folder, so test
// processes running side by side never share a database. (The Windows font
// names are mapped by the test main, as in the program.) The CG store itself is
// left uncreated:
// tests that need it call ZVCGGlobalSetting::GetInstance (and set the CG size
// and frame rate they rely on).
//
// Register it once per test program, at namespace scope in any test file:
//   static auto* const g_cg = ::testing::AddGlobalTestEnvironment(new zvtest::CgTestEnvironment);
#include <gtest/gtest.h>

#include <memory>

namespace zvtest {

class TempFolder;

class CgTestEnvironment : public ::testing::Environment {
public:
    CgTestEnvironment();
    ~CgTestEnvironment() override;
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<TempFolder> m_folder;
};

// The CG store of the test process with a 1920 x 1080 picture at 25 fps and
// the changed flag cleared.
void ResetCgStore(int width = 1920, int height = 1080, int frameRate = 25);

} // namespace zvtest
