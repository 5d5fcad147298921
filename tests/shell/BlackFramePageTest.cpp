// The black-frame page: its form, the one-of-three choice, the file chooser and what its confirm
// button announces on the event bus, and the close of the settings container it sits in.
#include "core/EventManager.h"
#include "shell/ZVBlackFrame.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The page on a page stack inside a container, as the system settings hold it.
struct Container {
    QWidget window;
    QStackedWidget* stack = new QStackedWidget(&window);
    ZVBlackFrame* page = new ZVBlackFrame;
    Container()
    {
        stack->addWidget(new QWidget);
        stack->addWidget(page);
        window.show();
    }
};

// Answers the next file chooser: picks `path`, or cancels when it is empty.
void AnswerFileChooser(const QString& path)
{
    zvtest::AnswerFileDialog(path);
}

TEST(BlackFramePageTest, FormStartsOnSolidBlack)
{
    ZVBlackFrame page;
    EXPECT_EQ(page.objectName(), "ZVBlackFrame");
    EXPECT_EQ(page.size(), QSize(762, 422));
    EXPECT_EQ(page.groupBox->title(), "黑场设置");
    EXPECT_EQ(page.m_pPureColorCheckBox->text(), "纯色");
    EXPECT_EQ(page.m_pColorBarCheckBox->text(), "color bar");
    EXPECT_EQ(page.m_pUserDefineCheckBox->text(), "自定义图片");
    EXPECT_EQ(page.m_pBlackFrameConfirmButton->text(), "确定");
    EXPECT_TRUE(page.m_pPureColorCheckBox->isChecked());
    EXPECT_TRUE(page.m_pstPathEdit->isReadOnly());
    EXPECT_EQ(page.m_pstPathEdit->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(page.label->size(), QSize(160, 32));
    EXPECT_EQ(page.label_2->size(), QSize(160, 90));
    EXPECT_FALSE(page.label_2->pixmap()->isNull()) << "the colour-bar preview";
    EXPECT_EQ(page.m_pDirPushButton->size(), QSize(62, 30));

    // One of three: clicking the checked box keeps it, clicking another moves the choice.
    page.m_pPureColorCheckBox->click();
    EXPECT_TRUE(page.m_pPureColorCheckBox->isChecked());
    page.m_pColorBarCheckBox->click();
    EXPECT_FALSE(page.m_pPureColorCheckBox->isChecked());
    EXPECT_TRUE(page.m_pColorBarCheckBox->isChecked());
}

TEST(BlackFramePageTest, ConfirmAnnouncesTheChoiceAndClosesTheContainer)
{
    Container c;
    QSignalSpy announced(EventManager::instance(), &EventManager::SetBlackScreen);
    struct Case {
        QCheckBox* box;
        QString path;
        QString text;
        int type;
    };
    const std::vector<Case> cases = {
        {c.page->m_pPureColorCheckBox, "/pictures/a.png", "", 0}, // the path stays, solid black is sent
        {c.page->m_pColorBarCheckBox, "", ":/ZVCorvanta/Resources/tv_ball.png", 1},
        {c.page->m_pUserDefineCheckBox, "/pictures/a.png", "/pictures/a.png", 2},
        {c.page->m_pUserDefineCheckBox, "", "", 2}, // no picture chosen: the mixer falls back to black
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        c.window.show();
        announced.clear();
        k.box->click();
        c.page->m_pstPathEdit->setText(k.path);
        c.page->m_pBlackFrameConfirmButton->click();
        ASSERT_EQ(announced.count(), 1);
        EXPECT_EQ(announced.at(0).at(0).toString(), k.text);
        EXPECT_EQ(announced.at(0).at(1).toInt(), k.type);
        EXPECT_FALSE(c.window.isVisible()) << "confirm closes the container, changed or not";
        EXPECT_EQ(c.page->m_pstPathEdit->text(), k.path);
    }

    // With no option checked nothing is announced, and the container still closes.
    c.window.show();
    announced.clear();
    c.page->m_pUserDefineCheckBox->setAutoExclusive(false);
    c.page->m_pUserDefineCheckBox->setChecked(false);
    c.page->m_pBlackFrameConfirmButton->click();
    EXPECT_EQ(announced.count(), 0);
    EXPECT_FALSE(c.window.isVisible());

    // A page without a container only announces.
    ZVBlackFrame alone;
    alone.m_pBlackFrameConfirmButton->click();
    EXPECT_EQ(announced.count(), 1);
}

TEST(BlackFramePageTest, TheFileChooserFillsThePathOnlyWhenAccepted)
{
    zvtest::TempFolder folder;
    const QString first = folder.FilePath("first.png");
    const QString second = folder.FilePath("second.jpg");
    for (const QString& p : {first, second}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Container c;
    AnswerFileChooser(first);
    c.page->m_pDirPushButton->click();
    EXPECT_EQ(c.page->m_pstPathEdit->text(), first);
    EXPECT_TRUE(c.page->m_pPureColorCheckBox->isChecked()) << "picking a file does not change the option";

    AnswerFileChooser(""); // cancelled: the previous path stays
    c.page->m_pDirPushButton->click();
    EXPECT_EQ(c.page->m_pstPathEdit->text(), first);

    AnswerFileChooser(second);
    c.page->m_pDirPushButton->click();
    EXPECT_EQ(c.page->m_pstPathEdit->text(), second);
}

} // namespace
