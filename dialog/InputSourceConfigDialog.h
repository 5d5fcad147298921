#pragma once
// InputSourceConfigDialog: the first page of the input-format dialog, offered for every kind of
// source. It holds one option, "反交错": whether the channel's pictures are marked for
// deinterlacing.
//
// The owner builds the page without a parent, starting from the channel's own setting, and puts
// it into its stacked widget. OK confirms the box's state, sets m_bChanged and closes the owner
// (which then takes the confirmed state over and clears the flag); cancel closes the owner and
// confirms nothing. Each showing and closing puts the box back to the confirmed state, so a
// change made without OK does not survive. Without an owner the page is a dialog of its own:
// OK accepts it, cancel rejects it.
//
// GUI thread only.
#include <QDialog>

class QCheckBox;
class QFrame;
class QPushButton;

class InputSourceConfigDialog : public QDialog
{
    Q_OBJECT

public:
    InputSourceConfigDialog(QWidget* owner, QWidget* parent, bool deinterlace);
    ~InputSourceConfigDialog() override;

    bool GetDeinterlace() const { return m_bDeinterlace; }

    // Set by OK; the owner reads and clears it.
    bool m_bChanged = false;

    // The form.
    QCheckBox* m_pstDeinterlaceCheckBox = nullptr;
    QFrame* line = nullptr;
    QPushButton* m_pstAcceptButton = nullptr;
    QPushButton* m_pstRejectButton = nullptr;

public slots:
    void onAccept();
    void onReject();

    // Escape: as cancel, so a page never leaves its owner's stack empty.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_bDeinterlace;
    QWidget* m_pOwner;
    QMetaObject::Connection m_acceptConnection;
    QMetaObject::Connection m_rejectConnection;
};
