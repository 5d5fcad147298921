// Stored secrets: what a protected value looks like and reads back as, the
// values that must read as nothing, legacy clear text, and the user's key file
// (made once, private, shared by racing first users).
#include "platform/ZvDataProtection.h"

#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

using platform::ZvDataProtection;

TEST(DataProtection, ProtectedValuesReadBackAndHideTheirText)
{
    zvtest::TempFolder dir;
    const ZvDataProtection box(dir.FilePath("keys/credential.key").toStdString());
    for (const std::string& plain : {std::string(), std::string("pw"), std::string("密码 with \"quotes\" \\ and =+/"),
                                    std::string(3000, 'x'), std::string("nul\0inside", 10)}) {
        std::string stored;
        ASSERT_TRUE(box.Protect(plain, stored));
        EXPECT_TRUE(ZvDataProtection::IsProtected(stored));
        EXPECT_EQ(stored.find('\n'), std::string::npos);
        if (plain.size() > 3) {
            EXPECT_EQ(stored.find(plain), std::string::npos);
        }
        std::string again;
        ASSERT_TRUE(box.Protect(plain, again));
        EXPECT_NE(again, stored);   // a fresh nonce each time
        std::string back = "stale";
        ASSERT_TRUE(box.Unprotect(stored, back));
        EXPECT_EQ(back, plain);
    }
}

TEST(DataProtection, WhatDoesNotDecryptReadsAsNothing)
{
    zvtest::TempFolder dir;
    const ZvDataProtection box(dir.FilePath("a/credential.key").toStdString());
    const ZvDataProtection other(dir.FilePath("b/credential.key").toStdString());
    std::string stored;
    ASSERT_TRUE(box.Protect("secret-42", stored));
    std::string otherStored;
    ASSERT_TRUE(other.Protect("x", otherStored));   // makes the other key

    std::string flipped = stored;
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        flipped,                                       // edited
        stored.substr(0, stored.size() - 4),           // cut short
        std::string(ZvDataProtection::kPrefix),        // nothing after the prefix
        std::string(ZvDataProtection::kPrefix) + "***not base64***",
        std::string(ZvDataProtection::kPrefix) + "QUJD",   // too short for nonce and tag
    };
    for (const std::string& bad : cases) {
        std::string plain = "stale";
        EXPECT_FALSE(box.Unprotect(bad, plain)) << bad;
        EXPECT_TRUE(plain.empty());
    }
    std::string plain = "stale";
    EXPECT_FALSE(other.Unprotect(stored, plain));      // another user's key
    EXPECT_TRUE(plain.empty());
    const ZvDataProtection noKey(dir.FilePath("none/credential.key").toStdString());
    EXPECT_FALSE(noKey.Unprotect(stored, plain));      // reading never makes a key
    EXPECT_FALSE(QFile::exists(dir.FilePath("none/credential.key")));

    // A value without the prefix is a password stored in clear by an older version.
    EXPECT_TRUE(noKey.Unprotect("legacy-clear", plain));
    EXPECT_EQ(plain, "legacy-clear");
}

TEST(DataProtection, TheKeyFileIsPrivateAndMadeOnce)
{
    zvtest::TempFolder dir;
    const std::string keyFile = dir.FilePath("cfg/app/credential.key").toStdString();
    std::vector<std::string> stored(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < stored.size(); ++i)
        threads.emplace_back([&, i] { ZvDataProtection(keyFile).Protect("value-" + std::to_string(i), stored[i]); });
    for (std::thread& t : threads)
        t.join();
    // Every racing first user ended up with the one key.
    for (size_t i = 0; i < stored.size(); ++i) {
        std::string plain;
        ASSERT_TRUE(ZvDataProtection(keyFile).Unprotect(stored[i], plain)) << i;
        EXPECT_EQ(plain, "value-" + std::to_string(i));
    }
    struct stat st;
    ASSERT_EQ(stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat(dir.FilePath("cfg/app").toStdString().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(QDir(dir.FilePath("cfg/app")).entryList(QDir::Files), QStringList("credential.key"));   // no leftovers

    // A damaged key file is not replaced: nothing can be protected or read with it.
    QFile damaged(QString::fromStdString(keyFile));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("short");
    damaged.close();
    std::string out;
    EXPECT_FALSE(ZvDataProtection(keyFile).Protect("x", out));
    EXPECT_FALSE(ZvDataProtection(keyFile).Unprotect(stored[0], out));
}
