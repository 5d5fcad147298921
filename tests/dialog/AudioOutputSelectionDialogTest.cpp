// The sound output chooser against a private PulseAudio server: its null sink is listed by the
// name the sound-card output opens; the preset, accept and cancel rules; the embedded page's
// poller that rebuilds the list (dropping the selection) and ends at once when the page goes; the
// frameless drag of the modal window that a page does not have.
#include "dialog/audio_dialog/AudioOutputSelectionDialog.h"

#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

int SelectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void Mouse(QWidget* w, QEvent::Type type, QPoint global)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, w->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The ids of this process's threads.
QSet<QString> Threads()
{
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// A thread's scheduler state ('R' running, 'S' asleep in a wait, ...), '?' once it is gone.
char ThreadState(const QString& id)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    // "tid (name) state ...": the name may hold spaces and brackets, the state follows the last ')'.
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
}

class AudioOutputSelectionDialogTest : public ::testing::Test {
protected:
    void SetUp() override { zvtest::PulseAudioServer::Shared(); }
    void TearDown() override { AudioOutputSelectionDialog::SetPollIntervalForTesting(0); }
};

TEST_F(AudioOutputSelectionDialogTest, ListsTheSystemSinkAndAcceptsThePresetChoice)
{
    const QString sink = zvtest::PulseAudioServer::Shared().SinkName();
    AudioOutputSelectionDialog dialog(nullptr, nullptr, false);
    EXPECT_TRUE(Rows(dialog.listWidget).contains(sink)) << Rows(dialog.listWidget).join('|').toStdString();
    EXPECT_EQ(dialog.m_pstBufferCounterLineEdit->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.audioOutputSelectionDialogChildWidget->isHidden());
    EXPECT_TRUE(dialog.GetDeviceName().isEmpty());

    dialog.SetCurrent(sink, 25);
    ASSERT_GE(SelectedRow(dialog.listWidget), 0);
    EXPECT_EQ(dialog.listWidget->selectedItems().first()->text(), sink);
    dialog.m_pstAcceptButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDeviceName(), sink);
    EXPECT_EQ(dialog.GetBufferFrames(), 25);

    // Cancel keeps what the last accept stored.
    dialog.listWidget->clearSelection();
    dialog.m_pstBufferCounterLineEdit->setText(QStringLiteral("9"));
    dialog.m_pstRejectButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetDeviceName(), sink);
    EXPECT_EQ(dialog.GetBufferFrames(), 25);
}

TEST_F(AudioOutputSelectionDialogTest, PresetSelectsTheUpperOfSameNamesAndOnlyAListedName)
{
    AudioOutputSelectionDialog dialog(nullptr, nullptr, false);
    dialog.listWidget->clear();
    dialog.listWidget->addItems({"Studio", "Desk", "Studio"});
    dialog.listWidget->setCurrentRow(2);
    struct Case {
        const char* name;
        int frames;
        int selectedRow;
    };
    const Case cases[] = {
        {"", 3, 2},          // an empty name leaves the selection alone
        {"Missing", 5, 2},   // so does a name that is not listed
        {"Desk", 7, 1},
        {"Studio", 0, 0},    // the upper of two rows of one name
    };
    for (const Case& c : cases) {
        dialog.SetCurrent(QString::fromUtf8(c.name), c.frames);
        EXPECT_EQ(dialog.m_pstBufferCounterLineEdit->text(), QString::number(c.frames)) << c.name;
        EXPECT_EQ(SelectedRow(dialog.listWidget), c.selectedRow) << c.name;
    }
}

TEST_F(AudioOutputSelectionDialogTest, AcceptNeedsASelectionAndReadsTheBufferAsANumber)
{
    AudioOutputSelectionDialog dialog(nullptr, nullptr, false);
    dialog.listWidget->clear();
    dialog.listWidget->addItems({"Studio", "Desk"});
    {
        zvtest::MessageBoxAnswerer boxes;
        dialog.m_pstAcceptButton->click();
        EXPECT_EQ(boxes.Texts(), QStringList{"请先选择一个音频设备！"});
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.GetDeviceName().isEmpty());

    // The validator lets no value above 100 in; an empty edit counts as 0 (unlimited).
    dialog.m_pstBufferCounterLineEdit->clear();
    QTest::keyClicks(dialog.m_pstBufferCounterLineEdit, QStringLiteral("101"));
    EXPECT_EQ(dialog.m_pstBufferCounterLineEdit->text(), QStringLiteral("10"));
    dialog.m_pstBufferCounterLineEdit->clear();
    dialog.listWidget->setCurrentRow(1);
    dialog.m_pstAcceptButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDeviceName(), QStringLiteral("Desk"));
    EXPECT_EQ(dialog.GetBufferFrames(), 0);
}

TEST_F(AudioOutputSelectionDialogTest, EmbeddedPageIsRefreshedByItsPollerAndHidesItsOwner)
{
    const QString sink = zvtest::PulseAudioServer::Shared().SinkName();
    AudioOutputSelectionDialog::SetPollIntervalForTesting(100);
    QWidget owner;
    owner.show();
    AudioOutputSelectionDialog page(&owner, nullptr, true);
    page.EmbedAsPage();
    EXPECT_TRUE(page.audioOutputSelectionDialogChildWidget->isHidden());
    QSignalSpy polls(&page, &AudioOutputSelectionDialog::signalUpdateList);

    // A refresh rebuilds the list from the poll and drops the selection made before it.
    page.SetCurrent(sink, 4);
    ASSERT_GE(SelectedRow(page.listWidget), 0);
    const int before = polls.count();
    ASSERT_TRUE(zvtest::WaitFor([&] { return polls.count() > before && SelectedRow(page.listWidget) < 0; }, 10000));
    EXPECT_TRUE(Rows(page.listWidget).contains(sink));
    {
        zvtest::MessageBoxAnswerer boxes;
        page.m_pstAcceptButton->click();
        EXPECT_EQ(boxes.Texts(), QStringList{"请先选择一个音频设备！"});
    }
    EXPECT_TRUE(owner.isVisible());

    // Chosen and applied right after a refresh: the owner hides, the page keeps the choice.
    ASSERT_TRUE(zvtest::WaitFor([&] { return polls.count() > before + 1; }, 10000));
    page.SetCurrent(sink, 4);
    page.m_pstAcceptButton->click();
    EXPECT_FALSE(owner.isVisible());
    EXPECT_EQ(page.GetDeviceName(), sink);
    EXPECT_EQ(page.GetBufferFrames(), 4);
    owner.show();
    page.m_pstRejectButton->click();
    EXPECT_FALSE(owner.isVisible());
    EXPECT_EQ(page.GetDeviceName(), sink);
}

TEST_F(AudioOutputSelectionDialogTest, DestroyingTheEmbeddedPageEndsItsPollerInTheMiddleOfItsWait)
{
    // A minute between polls: a destructor that waited for the poller to finish its wait would
    // take that minute, where a stop request ends it at once.
    constexpr int kPollMs = 60000;
    AudioOutputSelectionDialog::SetPollIntervalForTesting(kPollMs);
    QWidget owner;
    const QSet<QString> before = Threads();
    // From before the poller starts its wait: a destructor that waited it out ends past kPollMs.
    QElapsedTimer clock;
    clock.start();
    auto page = std::make_unique<AudioOutputSelectionDialog>(&owner, nullptr, true);
    const QSet<QString> started = Threads() - before;
    ASSERT_FALSE(started.isEmpty()) << "no poller thread";
    // The poller is asleep in its wait (every thread the page started sleeps).
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            for (const QString& id : started)
                if (ThreadState(id) != 'S')
                    return false;
            return true;
        },
        10000));
    page.reset();
    EXPECT_LT(clock.elapsed(), kPollMs) << "the destructor waited out the poller's wait";
}

TEST_F(AudioOutputSelectionDialogTest, OnlyTheModalWindowIsDraggedByItsSurface)
{
    for (bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "embedded" : "modal");
        QWidget owner;
        AudioOutputSelectionDialog dialog(&owner, nullptr, embedded);
        dialog.setGeometry(100, 100, 578, 575);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QPoint from(400, 300);
        Mouse(&dialog, QEvent::MouseMove, from);
        Mouse(&dialog, QEvent::MouseButtonPress, from);
        Mouse(&dialog, QEvent::MouseMove, from + QPoint(40, 25));
        Mouse(&dialog, QEvent::MouseButtonRelease, from + QPoint(40, 25));
        EXPECT_EQ(dialog.pos(), embedded ? QPoint(100, 100) : QPoint(140, 125));
    }
}

} // namespace
