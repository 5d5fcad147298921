#pragma once
// Settings fixed by the installation rather than by the operator: "install.ini" in the program's
// folder, shipped with the program. Today it holds the default password of the remote title
// server (group "cg", key `default_password`), which the title server and the title-connection
// settings use when their own password key is empty. No default is built into the program: a
// missing file or key gives an empty text.
//
// Threads: any thread (each call reads the file).
#include <QString>

QString InstallSettingsPath();
QString ReadDefaultCgPassword();
