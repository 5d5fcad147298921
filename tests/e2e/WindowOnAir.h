#pragma once
// What the window tests that go on air share: a project whose channels play the solid-colour
// files from the start (channel 1 on the programme), and the programme pushed live from the
// window through a user-defined push, as the operator starts one.
//
//   const ZvProjectData data = zve2e::SolidChannelsProject(files, 320, 180, 25);
//   OpenWindow(data, "project.xml", 320, 180, 25);
//   ASSERT_TRUE(zve2e::StartUserDefinedPush(*m_window, "直播", nginx.RtmpUrl("live", "name")));
//
// GUI thread.
#include "core/ZvProjectData.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class ZVCorvanta;

namespace zve2e {

// A project of four channels of `width` x `height` at `fps` whose channel i + 1 plays files[i]
// (a file channel each), channel 1 on the programme.
ZvProjectData SolidChannelsProject(const QStringList& files, int width, int height, int fps);

// Adds a user-defined push named `name` to `url`, chooses it and starts the live push with the
// first encoder: success once the window says the push runs (the boxes it showed otherwise).
::testing::AssertionResult StartUserDefinedPush(ZVCorvanta& window, const QString& name, const QString& url);

} // namespace zve2e
