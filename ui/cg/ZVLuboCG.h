#pragma once
// ZVLuboCG: one page of the CG page window's list. The window creates it when a
// page enters the list (from a page file or a remote title client) and destroys
// it, with its page object and thumbnail, when the page leaves the list.
//
// `uuid` names the page on both buses; the two on-air flags are independent. A
// remote page is marked as such when it is created, never guessed from its
// source text. `pCG` is null until the page has been resolved on the CG thread;
// `pButton` stays null for remote pages.
//
// GUI thread only.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

class ZVCG;
class ZVServerCGShowWindow;

struct ZVLuboCG {
    QUuid uuid = QUuid::createUuid();
    bool bRemote = false;
    bool bOnPVM = false;
    bool bOnPGM = false;
    QString strSource; // the page file's path, or the client's "address:port(IP)"
    ZVCG* pCG = nullptr;
    QString strName;
    ZVServerCGShowWindow* pButton = nullptr;
    QMap<int, QStringList> mapWordHistory; // by Layer_Index of the text layers
};
