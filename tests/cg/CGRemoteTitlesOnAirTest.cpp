// End to end: a remote title client logs in over TCP, pushes a page and
// withdraws it, and the page appears on and leaves the programme pictures that
// the programme's overlay filter (PGM-CG 0) draws, through the console's CG page
// window, which lists the remote page and puts it on air and off again.
#include "cg/ZVCG.h"
#include "cg/ZVCGWord.h"
#include "cg/ZvCGProcessFilter.h"
#include "cg/ZvCGRemoteServer.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProtectedIni.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/RemoteTitleClient.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/cg/ZVCGWindow.h"

#include <QFile>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Pixels of the programme picture in pure green.
int GreenPixels(ZvCGProcessFilter& programme)
{
    ZvFrameHolder frame = zvtest::BgraFrame(1920, 1080, 0);
    if (programme.HasPendingData())
        programme.ProcessFrame(frame);
    const QImage picture(frame->m_pData, 1920, 1080, QImage::Format_RGB32);
    int green = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            green += picture.pixel(x, y) == qRgb(0, 255, 0) ? 1 : 0;
    return green;
}

} // namespace

TEST(RemoteTitlesOnAirTest, ARemotePageGoesOnAndOffTheProgramme)
{
    zvtest::ResetCgStore();
    zvtest::TempFolder keys;
    SetCredentialKeyFileForTesting(keys.FilePath("credential.key").toStdString());
    const quint16 port = zvtest::LoopbackPort::Pick();
    WriteIniValue(ZvCGRemoteServer::ConfigPath(), "config", "CG_PORT", QString::number(port));
    ASSERT_TRUE(ZvCGRemoteServer::SavePassword("on-air-1"));

    ZvCGProcessFilter programme("PGM", 1920, 1080, 4, 25, true, true, 19999);
    ZVCGWindow pageWindow;

    // The page the editor pushes: one large green text layer.
    QJsonObject request;
    {
        ZVCG page(1, "headline");
        ZVCGLayerParam param;
        param.text = "ON AIR";
        param.colour = QColor(0, 255, 0);
        auto* text = static_cast<ZVCGWord*>(page.CreateLayer(2, param));
        ASSERT_TRUE(text);
        text->SetFontSize(72);
        text->UpdateImage();
        text->SetPos(QPoint(200, 300));
        request = page.ToJson(false);
        request.insert("cmd", "init");
    }

    zvtest::RemoteTitleClient editor;
    ASSERT_TRUE(editor.Connect(port));
    editor.Send(request); // before the login: dropped
    editor.Send(QJsonObject{{"cmd", "login"}, {"username", "editor"}, {"pwd", "on-air-1"}});
    ASSERT_TRUE(editor.ExpectReply(zvtest::RemoteTitleClient::Reply(
        R"({"cmd":"login","height":1080,"msg":"ok","width":1920})")));
    EXPECT_EQ(programme.GetPageCount(), 0);
    EXPECT_EQ(GreenPixels(programme), 0);

    editor.Send(request);
    ASSERT_TRUE(zvtest::WaitFor([&] { return programme.GetPages().size() == 1; }, 10000));
    EXPECT_EQ(programme.GetPages().front()->GetName(), "headline");
    ASSERT_EQ(pageWindow.Pages().size(), 1);
    EXPECT_TRUE(pageWindow.Pages().front()->bRemote);
    EXPECT_TRUE(pageWindow.Pages().front()->bOnPGM);
    EXPECT_EQ(pageWindow.Pages().front()->strSource,
              QStringLiteral("127.0.0.1:%1(IP)").arg(editor.LocalPort()));
    EXPECT_GT(GreenPixels(programme), 200);

    editor.Send(QJsonObject{{"cmd", "delete"}, {"CG_Name", "headline"}});
    ASSERT_TRUE(zvtest::WaitFor([&] { return programme.GetPageCount() == 0; }, 10000));
    EXPECT_EQ(GreenPixels(programme), 0);
    EXPECT_TRUE(pageWindow.Pages().isEmpty());

    QFile::remove(ZvCGRemoteServer::ConfigPath());
    SetCredentialKeyFileForTesting(std::string());
}
