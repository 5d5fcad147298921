// The channel buttons of the bus rows and the dark combo box, checked by the colours they draw.
#include "shell/ZVComboBox.h"
#include "shell/ZVPushButton.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

// The widget drawn over a magenta parent, so a transparent face shows as magenta.
QImage Drawn(QWidget* w)
{
    QWidget parent;
    parent.setStyleSheet(QStringLiteral("background-color:#ff00ff;"));
    parent.resize(w->size() + QSize(20, 20));
    QWidget* oldParent = w->parentWidget();
    w->setParent(&parent);
    w->move(10, 10);
    parent.ensurePolished();
    w->ensurePolished();
    QImage image = parent.grab().toImage();
    w->setParent(oldParent);
    return image.copy(10, 10, w->width(), w->height());
}

QColor Face(const QImage& image)
{
    return image.pixelColor(4, image.height() / 2);  // inside the border, left of any text
}

} // namespace

TEST(StyledControlsTest, ChannelButtonsTurnRedOrGreenWhileActive)
{
    const struct { int kind; QColor active; } cases[] = {
        {0, QColor(0xcc, 0x32, 0x32)}, {1, QColor(0x50, 0x99, 0x25)}, {5, QColor(0x50, 0x99, 0x25)}, {-1, QColor(0x50, 0x99, 0x25)},
    };
    for (const auto& c : cases) {
        ZVPushButton button(c.kind, QStringLiteral("3"));
        button.resize(60, 32);
        EXPECT_EQ(button.text(), QStringLiteral("3"));
        EXPECT_TRUE(button.autoExclusive());
        const QString idle = button.styleSheet();
        EXPECT_EQ(Face(Drawn(&button)), QColor(0x67, 0x67, 0x67)) << c.kind;

        button.SetActiveStyle(true);
        EXPECT_EQ(Face(Drawn(&button)), c.active) << c.kind;
        EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("color:#ffffff;"))) << c.kind;

        button.SetActiveStyle(false);
        EXPECT_EQ(button.styleSheet(), idle) << c.kind;
        EXPECT_EQ(Face(Drawn(&button)), QColor(0x67, 0x67, 0x67)) << c.kind;
    }

    ZVPushButton button(0, QStringLiteral("1"));
    button.ensurePolished();
    EXPECT_EQ(button.minimumHeight(), 32);  // 30 pixels inside a 1-pixel border
    EXPECT_EQ(button.maximumHeight(), 32);
    button.SetButtonText(QStringLiteral("2"));
    EXPECT_EQ(button.text(), QStringLiteral("2"));
}

TEST(StyledControlsTest, ComboBoxFacesAndThePictureInPictureLook)
{
    ZVComboBox combo;
    combo.addItems({QStringLiteral("通道1"), QStringLiteral("通道2")});
    combo.resize(140, 32);
    auto* list = qobject_cast<QListView*>(combo.view());
    ASSERT_NE(list, nullptr);
    // Owned by the combo box (through its pop-up container).
    QObject* owner = list->parent();
    while (owner && owner != &combo)
        owner = owner->parent();
    EXPECT_EQ(owner, &combo);

    // Plain look: transparent face, no frame, no size of its own.
    EXPECT_EQ(Face(Drawn(&combo)), QColor(0xff, 0x00, 0xff));
    EXPECT_EQ(combo.minimumHeight(), 0);

    // The picture-in-picture look on top, once the property is set and the box re-polished.
    combo.setProperty("type", QStringLiteral("ZVPictureAndChannelSelectWidget_comboBox"));
    combo.style()->unpolish(&combo);
    combo.style()->polish(&combo);
    EXPECT_EQ(Face(Drawn(&combo)), QColor(53, 53, 53));
    EXPECT_EQ(combo.minimumHeight(), 32);  // 30 inside a 1-pixel border
    EXPECT_EQ(combo.minimumWidth(), 110);

    combo.setProperty("type", QStringLiteral("something else"));
    combo.style()->unpolish(&combo);
    combo.style()->polish(&combo);
    EXPECT_EQ(Face(Drawn(&combo)), QColor(0xff, 0x00, 0xff));
}
