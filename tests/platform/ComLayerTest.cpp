// The COM-like layer's own rules: identifiers as text, the registration store's file, apartments
// and module loading by absolute path only.
#include "platform/com/ZvCom.h"
#include "platform/com/ZvComModule.h"
#include "platform/com/ZvComRegistry.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

TEST(ComLayer, GuidTextRoundTripsAndBadTextIsRefused)
{
    const GUID g{0xDCCF88EC, 0x5A9B, 0x444A, {0x82, 0xD0, 0xAE, 0x8D, 0x79, 0x4B, 0x54, 0x38}};
    EXPECT_EQ(ZvGuidToString(g), "{DCCF88EC-5A9B-444A-82D0-AE8D794B5438}");
    GUID back{};
    // Lower-case digits are accepted on reading, while writing gives upper case, so texts should
    // be compared as GUIDs and not as strings.
    ASSERT_TRUE(ZvGuidFromString("{dccf88ec-5a9b-444a-82d0-ae8d794b5438}", &back));
    EXPECT_TRUE(back == g);
    // In order: empty, no braces, one digit short, a digit that is not hexadecimal, and an
    // underscore in place of a hyphen.
    for (const char* bad : {"", "DCCF88EC-5A9B-444A-82D0-AE8D794B5438", "{DCCF88EC-5A9B-444A-82D0-AE8D794B543}",
                            "{DCCF88EC-5A9B-444A-82D0-AE8D794B543G}", "{DCCF88EC_5A9B-444A-82D0-AE8D794B5438}"}) {
        GUID untouched = g;
        EXPECT_FALSE(ZvGuidFromString(bad, &untouched)) << bad;
        EXPECT_TRUE(untouched == g);
    }
}

TEST(ComLayer, StoreKeepsKeysAndValuesWithAnyCharacters)
{
    zvtest::TempFolder folder;
    const std::string path = folder.FilePath(QStringLiteral("sub/registry")).toStdString();
    ::setenv("ZV_COM_REGISTRY", path.c_str(), 1);

    // The key holds '=' and brackets, the value a line break, a backslash and '='. These are
    // characters a line-based text file could take for its own syntax, so both must come back
    // unchanged.
    const std::string key = "CLSID\\{X}\\Instance\\name with = and [brackets]";
    const std::string value = "line one\nline two \\ back = equals";
    ASSERT_EQ(ZvComRegistry::SetValue(key, "", value), S_OK);
    ASSERT_EQ(ZvComRegistry::SetValue(key, "Friendly=Name", "中文名"), S_OK);
    ASSERT_EQ(ZvComRegistry::SetValue("CLSID\\{X}\\Other", "a", "b"), S_OK);
    std::string read;
    ASSERT_EQ(ZvComRegistry::GetValue(key, "", &read), S_OK);
    EXPECT_EQ(read, value);
    ASSERT_EQ(ZvComRegistry::GetValue(key, "Friendly=Name", &read), S_OK);
    EXPECT_EQ(read, "中文名");
    // The key exists and only the value is missing; that is an error and not an empty text.
    EXPECT_EQ(ZvComRegistry::GetValue(key, "missing", &read), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // Only direct children are listed, by their last part. "Instance" appears although no value
    // was ever set on it, because a deeper key runs through it.
    EXPECT_EQ(ZvComRegistry::SubKeys("CLSID\\{X}"), (std::vector<std::string>{"Instance", "Other"}));

    // Removes the key with all below it and leaves its sibling "Other". A second removal finds
    // nothing and says so.
    EXPECT_EQ(ZvComRegistry::DeleteKeyTree("CLSID\\{X}\\Instance"), S_OK);
    EXPECT_FALSE(ZvComRegistry::KeyExists(key));
    EXPECT_TRUE(ZvComRegistry::KeyExists("CLSID\\{X}\\Other"));
    EXPECT_EQ(ZvComRegistry::DeleteKeyTree("CLSID\\{X}\\Instance"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

    // A damaged file is reported, not taken for an empty store.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("value before any key\n");
    file.close();
    // Even a write fails here, for the existing contents are read before anything is changed.
    EXPECT_EQ(ZvComRegistry::SetValue("k", "n", "v"), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    ::unsetenv("ZV_COM_REGISTRY");
}

TEST(ComLayer, ApartmentModelIsFixedPerThreadUntilUninitialised)
{
    // The apartment belongs to the thread, so a thread of its own starts with none and leaves the
    // test runner's thread untouched.
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        // Two calls are needed: S_OK and S_FALSE both count as initialisations, the refused
        // RPC_E_CHANGED_MODE does not. Only after the second may the thread choose the other
        // model.
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }).join();
}

TEST(ComLayer, ModulesLoadByAbsolutePathOnly)
{
    DWORD error = 0;
    // A bare name would let the dynamic loader search its library directories. It is refused with
    // the same error as a relative path and as an absolute path to no file.
    EXPECT_EQ(ZvComModule::Load("zelvo_pcm_source.ax", &error), nullptr);
    EXPECT_EQ(error, ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(ZvComModule::Load("./zelvo_pcm_source.ax", &error), nullptr);
    EXPECT_EQ(error, ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(ZvComModule::Load("/nonexistent/zelvo_pcm_source.ax", &error), nullptr);
    EXPECT_EQ(error, ERROR_MOD_NOT_FOUND);

    zvtest::TempFolder folder;
    const QString notAModule = folder.FilePath(QStringLiteral("zelvo_pcm_source.ax"));
    QFile file(notAModule);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an ELF file");
    file.close();
    std::string message;
    // The file exists and its path is absolute, so the error changes from "not found" to "bad
    // format". The optional third argument receives a readable reason.
    EXPECT_EQ(ZvComModule::Load(notAModule.toStdString(), &error, &message), nullptr);
    EXPECT_EQ(error, ERROR_BAD_EXE_FORMAT);
    EXPECT_FALSE(message.empty());
}

} // namespace
