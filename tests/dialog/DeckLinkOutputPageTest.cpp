// The DeckLink output chooser over the fake DeckLink driver: the cards it lists and in what
// order, which card a name chooses, what OK, Apply and Cancel store, and the page without a
// driver.
#include "dialog/blackmagic_config/ZvDelinkConfigDlg.h"

#include "config/ZvMainConfiguration.h"
#include "platform/ZvDeckLinkDiscovery.h"
#include "tests/support/FakeDeckLinkCard.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList Entries(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

std::shared_ptr<zvtest::FakeDeckLinkCard> Card(const char* name)
{
    return std::make_shared<zvtest::FakeDeckLinkCard>(name);
}

class DeckLinkOutputPageTest : public ::testing::Test {
protected:
    void SetUp() override { m_registry.m_strDeckLinkOutputDevice.clear(); }
    void TearDown() override { m_registry.m_strDeckLinkOutputDevice.clear(); }
    ZvMainConfiguration m_registry; // published as main_configuration() while it lives
};

TEST_F(DeckLinkOutputPageTest, StoredCardComesFirstAndIsTheInitialChoice)
{
    struct Case {
        const char* stored;
        QStringList entries;
        const char* chosen;
    };
    const Case cases[] = {
        {"", {"DeckLink Mini Monitor", "DeckLink Duo 2", "UltraStudio 4K"}, "DeckLink Mini Monitor"},
        {"DeckLink Duo 2", {"DeckLink Duo 2", "DeckLink Mini Monitor", "UltraStudio 4K"}, "DeckLink Duo 2"},
        {"a card that is gone", {"DeckLink Mini Monitor", "DeckLink Duo 2", "UltraStudio 4K"},
         "DeckLink Mini Monitor"},
    };
    zvtest::ScopedFakeDeckLinkDriver driver(
        {Card("DeckLink Mini Monitor"), Card("DeckLink Duo 2"), Card("UltraStudio 4K")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        m_registry.m_strDeckLinkOutputDevice = QString::fromUtf8(c.stored);
        ZvDelinkConfigDlg page(nullptr);
        EXPECT_EQ(Entries(page.m_pOutputDevices), c.entries);
        EXPECT_EQ(page.m_pOutputDevices->currentIndex(), 0);
        EXPECT_EQ(page.GetDeviceName(), QString::fromUtf8(c.chosen));
    }
}

TEST_F(DeckLinkOutputPageTest, ChoiceOkApplyAndCancel)
{
    auto first = Card("DeckLink Duo 2");
    auto unnamed = Card("DeckLink 8K Pro");
    unnamed->FailModelName(kZvDeckLinkFail);
    auto second = Card("DeckLink Duo 2"); // one model twice: its name picks the first card
    auto other = Card("DeckLink Mini Monitor");
    zvtest::ScopedFakeDeckLinkDriver driver({first, unnamed, second, other});
    QWidget owner;
    ZvDelinkConfigDlg page(&owner);
    // A card whose name cannot be read is not offered.
    EXPECT_EQ(Entries(page.m_pOutputDevices),
              (QStringList{"DeckLink Duo 2", "DeckLink Duo 2", "DeckLink Mini Monitor"}));

    // The operator's choice is what the main window reads, even when cancelled; only OK (and
    // Apply) store it for the next list.
    page.m_pOutputDevices->setCurrentIndex(2);
    emit page.m_pOutputDevices->activated(QStringLiteral("DeckLink Mini Monitor"));
    EXPECT_EQ(page.GetDeviceName(), QStringLiteral("DeckLink Mini Monitor"));
    owner.show();
    page.m_pCancel->click();
    EXPECT_FALSE(owner.isVisible());
    EXPECT_TRUE(m_registry.m_strDeckLinkOutputDevice.isEmpty());
    page.slotsApply();
    EXPECT_EQ(m_registry.m_strDeckLinkOutputDevice, QStringLiteral("DeckLink Mini Monitor"));

    emit page.m_pOutputDevices->activated(QStringLiteral("DeckLink Duo 2"));
    emit page.m_pOutputDevices->activated(QStringLiteral("a name no card has")); // keeps the choice
    owner.show();
    page.m_pOK->click();
    EXPECT_FALSE(owner.isVisible());
    EXPECT_EQ(m_registry.m_strDeckLinkOutputDevice, QStringLiteral("DeckLink Duo 2"));
    EXPECT_EQ(page.GetDeviceName(), QStringLiteral("DeckLink Duo 2"));

    // The chosen card is the first of its name: once it stops answering its name, no second
    // card of that name stands in.
    first->FailModelName(kZvDeckLinkFail);
    EXPECT_EQ(page.GetDeviceName(), QStringLiteral("no divice"));
}

TEST_F(DeckLinkOutputPageTest, WithoutADriverNothingIsListedAndOkStoresNoDevice)
{
    ASSERT_EQ(ZvDeckLinkDiscovery::InstallDriverForTesting(nullptr), nullptr);
    ZvDelinkConfigDlg page(nullptr);
    EXPECT_EQ(page.m_pOutputDevices->count(), 0);
    EXPECT_EQ(page.GetDeviceName(), QStringLiteral("no divice"));
    QSignalSpy accepted(&page, &QDialog::accepted);
    page.m_pOK->click();
    EXPECT_EQ(accepted.count(), 1); // without an owner the page is a dialog of its own
    EXPECT_EQ(m_registry.m_strDeckLinkOutputDevice, QStringLiteral("no divice"));
}

} // namespace
