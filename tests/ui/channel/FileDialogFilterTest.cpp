// The file dialogs that choose media: the strip's file and picture entries, the clip player's
// list and the black-frame page each open Qt's own dialog on a folder holding "a.mp4" and
// "b.png", and the dialog lists exactly the files its filter promises (a filter written with
// semicolons between its patterns listed nothing here).
#include "config/ZvMainConfiguration.h"
#include "SmallProject.h"
#include "shell/ZVBlackFrame.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"
#include "ui/channel/ZVDDR2TabPlayControlWidget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using zvtest::WaitFor;

namespace {

// Reads what the next modal file dialog lists once it shows `folder`, then closes it.
class DialogLister : public QObject
{
public:
    explicit DialogLister(QString folder) : m_folder(std::move(folder))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(20);
    }
    bool Seen() const { return m_seen; }
    QStringList Listed() const { return m_listed; }
    QString Filter() const { return m_filter; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || m_seen)
            return;
        m_seen = true;
        m_timer.stop();
        m_filter = dialog->selectedNameFilter();
        auto* model = dialog->findChild<QFileSystemModel*>();
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!model || !view) {
            dialog->reject();
            return;
        }
        bool loaded = false;
        connect(model, &QFileSystemModel::directoryLoaded, this, [&](const QString& path) {
            loaded = loaded || QDir(path) == QDir(m_folder);
        });
        dialog->setDirectory(m_folder);
        // The folder is read on a thread of the model, which adds the rows of one folder at once:
        // they are there once it reports the folder read, or once any of them shows.
        WaitFor([&] { return loaded || !Listing(view).isEmpty(); }, 10000);
        m_listed = Listing(view);
        dialog->reject();
    }

    static QStringList Listing(QAbstractItemView* view)
    {
        QStringList listed;
        QAbstractItemModel* shown = view->model();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < shown->rowCount(root); ++row) {
            const QModelIndex item = shown->index(row, 0, root);
            // A file the filter does not take is either left out or shown greyed.
            if (shown->flags(item) & Qt::ItemIsEnabled)
                listed << item.data().toString();
        }
        listed.sort();
        return listed;
    }

    QString m_folder;
    QTimer m_timer;
    bool m_seen = false;
    QStringList m_listed;
    QString m_filter;
};

// The clip player's own dialog, without the seam the page tests answer.
class ClipPage : public ZVDDR2TabPlayControlWidget
{
public:
    using ZVDDR2TabPlayControlWidget::ZVDDR2TabPlayControlWidget;
    void Choose() { ZVDDR2TabPlayControlWidget::ChooseFiles(); }
};

void TriggerMenuEntry(ZVChannel& strip, int entry)
{
    QList<QAction*> actions;
    for (QAction* a : strip.SourceMenu()->actions())
        if (!a->isSeparator())
            actions << a;
    actions.at(entry)->trigger();
}

struct Opener {
    const char* name;
    std::function<void()> open;
    QStringList listed;
};

TEST(FileDialogFilter, EachDialogListsTheFilesItsFilterPromises)
{
    channeltest::UseSmallProject();
    if (!main_configuration())
        new ZvMainConfiguration;
    zvtest::TempFolder folder;
    for (const char* name : {"a.mp4", "b.png"}) {
        QFile file(folder.FilePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    ZVChannel strip(1);
    ClipPage clips(1);
    ZVBlackFrame blackFrame;
    const QStringList media{QStringLiteral("a.mp4")};
    const QStringList picture{QStringLiteral("b.png")};
    const Opener openers[] = {
        {"strip media file", [&] { TriggerMenuEntry(strip, 1); }, media},
        {"strip picture", [&] { TriggerMenuEntry(strip, 2); }, picture},
        {"clip player list", [&] { clips.Choose(); }, media},
        {"black-frame picture", [&] { blackFrame.openImageSlot(); }, picture},
    };
    for (const Opener& opener : openers) {
        SCOPED_TRACE(opener.name);
        DialogLister lister(folder.Path());
        opener.open();
        ASSERT_TRUE(lister.Seen()) << "no file dialog";
        EXPECT_EQ(lister.Listed(), opener.listed);
        // The filter reads as the operator knows it.
        EXPECT_TRUE(lister.Filter().startsWith(opener.listed == media ? QStringLiteral("视频文件(*.mp4; ")
                                                                     : QStringLiteral("图片文件(*.png; ")))
            << lister.Filter().toStdString();
    }
}

} // namespace
