// The grab-picture settings: the folder chooser filling the folder field (and a cancelled one
// keeping what was typed), DDR1 and DDR2 as one exclusive pair, and which buttons close it.
#include "workspace/ZVGrabPictureDlg.h"

#include "tests/support/ModalAnswerer.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Operates the settings dialog as a user would, by clicks, keys and answers to the folder chooser,
// and reads the result from its child widgets. The fixture shows a fresh dialog for each test and
// waits until it is exposed, so that input has a real window to reach. Widgets are found by object
// name, so renaming one in the form breaks the lookup. The button cases build their own dialog
// each time, because some of them close it.
class GrabPictureDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Returns null when no child has this name and type; callers use the result unchecked.
    template <typename T> T* Child(const char* name) { return dialog.findChild<T*>(QString::fromLatin1(name)); }

    ZVGrabPictureDlg dialog;
};

TEST_F(GrabPictureDlgTest, FolderChooserFillsTheFolderField)
{
    QTemporaryDir root;
    const QString chosen = QDir(root.path()).filePath(QStringLiteral("抓图"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    auto* field = Child<QLineEdit>("saveDirLineEdit");
    field->setText(QStringLiteral("/typed/before"));

    QString caption;
    bool native = true;
    // Must exist before the button is clicked, since the click does not return while the chooser
    // is open. The handlers answer in turn: the first chooser is accepted, the second rejected.
    zvtest::ModalAnswerer<QFileDialog> answer({
        [&](QFileDialog* d) {
            caption = d->windowTitle();
            // Starts out true above, so the check also fails if the handler never runs.
            native = !d->testOption(QFileDialog::DontUseNativeDialog);
            d->setDirectory(chosen);
            // QFileDialog makes accept protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(d, "accept");
        },
        [](QFileDialog* d) { d->reject(); },
    });
    Child<QPushButton>("openSaveDirPushButton")->click();
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(caption, QStringLiteral("图片保存路径"));
    EXPECT_FALSE(native);
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link or be spelled differently.
    EXPECT_EQ(QDir(field->text()).canonicalPath(), QDir(chosen).canonicalPath());

    // Cancelled: the chosen folder stays.
    const QString kept = field->text();
    Child<QPushButton>("openSaveDirPushButton")->click();
    EXPECT_EQ(answer.Count(), 2);
    EXPECT_EQ(field->text(), kept);
}

TEST_F(GrabPictureDlgTest, DDRChoicesAreOneExclusivePair)
{
    auto* ddr1 = Child<QCheckBox>("autoAddToDDR1CheckBox");
    auto* ddr2 = Child<QCheckBox>("autoAddToDDR2CheckBox");
    EXPECT_EQ(ddr1->text(), "自动添加到DDR1");
    EXPECT_EQ(ddr2->text(), "自动添加到DDR2");
    EXPECT_TRUE(ddr1->isChecked());
    EXPECT_FALSE(ddr2->isChecked());
    // Each box is clicked twice in a row: the second click must leave it checked, since an
    // exclusive pair is never without a choice.
    const struct {
        QCheckBox* click;
        bool ddr1;
        bool ddr2;
    } clicks[] = {{ddr2, false, true}, {ddr2, false, true}, {ddr1, true, false}, {ddr1, true, false}};
    for (const auto& c : clicks) {
        QTest::mouseClick(c.click, Qt::LeftButton);
        EXPECT_EQ(ddr1->isChecked(), c.ddr1) << c.click->objectName().toStdString();
        EXPECT_EQ(ddr2->isChecked(), c.ddr2) << c.click->objectName().toStdString();
    }
}

TEST(GrabPictureDlgButtons, ConfirmStaysCancelAndCloseClose)
{
    const struct {
        const char* button;
        bool closes;
    } cases[] = {
        {"grabPictureDlgConfirmPushButton", false},
        {"grabPictureDlgCancelPushButton", true},
        {"grabPictureDlgClosePushButton", true},
    };
    for (const auto& c : cases) {
        ZVGrabPictureDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Typed first so that a button which cleared or reset the form would be noticed. The field
        // can still be read after closing, because that only hides this stack-allocated dialog.
        dialog.findChild<QLineEdit*>("fileNamePrefixLineEdit")->setText("cam");
        QTest::mouseClick(dialog.findChild<QPushButton*>(c.button), Qt::LeftButton);
        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.button;
        EXPECT_EQ(dialog.findChild<QLineEdit*>("fileNamePrefixLineEdit")->text(), "cam");
    }
}

// The two DDR boxes are one exclusive group: like radio buttons, Tab enters it at the checked box
// and leaves it from there, so the unchecked DDR2 box is passed over.
TEST_F(GrabPictureDlgTest, TabRunsThroughTheFormInOrder)
{
    // The first name is repeated at the end to show that Tab wraps round: eight entries, seven key
    // presses.
    const char* order[] = {"grabPictureDlgConfirmPushButton", "grabPictureDlgCancelPushButton",
                           "saveDirLineEdit", "openSaveDirPushButton", "fileNamePrefixLineEdit",
                           "autoAddToDDR1CheckBox", "grabPictureDlgClosePushButton",
                           "grabPictureDlgConfirmPushButton"};
    // Keyboard focus is reported only for the active window, so this comes before the focus is
    // set.
    dialog.activateWindow();
    Child<QWidget>(order[0])->setFocus(Qt::TabFocusReason);
    for (const char* next : std::vector<const char*>(std::begin(order) + 1, std::end(order))) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Stops the test when focus is lost, as the next line and the next key press both need a
        // widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
}

} // namespace
