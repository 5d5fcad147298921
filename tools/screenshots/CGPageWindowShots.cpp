/*
 * Brings a title window and its edit dialog into a filled state by building demo pages and then
 * pressing the real buttons. DemoPageFile writes the pages to disk, WindowWithPages loads them and
 * runs the event loop until they are resolved, and the two public functions click on from there.
 * The project model and the global settings are shared singletons that stay changed afterwards.
 * The clicks depend on the pages being loaded first.
 */
#include "tools/screenshots/CGPageWindowShots.h"

#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGPageFile.h"
#include "core/ZvProjectModel.h"
#include "ui/cg/ZVCGEditDlg.h"
#include "ui/cg/ZVCGFileChildWidget.h"
#include "ui/cg/ZVCGWindow.h"
#include "ui/cg/ZVServerCGShowWindow.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItem>
#include <QTextEdit>

namespace {

// JSON of one text layer. Positions and sizes are in the scale of a 1920 x 1080 page, not of the
// 320 x 180 picture.
QJsonObject Text(const QString& name, const QString& word, const QString& colour, int x, int y, int size)
{
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", name}, {"Layer_Index", 1}, {"type", 2}, {"x", x}, {"y", y},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"colour", colour}, {"zt", "宋体"}, {"bondsize", size}, {"alignment", 132},
                                    {"Word", word}, {"direction", true}}},
        {"CartoonArray", QJsonArray()}};
}

// One line painted into a page's stored picture. It is not derived from the page's layers, so a
// changed text or colour must be edited in both places.
struct Line {
    QString text;
    QColor colour;
    QRect box; // in the 320 x 180 picture
};

// The page with the picture a title editor stores with it (CG_TempletImage, PNG in Base64).
QJsonObject WithPicture(QJsonObject page, const QList<Line>& lines)
{
    QImage picture(320, 180, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (const Line& line : lines) {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        // Three quarters of the box height leaves room above and below the letters: a box 40 high
        // gives 30 pixel text.
        font.setPixelSize(line.box.height() * 3 / 4);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(line.colour);
        painter.drawText(line.box, Qt::AlignLeft | Qt::AlignVCenter, line.text);
    }
    // Painting has to be finished before the picture is saved below.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    page.insert("CG_TempletImage", QString::fromLatin1(png.toBase64()));
    return page;
}

// A page file of three title pages made for the project's size, in the program folder.
QString DemoPageFile(const QString& programFolder)
{
    // A model that is already installed is kept, and its media size is then the one written to the
    // page file.
    if (!ZvProjectModel::Instance())
        ZvProjectModel::SetInstance(new ZvProjectModel);
    const ZvProjectMedia& media = ZvProjectModel::Instance()->GetMedia();
    const QSize size(media.GetWidth(), media.GetHeight());
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance()) {
        store->SetWidth(1920);
        store->SetHeight(1080);
    }
    ZVCGPageFile file;
    file.SetSize(size.width(), size.height());
    file.AddPage(WithPicture({{"CG_Name", "新闻标题"},
                              {"LayerS", QJsonArray{Text("标题", "城市晚间新闻", "#ffffff", 120, 820, 96),
                                                    Text("副标题", "今日要闻", "#ffcc00", 120, 960, 56)}}},
                             {{QStringLiteral("城市晚间新闻"), QColor(Qt::white), QRect(16, 100, 280, 40)},
                              {QStringLiteral("今日要闻"), QColor(0xff, 0xcc, 0x00), QRect(16, 140, 200, 28)}}));
    file.AddPage(WithPicture({{"CG_Name", "嘉宾"},
                              {"LayerS", QJsonArray{Text("姓名", "王明 教授", "#00ccff", 1100, 860, 80)}}},
                             {{QStringLiteral("王明 教授"), QColor(0x00, 0xcc, 0xff), QRect(180, 120, 130, 36)}}));
    file.AddPage(WithPicture({{"CG_Name", "比分"}, {"LayerS", QJsonArray{Text("比分", "2 : 1", "#ff5500", 820, 80, 140)}}},
                             {{QStringLiteral("2 : 1"), QColor(0xff, 0x55, 0x00), QRect(120, 8, 90, 50)}}));
    const QString path = QDir(programFolder).filePath(QStringLiteral("demo_titles.zv"));
    QFile out(path);
    // WriteOnly empties an existing file, so a repeated run replaces its pages. The file is
    // flushed and closed when `out` goes out of scope, before the caller loads it.
    if (out.open(QIODevice::WriteOnly))
        out.write(file.ToBytes());
    return path;
}

std::unique_ptr<ZVCGWindow> WindowWithPages(const QString& programFolder)
{
    auto window = std::make_unique<ZVCGWindow>();
    window->LoadPageFile(DemoPageFile(programFolder));
    QElapsedTimer clock;
    clock.start();
    // Loading finishes through events, so they are processed here until no page is unresolved.
    // After 20 seconds the window is returned in whatever state it has reached.
    while (window->UnresolvedCount() > 0 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window;
}

} // namespace

std::unique_ptr<QWidget> CGPageWindowShot(const QString& programFolder)
{
    std::unique_ptr<ZVCGWindow> window = WindowWithPages(programFolder);
    const QList<ZVLuboCG*> pages = window->Pages();
    // With any other number of pages the window is returned without clicks.
    if (pages.size() == 3) {
        // The order matters: each send button is pressed right after the page it belongs to, and
        // the third page is clicked last with no send after it.
        pages[0]->pButton->click();
        window->m_pbSendPGMButton->click();
        pages[1]->pButton->click();
        window->m_pbSendPVMButton->click();
        pages[2]->pButton->click();
    }
    return window;
}

// Returns the dialog alone, with its window kept alive, hidden, behind it. The result is null if
// the click opened no dialog.
std::unique_ptr<QWidget> CGEditDialogShot(const QString& programFolder)
{
    // The dialog belongs to its window; the window goes with it.
    ZVCGWindow* window = WindowWithPages(programFolder).release();
    window->show();
    window->m_pbCGEdit->click();
    ZVCGEditDlg* dialog = window->EditDialog();
    if (!dialog) {
        // The window was released from its smart pointer above, so this path has to delete it
        // itself.
        delete window;
        return nullptr;
    }
    // Without a parent the dialog can be owned by the returned pointer. Qt resets the window flags
    // on reparenting unless they are passed along, and it also hides the widget, so the caller has
    // to show it again.
    dialog->setParent(nullptr, dialog->windowFlags());
    // The signal comes from inside the dialog's destructor, so the window's deletion is put off to
    // the event loop.
    QObject::connect(dialog, &QObject::destroyed, window, [window] { window->deleteLater(); });
    window->hide();
    // Calls the slot directly in place of a mouse click on the first child row; an empty list is
    // skipped.
    if (QStandardItem* row = dialog->m_pTextItem->child(0, 0))
        dialog->slotItemClicked(row->index());
    ZVCGFileChildWidget* editor = dialog->m_pFileChildWidget;
    // The text has to be in the editor before each press of the add button.
    for (const QString& word : {QStringLiteral("城市晚间新闻"), QStringLiteral("城市早间新闻 · 特别报道")}) {
        editor->textEdit->setPlainText(word);
        editor->addPushButton->click();
    }
    // Puts the first text back in the editor, where the loop left the second; without a press
    // nothing more is added.
    editor->textEdit->setPlainText(QStringLiteral("城市晚间新闻"));
    return std::unique_ptr<QWidget>(dialog);
}
