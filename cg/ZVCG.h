#pragma once
// ZVCG: one CG page: a name, a page index and an ordered list of layers. List
// order is stacking order: the first layer is drawn first (bottom), new layers
// go on top. The page creates its layers by kind, keeps the current (selected)
// layer, edits the list (copy, paste, delete, move), plays the layers'
// animations on a clock of its own that advances one frame interval per drawn
// frame, draws every shown layer onto a picture, and writes itself as a page
// object { CG_Name, CG_TempletImage (optional Base64 PNG), LayerS }.
//
// Layer indices: a new layer gets max(layer count, highest index so far) + 1; an
// index given to the factory is used as it is and raises the highest index. A
// page read from a page object numbers its layers 1, 2, 3 ... and suffixes their
// names ("Title" at the second place becomes "Title_2").
//
// Editing canvas: CreateCanvas makes the canvas (never shown) with one item window
// per layer, both through the registered ZvCGViewFactory (no factory, no canvas);
// a layer with a window draws through it (the window's picture at the window's
// position). DestroyCanvas removes them again.
//
// Threads: the page has no lock of its own; its users keep the threads apart.
// - The CG thread constructs pages and builds their layers (PasteLayer) while no
//   canvas exists.
// - The GUI thread creates and destroys the canvas and the item windows and runs
//   every editing operation and slot.
// - The overlay filter's graph thread calls Render while it holds the filter's
//   mutex, under which the filter also adds and removes pages; a page keeps its
//   canvas while it is in that list.
#include "cg/ZVCGLayerParam.h"
#include "cg/ZVCGLayerPicture.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QImage>
#include <QPixmap>
#include <QString>

class QLabel;
class QStackedWidget;
class QWidget;
class ZVCartoon;
class ZVCGSubItem;

class ZVCG : public QObject {
    Q_OBJECT
public:
    // A non-null `canvasParent` makes the page create its canvas at once (the
    // pointer itself is not used as a parent).
    ZVCG(int pageIndex, const QString& name, QWidget* canvasParent = nullptr);
    ~ZVCG() override;

    int GetIndex() const { return m_pageIndex; }
    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // PNG bytes of the thumbnail as read from a page object; empty otherwise.
    QByteArray GetThumbnail() const { return m_thumbnail; }
    void SetThumbnail(const QByteArray& png) { m_thumbnail = png; }

    QList<ZVCGSubItem*> GetItems() const { return m_layers; }
    ZVCGSubItem* GetCurrentItem() const { return m_current; }
    QWidget* GetCurrentWindow() const;
    ZVCGSubItem* FindLayer(int layerIndex) const;
    QString GetLayerName(int layerIndex) const;
    QWidget* GetLayerWindow(int layerIndex) const;
    QList<ZVCartoon*> GetLayerCartoons(int layerIndex) const;

    // The layer factory: kinds 1..8 (null for any other kind and for a kind not
    // built into this program); index -1 takes the next free one.
    ZVCGSubItem* CreateLayer(int kind, const ZVCGLayerParam& param, int layerIndex = -1);
    // Factory with the next free index, then a window and selection.
    ZVCGSubItem* AddLayer(int kind, const ZVCGLayerParam& param);
    // A new layer keeping the envelope's Layer_Index.
    void AddLayerFromJson(const QJsonObject& layer);
    // A new layer with the next free index, named "<Layer_Name>_<index>".
    ZVCGSubItem* PasteLayer(const QJsonObject& layer);
    // Stores the layer's envelope (-1: the current layer) as the copied layer.
    void CopyLayer(int layerIndex);
    void DeleteLayer(int layerIndex);
    void RemoveAllLayers();
    // Moves layer `layerIndex` just below layer `belowIndex` (-1: to the top).
    void MoveLayer(int layerIndex, int belowIndex);
    void RenameLayer(int layerIndex, const QString& name);
    void ShowLayer(int layerIndex, bool show);
    ZVCGSubItem* SelectItemByIndex(int layerIndex);
    void ClearSelection();
    void SetCartoonDelay(float seconds, int layerIndex, int cartoonIndex);
    void SetCartoonDuration(float seconds, int layerIndex, int cartoonIndex);
    void PreviewCartoons(bool on, int layerIndex, int cartoonIndex);

    // Resets the clock, sets the frame interval from the CG frame rate and
    // starts or stops every layer.
    void StartPlay(bool playing);
    // Advances the clock one frame interval and draws at the new time.
    ZVCGLayerPicture Render(ZVCGLayerPicture target);
    // Draws every shown layer at time `ms` onto the target's picture, clipped to
    // its base rectangle; returns the drawn picture (the caller's copy of the
    // target stays untouched).
    ZVCGLayerPicture RenderAt(quint64 ms, ZVCGLayerPicture target);
    // The page at time 0 on a transparent picture of the CG size.
    QPixmap RenderThumbnail();
    // Milliseconds of play time reached by Render since StartPlay.
    quint64 GetPlayTime() const { return m_clockMs; }

    QJsonObject ToJson(bool withThumbnail);

    void CreateCanvas();
    void DestroyCanvas();
    QWidget* GetCanvas() const;
    void ShowCanvasIn(bool show, QStackedWidget* stack);
    QWidget* CreateLayerWindow(ZVCGSubItem* layer);
    void SetBorder(bool show, const QString& colour, int lineWidth, int x, int y, int width, int height);

signals:
    void signalCopyCurrentLayer(int iIndex);
    void signalPasteLayer();
    void signalChooseItemByIndex(int iCGIndex, int iLayerIndex);
    void signalDelLayer(int IlayerIndex);
    void signalChooseCartoonC2W(int iCGIndex, int iCartoonIndex);
    void signalUpdataYPos(int step);
    void signalUpdataXPos(int step);

public slots:
    void slotChooseItemByID(int iIndex);
    void slotDelItemByID(int iIndex);
    void slotChooseCartoonByID(int iLayIndex, int iCartoonIndex);

private:
    int NextLayerIndex();
    ZVCGSubItem* ConstructLayer(int kind, int layerIndex, const ZVCGLayerParam& param);
    // Deselects the current layer, gives `layer` its window and selects it.
    void AdoptNewLayer(ZVCGSubItem* layer);
    static void DropWindow(ZVCGSubItem* layer);
    QImage RenderThumbnailImage();
    static void MarkFileChanged();

    QByteArray m_thumbnail;
    QString m_name;
    int m_pageIndex;
    QList<ZVCGSubItem*> m_layers;
    int m_highestLayerIndex = 0;
    quint64 m_clockMs = 0;
    int m_frameIntervalMs = 0;
    QWidget* m_canvas = nullptr;
    QLabel* m_borderLabel = nullptr;
    ZVCGSubItem* m_current = nullptr;
    bool m_canvasCreated = false;
};
