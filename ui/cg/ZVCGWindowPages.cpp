// The CG page window's list: pages read from page files, pages pushed by remote
// title clients, resolved pages coming back from the CG thread, and the removal
// of one page, of a client's page and of all pages.
#include "ui/cg/ZVCGWindow.h"

#include "cg/CGBinaryJson.h"
#include "cg/CGPageObject.h"
#include "cg/MyZVCGGlobalThread.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGJsonThread.h"
#include "cg/ZVCGPageFile.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvFileChooser.h"
#include "ui/cg/ZVCGEditDlg.h"
#include "ui/cg/ZVServerCGShowWindow.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>

namespace {

// Size in pixels of the open project. Without a project model the result is an invalid size of -1
// by -1, which matches no real page size.
QSize ProjectSize()
{
    if (ZvProjectModel* model = ZvProjectModel::Instance())
        return QSize(model->GetMedia().GetWidth(), model->GetMedia().GetHeight());
    return QSize();
}

// Shown for a file that opens but cannot be read as a page file, and for one in which a page fails
// its check. The log line alone tells which page it was.
const QString kIncompatible = QStringLiteral("文件格式不兼容或者地址错误，您可以联系客服获取帮助！");

} // namespace

// For a 1920 by 1080 project this ends in /cg_demo/1920_1080.zv. The path is only put together
// here; callers check whether the file exists.
QString ZVCGWindow::DefaultPagePath()
{
    const QSize size = ProjectSize();
    return QString::fromStdString(GetExeDirectory()) + QStringLiteral("/cg_demo/") +
           QStringLiteral("%1_%2.zv").arg(size.width()).arg(size.height());
}

// Works in stages that can each refuse the file: reading it, checking its pages, comparing sizes.
// The list is touched after the last stage, so a refusal at any point leaves it as it was. True
// means the pages were listed, not that they are resolved: their objects arrive later in
// slotAddCGFromThread.
bool ZVCGWindow::LoadPageFile(const QString& path)
{
    ZVCGPageFile file;
    const int read = file.Read(path);
    if (read == ZVCGPageFile::kCannotOpen) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("警告"),
                                     QStringLiteral("当前CG模板不支持当前工程分辨率，您可以联系客服获取帮助！"));
        return false;
    }
    if (read != ZVCGPageFile::kRead) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("警告"), kIncompatible);
        return false;
    }
    // Every page is checked before any is listed: a file with one damaged page adds nothing.
    const QList<QByteArray> pages = file.Pages();
    // The first bad page ends the check. Its number in the log is 1-based within the file and has
    // nothing to do with page numbers in the list.
    for (int i = 0; i < pages.size(); ++i) {
        const QString problem = CGPageObjectProblem(pages.at(i));
        if (!problem.isEmpty()) {
            ZVLOG_WARNING("CG page file %s refused: page %d: %s", qPrintable(path), i + 1, qPrintable(problem));
            ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("警告"), kIncompatible);
            return false;
        }
    }
    // Asked after the page checks, so the operator decides only about a file that can be listed. A
    // file of 1920 by 1080 in a 1280 by 720 project brings up the question; equal sizes go
    // straight on.
    const QSize project = ProjectSize();
    if (file.Width() != project.width() || file.Height() != project.height()) {
        const QString question =
            QStringLiteral("当前CG字幕页尺寸（%1 X %2）跟目标工程尺寸（%3 X %4)不一致，发布可能会出现拉伸,是否继续加载")
                .arg(file.Width())
                .arg(file.Height())
                .arg(project.width())
                .arg(project.height());
        const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), question,
                                                        QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                        QDialogButtonBox::Yes);
        // Any answer other than Yes counts as a refusal.
        if (answer != QDialogButtonBox::Yes)
            return false;
    }
    // The path becomes the source of each page, where a remote page carries its connection. The
    // name read here serves until AddPageButton replaces it with the resolved object's own name.
    for (const QByteArray& bytes : pages) {
        const QString name = CGBinaryJsonToDocument(bytes).object().value(QStringLiteral("CG_Name")).toString();
        ListPage(bytes, name, path, false);
    }
    return !pages.isEmpty();
}

// A page sent again under the same connection and name replaces the earlier one. The old page is
// dropped and the new one appended, so it moves to the end and later pages move up: with A, B, C
// listed, resending A gives B = 1, C = 2, A = 3.
void ZVCGWindow::slotAddCGFromWeb(QString strNewConnect, QByteArray stCG)
{
    // A damaged page neither lists nor replaces the client's page of the same name.
    const QString problem = CGPageObjectProblem(stCG);
    if (!problem.isEmpty()) {
        ZVLOG_WARNING("CG page from %s refused: %s", qPrintable(strNewConnect), qPrintable(problem));
        emit EventManager::instance()->NotifyMsg(
            QStringLiteral("远程CG页面格式不正确，已拒绝：%1").arg(strNewConnect), 0);
        return;
    }
    const QString name = CGBinaryJsonToDocument(stCG).object().value(QStringLiteral("CG_Name")).toString();
    // The earlier page may still be unresolved. Dropping it is enough, because its object is then
    // destroyed when it arrives.
    RemovePageByName(strNewConnect, name);
    ListPage(stCG, name, strNewConnect, true);
}

void ZVCGWindow::SlotDelCG(QString strConnect, QString strName)
{
    RemovePageByName(strConnect, strName);
}

// Appends without looking for duplicates; a caller that wants to replace a page removes the old
// one first. The list owns the ZVLuboCG until DropPage deletes it.
void ZVCGWindow::ListPage(const QByteArray& bytes, const QString& name, const QString& source, bool remote)
{
    auto* page = new ZVLuboCG;
    page->strName = name;
    page->strSource = source;
    page->bRemote = remote;
    m_listCG.append(page);

    // The page is in the list and the signal is connected before the job starts, so the result
    // finds both. The job is given the uuid rather than the page pointer, since the page may be
    // deleted before the answer comes.
    auto* job = new ZVCGJsonThread(bytes, page->uuid, source);
    connect(job, &ZVCGJsonThread::signalResolveCGReady, this, &ZVCGWindow::slotAddCGFromThread);
    emit job->signalBeginResolve();
}

// Second half of ListPage. The uuid decides whether the page is still wanted; results may come
// back in another order than the pages were listed without being mixed up.
void ZVCGWindow::slotAddCGFromThread(ZVCG* pCG, QUuid uuid, QString strFileName, void* pUserData)
{
    Q_UNUSED(strFileName);
    // The job is emitting this very signal: it goes once the emission is over.
    if (auto* job = static_cast<ZVCGJsonThread*>(pUserData))
        job->deleteLater();
    ZVLuboCG* page = nullptr;
    for (ZVLuboCG* listed : qAsConst(m_listCG))
        if (listed->uuid == uuid)
            page = listed;
    if (!page) {
        // Removed while it was being resolved: it never reaches a bus.
        PostDestroyCG(pCG);
    } else {
        // From here the page holds the object, and DropPage has to hand it back. The object must
        // be set before the branches below, as AddPageButton reads it.
        page->pCG = pCG;
        if (page->bRemote)
            SendPageToPGM(page, PageNumber(page));
        else
            AddPageButton(page);
    }
    SelectAutomatically();
}

// Called for pages from files. If resolving gave no object, the page stays in the list without a
// thumbnail.
void ZVCGWindow::AddPageButton(ZVLuboCG* page)
{
    if (!page->pCG)
        return;
    QPixmap picture;
    if (!picture.loadFromData(page->pCG->GetThumbnail(), "PNG"))
        picture = page->pCG->RenderThumbnail(); // a page saved without its picture shows itself
    auto* thumbnail = new ZVServerCGShowWindow(page->strSource, page->strName, picture, m_pShowArea);
    connect(thumbnail, &QPushButton::clicked, this, &ZVCGWindow::SlotsUpdateCurrentCGName);
    // Thumbnails are added at the end of the row in the order in which pages finish resolving.
    m_pContainerLayout->addWidget(thumbnail);
    // RemovePageByName compares with this name from now on.
    page->strName = page->pCG->GetName();
    page->pButton = thumbnail;
}

// --- Leaving the list ---

void ZVCGWindow::DropPage(ZVLuboCG* page)
{
    // Taken while the page is still in the list, because the number is its position there. Both
    // cancels need it.
    const int number = PageNumber(page);
    if (page->bOnPGM)
        CancelPageOnPGM(page, number);
    if (page->bOnPVM)
        CancelPageOnPVM(page, number);
    // Comes after the cancels, so the object is given up once the page has been taken off the
    // buses. A page still being resolved has no object yet; slotAddCGFromThread disposes of it
    // later.
    if (page->pCG)
        PostDestroyCG(page->pCG);
    if (page == m_pCurrentCG || page->pButton == m_pCurrentButton) {
        m_pCurrentCG = nullptr;
        m_pCurrentButton = nullptr;
    }
    // The edit dialog outlives the page, so it must let go of the pointer before the page is
    // deleted.
    if (m_pEditDlg && m_pEditDlg->Page() == page) {
        m_pEditDlg->SetPage(nullptr);
        m_pEditDlg->hide();
    }
    // Remote pages have no thumbnail, and deleting a null pointer does nothing. Qt takes a deleted
    // widget out of its layout by itself. The page itself goes last, since the steps above read
    // its fields.
    delete page->pButton;
    m_listCG.removeOne(page);
    delete page;
}

// Compares the pointer with the list without following it, so a page that has already left the
// list is ignored.
void ZVCGWindow::RemovePage(ZVLuboCG* page)
{
    if (m_listCG.contains(page))
        DropPage(page);
}

// Removes the first match and returns whether there was one. Name and source must both agree, so
// two clients can each have a page of the same name.
bool ZVCGWindow::RemovePageByName(const QString& source, const QString& name)
{
    for (ZVLuboCG* page : qAsConst(m_listCG)) {
        if (page->strName == name && page->strSource == source) {
            // DropPage changes the list being walked and deletes the page, so the loop must end
            // here.
            DropPage(page);
            return true;
        }
    }
    return false;
}

void ZVCGWindow::RemoveAllPages()
{
    // Everything goes off air first, under the page numbers the lamps were lit with; remote
    // pages too, since nothing could take them off once they are out of the list.
    for (int i = 0; i < m_listCG.size(); ++i) {
        ZVLuboCG* page = m_listCG.at(i);
        if (page->bOnPGM)
            CancelPageOnPGM(page, i + 1);
        if (page->bOnPVM)
            CancelPageOnPVM(page, i + 1);
    }
    while (!m_listCG.isEmpty())
        DropPage(m_listCG.first());
    m_pCurrentCG = nullptr;
    m_pCurrentButton = nullptr;
    // The list counts as fresh again, as it was at start.
    m_bSelectedOnce = false;
}

void ZVCGWindow::ResetPages()
{
    RemoveAllPages();
}

void ZVCGWindow::onDelCGFile()
{
    if (!m_pCurrentCG)
        return;
    const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                    QStringLiteral("删除页面将会下架此CG,确认是否删除！"),
                                                    QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                    QDialogButtonBox::Yes);
    // The current page is looked at again because it may have left the list while the question was
    // open. The page removed is the one that is current when the answer comes.
    if (answer == QDialogButtonBox::Yes && m_pCurrentCG)
        RemovePage(m_pCurrentCG);
}

void ZVCGWindow::onDelAllCGFile()
{
    const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                    QStringLiteral("清除页面将会下架所有CG,确认是否清除"),
                                                    QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                    QDialogButtonBox::Yes);
    if (answer == QDialogButtonBox::Yes)
        RemoveAllPages();
}

bool ZVCGWindow::LoadDefaultPages()
{
    const QString path = DefaultPagePath();
    // Looking for the file first keeps a project size without default pages quiet; LoadPageFile
    // would show a warning for a file it cannot open.
    return QFileInfo::exists(path) && LoadPageFile(path);
}

void ZVCGWindow::OpenPageFile()
{
    // Starts in the folder of the default pages, whether or not there is a file for this project's
    // size. An empty path from the chooser leaves the list alone.
    const QString start = QFileInfo(DefaultPagePath()).absolutePath();
    const QString path = ZvFileChooser::ChooseOne(this, QStringLiteral("打开CG页面文件"), start,
                                                  QStringLiteral("CG页面文件(*.zv)"));
    if (!path.isEmpty())
        LoadPageFile(path);
}

// The menu lives on the stack, which is enough because exec returns only after it has closed.
// Entries are enabled from the state at opening; onDelCGFile tests for a current page again when
// it runs.
void ZVCGWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral("QMenu{background-color:white;color:black;font:11pt \"宋体\";}"
                                      "QMenu::item{padding:0px 40px 0px 30px;height:25px;}"
                                      "QMenu::item:selected{background-color:#ff6420;color:white;}"
                                      "QMenu::item:disabled{color:gray;}"));
    connect(menu.addAction(QStringLiteral("打开CG页面文件")), &QAction::triggered, this, &ZVCGWindow::OpenPageFile);
    QAction* remove = menu.addAction(QStringLiteral("删除当前页面"));
    remove->setEnabled(m_pCurrentCG != nullptr);
    connect(remove, &QAction::triggered, this, &ZVCGWindow::onDelCGFile);
    QAction* clear = menu.addAction(QStringLiteral("清除所有页面"));
    clear->setEnabled(!m_listCG.isEmpty());
    connect(clear, &QAction::triggered, this, &ZVCGWindow::onDelAllCGFile);
    menu.exec(event->globalPos());
}
