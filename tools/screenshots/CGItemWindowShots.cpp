#include "tools/screenshots/CGItemWindowShots.h"

#include "cg/ZVCG.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGImageSerise.h"
#include "cg/ZVXData.h"
#include "shell/ZVMsgDlg.h"
#include "ui/cg/CZvCGImageSeriseWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A page's canvas shown in a window of its own; the page (and with it the canvas) lives as long
// as the window.
class PageOnCanvas : public QWidget
{
public:
    // `size` leaves room for the menus opened on it.
    PageOnCanvas(std::unique_ptr<ZVCG> page, QSize size) : m_page(std::move(page))
    {
        setFixedSize(size);
        setObjectName(QStringLiteral("canvasHolder"));
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("QWidget#canvasHolder{background-color:#2b2b2b;}"));
        m_page->CreateCanvas();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_page->GetCanvas());
    }
    ~PageOnCanvas() override
    {
        // The page deletes its canvas.
        if (QWidget* canvas = m_page->GetCanvas())
            canvas->setParent(nullptr);
        m_page.reset();
    }
    ZVCG* Page() const { return m_page.get(); }

private:
    std::unique_ptr<ZVCG> m_page;
};

void PrepareStore()
{
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance()) {
        if (store->GetFrameRate() <= 0)
            store->SetFrameRate(25);
    }
}

// Six frames of a turning station mark, as PNG files of a folder kept for the run.
QStringList SequenceFiles()
{
    static QTemporaryDir folder;
    QStringList files;
    for (int n = 0; n < 6; ++n) {
        QImage frame(240, 135, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 240, 135);
        fill.setColorAt(0, QColor(255, 100, 32));
        fill.setColorAt(1, QColor(200, 40, 20));
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(10, 10, 220, 115), 18, 18);
        p.translate(120, 67);
        p.rotate(n * 15);
        p.setPen(QPen(Qt::white, 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), 40, 40);
        p.drawLine(QPointF(0, -40), QPointF(0, 40));
        p.end();
        const QString path = QDir(folder.path()).filePath(QStringLiteral("mark%1.png").arg(n));
        frame.save(path, "PNG");
        files << path;
    }
    return files;
}

// Right-clicks `window` on `canvas`, presses `keys` on the menus it opens, and photographs the
// canvas with the open menus.
QPixmap PhotographMenu(QWidget* canvas, QWidget* window, const QList<int>& keys)
{
    QPixmap shot;
    QScreen* screen = canvas->screen();
    const QPoint at = window->mapToGlobal(QPoint(window->width() / 2, window->height() / 2));
    QCursor::setPos(at);
    // The keys once the menu has settled on screen: the pointer's crossing events that come with
    // a new popup would clear an entry chosen before them.
    QTimer::singleShot(300, [&] {
        for (int key : keys)
            if (QWidget* open = QApplication::activePopupWidget())
                QTest::keyClick(open, Qt::Key(key));
        QTimer::singleShot(300, [&] {
            QRect area = canvas->frameGeometry();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu*>(w) && w->isVisible())
                    area |= w->frameGeometry();
            shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
    });
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, window->mapFromGlobal(at));
    return shot;
}

QWidget* LayerWindow(QWidget* canvas)
{
    ZVCG* page = static_cast<PageOnCanvas*>(canvas)->Page();
    const QList<ZVCGSubItem*> layers = page->GetItems();
    return layers.isEmpty() ? nullptr : layers.first()->GetWindow();
}

} // namespace

std::unique_ptr<QWidget> CGSequenceCanvasShot()
{
    PrepareStore();
    auto page = std::make_unique<ZVCG>(1, QStringLiteral("台标"));
    ZVCGLayerParam param;
    param.imagePaths = SequenceFiles();
    param.frameRate = 12;
    ZVCGSubItem* layer = page->AddLayer(3, param);
    layer->SetPos(QPoint(40, 20));
    return std::make_unique<PageOnCanvas>(std::move(page), QSize(720, 740));
}

QPixmap PhotographSequenceSpeedMenu(QWidget* canvas)
{
    // Down to the speed submenu, Right opens it on "1", eleven more Downs reach the layer's 12.
    QList<int> keys{Qt::Key_Down, Qt::Key_Right};
    for (int n = 0; n < 11; ++n)
        keys << Qt::Key_Down;
    return PhotographMenu(canvas, LayerWindow(canvas), keys);
}

std::unique_ptr<QWidget> CGTickerCanvasShot()
{
    PrepareStore();
    auto page = std::make_unique<ZVCG>(1, QStringLiteral("滚动新闻"));
    auto* ticker = static_cast<ZVXData*>(page->AddLayer(8, ZVCGLayerParam()));
    ticker->SetFormat(QStringLiteral("今日头条：##数据源##"));
    ticker->SetPos(QPoint(40, 40));
    ticker->SetSize(QSizeF(440, 50));
    return std::make_unique<PageOnCanvas>(std::move(page), QSize(560, 240));
}

QPixmap PhotographTickerMenu(QWidget* canvas)
{
    return PhotographMenu(canvas, LayerWindow(canvas), {Qt::Key_Down});
}

std::unique_ptr<QWidget> CGMaterialWarningShot()
{
    return std::make_unique<ZVMsgDlg>(QString::fromUtf8(CZvCGImageSeriseWindow::kMaterialWarning), 0);
}
