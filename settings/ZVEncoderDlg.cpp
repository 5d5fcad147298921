/*
 * Shows the project's encoder settings as a table, one row per encoder, and writes them back on
 * save. FillRow turns a setting into cells and RowSetting reads the cells back, so the two must
 * agree on columns, units and texts. m_savedList holds the settings as last loaded or saved;
 * IsModified compares the table with it and RestoreTable rebuilds the table from it. Adding and
 * deleting change just the table until slotsSaveSetting copies the rows to the registry,
 * m_savedList and the project. UpdateUseStatus refreshes the use column from the project's
 * settings.
 */
#include "settings/ZVEncoderDlg.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "dialog/mp4_config/Mp4ConfigDialog.h"
#include "dialog/mp4_config/ZvEncoderChoices.h"
#include "dialog/mp4_config/ZvRecordingSetup.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegExp>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Widths of columns 0 to 9, applied by the loop in InitTable, whose bound must match this array's
// length.
const int kColumnWidths[] = {84, 115, 84, 200, 98, 90, 120, 110, 130, 100};

// Built on the first call and kept for the life of the program, so callers may hold the returned
// reference. Each entry must start with "W * H", because SizeOf reads the numbers back out of the
// text.
const QStringList& SizeEntries()
{
    static const QStringList list = {
        QStringLiteral("1280 * 720 (16:9)"),    QStringLiteral("640 * 360 (16:9)"),
        QStringLiteral("960 * 540 (16:9)"),     QStringLiteral("1920 * 1080 (16:9)"),
        QStringLiteral("640 * 480 (4:3)"),      QStringLiteral("1024 * 768 (4:3)"),
        QStringLiteral("1440 * 1080 (4:3)"),    QStringLiteral("640 * 1136 (iPhone5)"),
        QStringLiteral("750 * 1334 (iPhone6)"), QStringLiteral("1242 * 2208 (iPhone6p)"),
        QStringLiteral("1200 * 600 (2:1)"),     QStringLiteral("2000 * 1000 (2:1)")};
    return list;
}

// Width and height from a size text: its first two parts split at "*", "(", ":" and ")".
QPair<int, int> SizeOf(const QString& text)
{
    // "1280 * 720 (16:9)" splits into "1280 ", " 720 ", "16", "9" and an empty part, giving 1280
    // and 720. A missing or non-numeric part gives 0, since value() tolerates a short list and
    // toInt() returns 0 on failure.
    const QStringList parts = text.split(QRegExp(QStringLiteral("[*(:)]")));
    return {parts.value(0).trimmed().toInt(), parts.value(1).trimmed().toInt()};
}

// The size entry with these two numbers, or a new "W * H" text for a size the list lacks.
QString SizeText(int width, int height)
{
    // Compares numbers rather than text, so 1280 and 720 find the entry with its "(16:9)" suffix.
    // A size such as 800 x 600 becomes "800 * 600", which SizeOf reads back to the same pair.
    for (const QString& entry : SizeEntries())
        if (SizeOf(entry) == qMakePair(width, height))
            return entry;
    return QStringLiteral("%1 * %2").arg(width).arg(height);
}

const char kButtonStyle[] =
    "QPushButton{color:rgb(203, 203, 203);font:12pt \"宋体\";background-color:rgb(103, 103, 103);"
    "border:1px solid #434343;border-radius:3px;min-width:102px;min-height:30px;}"
    "QPushButton:hover{background-color:rgb(115, 115, 115);}"
    "QPushButton:pressed,QPushButton:checked{background-color:rgb(58, 58, 58);}";

const char kTableStyle[] =
    "QTableWidget{font:12pt \"宋体\";color:#cbcbcb;background-color:#404040;border:1px solid #707070;"
    "gridline-color:#626262;}"
    "QTableWidget::item{padding-left:10px;padding-right:10px;}"
    "QTableWidget::item:selected{color:white;background-color:rgb(0, 170, 255);}"
    "QTableCornerButton::section{width:30px;height:30px;background-color:#4d4d4d;border:1px solid #626262;}"
    "QScrollBar#encoderTableWidget:vertical{width:10px;background:#4b4b4b;border-top:1px solid #626262;"
    "padding-top:32px;}"
    "QScrollBar:vertical{width:10px;background:#4b4b4b;border-top:1px solid #626262;}"
    "QScrollBar::handle:vertical{background:#6f6f6f;border-radius:4px;}"
    "QScrollBar:horizontal{height:10px;background:#4b4b4b;border-top:1px solid #626262;}"
    "QScrollBar::handle:horizontal{background:#6f6f6f;border-radius:4px;}";

const char kHeaderStyle[] =
    "QHeaderView{background-color:#4d4d4d;}"
    "QHeaderView::section{background-color:#4d4d4d;font:12pt \"宋体\";color:#cbcbcb;border:1px solid #626262;"
    "height:32px;}";

// Makes a cell that can be selected but not typed into; ownership passes to the table when the
// item is set.
QTableWidgetItem* Item(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

ZvMainConfiguration* Registry()
{
    return main_configuration();
}

// Clears and refills the project's list within one hold of its mutex, so a reader that takes the
// same mutex never meets a half-filled list. Without a project model nothing is stored.
void ReplaceProjectSettings(const QList<ZvEncoderSetting>& settings)
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return;
    QMutexLocker lock(&model->EncoderSettingsMutex());
    model->GetEncoderSettings().clear();
    for (const ZvEncoderSetting& s : settings)
        model->GetEncoderSettings().append(ZvEncoderSetting(s));
}

} // namespace

// BuildForm comes first because InitTable and UpdateUseStatus both use the table widget it
// creates.
ZVEncoderDlg::ZVEncoderDlg(QWidget* parent) : ZvSettingsPage(parent)
{
    BuildForm();
    connect(EventManager::instance(), &EventManager::UpdateEncodeStauts, this, &ZVEncoderDlg::UpdateUseStatus);
    InitTable();
}

// Cuts the link to the long-lived event source while this object is still whole. QObject's own
// destructor would also disconnect it, but only after this class's members are gone.
ZVEncoderDlg::~ZVEncoderDlg()
{
    disconnect(EventManager::instance(), &EventManager::UpdateEncodeStauts, this, &ZVEncoderDlg::UpdateUseStatus);
}

void ZVEncoderDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVEncoderDlg"));
    setWindowTitle(QStringLiteral("ZVEncoderDlg"));
    resize(1169, 403);
    m_strComboStyle = QString();  // combos take their look from ZvEncoderChoices::StyleCombo
    m_strTableStyle = QString::fromUtf8(kTableStyle);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout_9 = new QVBoxLayout;
    verticalLayout_9->setObjectName(QStringLiteral("verticalLayout_9"));
    verticalLayout_9->setSpacing(10);
    horizontalLayout_15 = new QHBoxLayout;
    horizontalLayout_15->setObjectName(QStringLiteral("horizontalLayout_15"));
    horizontalLayout_15->setSpacing(6);
    auto button = [this](const char* name, const QString& text, const QString& icon) {
        auto* b = new QPushButton(QIcon(icon), text, this);
        b->setObjectName(QLatin1String(name));
        b->setIconSize(QSize(30, 30));
        // Keeps the Enter key from pressing one of these buttons when the page sits inside a
        // dialog.
        b->setAutoDefault(false);
        b->setStyleSheet(QString::fromUtf8(kButtonStyle));
        return b;
    };
    m_pbAddCoder = button("m_pbAddCoder", QStringLiteral("添加"), QStringLiteral(":/ZVCorvanta/Resources/studio125.png"));
    m_pbDeleteCoder =
        button("m_pbDeleteCoder", QStringLiteral("删除"), QStringLiteral(":/ZVCorvanta/Resources/studio17103.png"));
    m_pbSaveSetting = button("m_pbSaveSetting", QStringLiteral("保存"), QStringLiteral(":/ZVCorvanta/Resources/studio1.png"));
    horizontalLayout_15->addWidget(m_pbAddCoder);
    horizontalLayout_15->addWidget(m_pbDeleteCoder);
    horizontalLayout_15->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_15->addWidget(m_pbSaveSetting);
    verticalLayout_9->addLayout(horizontalLayout_15);
    encoderTableWidget = new QTableWidget(this);
    encoderTableWidget->setObjectName(QStringLiteral("encoderTableWidget"));
    encoderTableWidget->setMinimumHeight(250);
    verticalLayout_9->addWidget(encoderTableWidget);
    verticalLayout->addLayout(verticalLayout_9);
}

// Creates the box without a parent because setCellWidget hands it to the table, which then owns
// it. A visible count of 0 keeps Qt's default length for the drop-down list.
QComboBox* ZVEncoderDlg::MakeCombo(const QStringList& entries, int visible)
{
    auto* box = new QComboBox;
    box->addItems(entries);
    if (visible > 0)
        box->setMaxVisibleItems(visible);
    ZvEncoderChoices::StyleCombo(box, box, QStringLiteral("transparent"));
    return box;
}

// Returns null when the cell holds no widget or one that is not a combo box; RowSetting relies on
// this to fall back to the cell's item.
QComboBox* ZVEncoderDlg::CellCombo(int row, int column) const
{
    return qobject_cast<QComboBox*>(encoderTableWidget->cellWidget(row, column));
}

// Sets up the columns, loads the settings, builds the rows and connects the buttons, in that
// order. It is meant to run once per page: a second run would connect the buttons again, and one
// click would then act twice.
void ZVEncoderDlg::InitTable()
{
    QTableWidget* t = encoderTableWidget;
    t->setColumnCount(kColumnCount);
    t->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("使用状态"),
                                  QStringLiteral("视频宽*高(pixel)"), QStringLiteral("码率(kbps)"),
                                  QStringLiteral("帧率(FPS)"), QStringLiteral("关键帧间隔(S)"),
                                  QStringLiteral("编码质量"), QStringLiteral("音频码率(kbps)"),
                                  QStringLiteral("音频采样率"), QStringLiteral("零延时"), QString()});
    // The hidden column carries each encoder's internal name along with its row, so RowSetting and
    // slotsDeleteCoder can tell encoders apart without relying on the displayed name.
    t->setColumnHidden(kCoderName, true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setCornerButtonEnabled(false);
    // The name lets the QScrollBar#encoderTableWidget rule in kTableStyle apply to this bar alone,
    // which gives it the top padding.
    t->verticalScrollBar()->setObjectName(QStringLiteral("encoderTableWidget"));
    for (int c = 0; c < 10; ++c)
        t->setColumnWidth(c, kColumnWidths[c]);
    t->horizontalHeader()->setStretchLastSection(true);
    t->horizontalHeader()->setSectionsClickable(false);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->horizontalHeader()->setStyleSheet(QString::fromUtf8(kHeaderStyle) +
                                         QStringLiteral("QHeaderView::section{padding-left:10px;border-left:none;}"));
    t->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->verticalHeader()->setStyleSheet(QString::fromUtf8(kHeaderStyle) +
                                       QStringLiteral("QHeaderView::section{border-top:none;}"));

    const QList<ZvEncoderSetting> settings = ZvRecordingSetup::ProjectSettings();
    if (!settings.isEmpty()) {
        m_savedList = settings;
    } else {
        // A project without encoders gets the two defaults, on the software encoder.
        m_savedList = ZvDefaultEncoderSettings(false);
        // Stored at once, not at the next save, so the project holds the same defaults as the
        // table.
        ReplaceProjectSettings(m_savedList);
    }
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        std::vector<ZvEncoderConfig> configs;
        {
            // This lock ends with its block, before the same mutex is taken again below to write
            // the list back.
            QMutexLocker lock(&model->EncoderConfigMutex());
            model->GetEncoderConfigs(configs);
        }
        // The recording page finds one configuration per stream.
        if (configs.empty())
            configs.resize(size_t(m_savedList.size()));
        QMutexLocker lock(&model->EncoderConfigMutex());
        model->SetEncoderConfigs(configs);
    }
    UpdateUseStatus();
    t->setRowCount(m_savedList.size());
    for (int i = 0; i < m_savedList.size(); ++i)
        FillRow(m_savedList.at(i), i);
    // FillRow marks each row as unused; this pass puts in the status the project really holds.
    UpdateUseStatus();
    // Leaves no row current, so the delete button asks for a choice instead of acting on the first
    // row.
    t->setCurrentCell(-1, 0);

    connect(m_pbAddCoder, &QPushButton::clicked, this, &ZVEncoderDlg::slotsAddCoder);
    connect(m_pbDeleteCoder, &QPushButton::clicked, this, &ZVEncoderDlg::slotsDeleteCoder);
    connect(m_pbSaveSetting, &QPushButton::clicked, this, &ZVEncoderDlg::slotsSaveSetting);
}

// Fills the cells of a row that must already exist, because QTableWidget ignores a cell outside
// its row count. Used for saved settings as well as for a newly added one.
void ZVEncoderDlg::FillRow(const ZvEncoderSetting& setting, int row)
{
    using namespace ZvEncoderChoices;
    QTableWidget* t = encoderTableWidget;
    t->setItem(row, kName, Item(setting.showname));

    // The types this machine offers, software last; the registry keeps list index -> type.
    ZvMainConfiguration* registry = Registry();
    // The order of these tests fixes the list index of each type. With Intel QSV and NVENC
    // present, index 0 is ZV_INTEL, 1 is ZV_NVENC and 2 is ZV_CPU.
    QList<int> types;
    if (registry) {
        if (registry->m_bHasIntelQsv)
            types << ZV_INTEL;
        if (registry->m_bHasCuda)
            types << ZV_CUDA_X264;
        if (registry->m_bHasNvenc)
            types << ZV_NVENC;
        if (registry->m_bHasAmdVce)
            types << ZV_AMD_VCE;
    }
    types << ZV_CPU;
    QComboBox* type = MakeCombo({}, 0);
    // The text and the map entry are added in the same step so that both share index k. The map is
    // one for the whole table, so the rows must offer their types in the same order, or RowSetting
    // would translate an index wrongly.
    for (int k = 0; k < types.size(); ++k) {
        type->addItem(TypeName(types.at(k)));
        if (registry)
            registry->m_encoderTypeByChoice.insert(k, types.at(k));
    }
    // A type this machine cannot build shows the software encoder.
    const int shown = types.indexOf(setting.encodertype);
    type->setCurrentIndex(shown >= 0 ? shown : types.indexOf(ZV_CPU));
    t->setCellWidget(row, kType, type);

    // A new row starts as unused; UpdateUseStatus overwrites this for rows that have a counterpart
    // in the project.
    t->setItem(row, kUse, Item(QStringLiteral("未使用")));

    // Describes one of the remaining combo columns: where it goes, its choices, the length of its
    // drop-down list and the text to show.
    struct Cell {
        Column column;
        const QStringList& entries;
        int visible;
        QString value;
    };
    const ZvVideoEncoderParam& v = setting.videoParam;
    const ZvAudioEncoderParam& a = setting.audioParam;
    // The order counts: index 0 is off and index 1 is on, as the lookup below expects. RowSetting
    // recognises the second text, so a change here needs the same change there.
    static const QStringList zeroLatency = {QStringLiteral("关闭"), QStringLiteral("开启")};
    // Values are turned into the units of the column headings. A bit rate of 2,000,000 shows as
    // "2000", and RowSetting multiplies by 1000 again; key-frame intervals go through IntervalText
    // here and IntervalMilliseconds there.
    const Cell cells[] = {
        {kSize, SizeEntries(), 5, SizeText(v.Width, v.Height)},
        {kBitRate, VideoBitRates(), 5, QString::number(v.BitRate / 1000)},
        {kFps, FrameRates(), 5, QString::number(v.Fps)},
        {kInterval, KeyFrameIntervals(), 0, IntervalText(v.KeyFrameInterval)},
        {kProfile, Profiles(), 0, QString::fromStdString(v.H264Profile)},
        {kAudioBitRate, AudioBitRates(), 5, QString::number(a.Bitrate / 1000)},
        {kSampleRate, SampleRates(), 5, QString::number(a.SampleRate)},
        {kZeroLatency, zeroLatency, 5, zeroLatency.at(v.ZeroLatency ? 1 : 0)},
    };
    for (const Cell& c : cells) {
        QComboBox* box = MakeCombo(c.entries, c.visible);
        SelectOrAdd(box, c.value);
        t->setCellWidget(row, c.column, box);
    }
    t->setItem(row, kCoderName, Item(setting.codername));
    t->setStyleSheet(m_strTableStyle);
}

// The reverse of FillRow: rebuilds a setting from what the row shows, so unsaved edits are
// included. It changes neither the table nor the project.
ZvEncoderSetting ZVEncoderDlg::RowSetting(int row) const
{
    ZvEncoderSetting s;
    // Looks for a combo box first, then for a plain item, and gives an empty string when the cell
    // has neither, so a missing cell reads as 0 in the number fields.
    auto text = [this, row](int column) {
        if (QComboBox* box = CellCombo(row, column))
            return box->currentText();
        QTableWidgetItem* item = encoderTableWidget->item(row, column);
        return item ? item->text() : QString();
    };
    s.codername = text(kCoderName);
    s.showname = text(kName);
    ZvMainConfiguration* registry = Registry();
    QComboBox* type = CellCombo(row, kType);
    // The type is looked up by list index in the map FillRow filled, not by the displayed name.
    // Without a registry, a combo box or a map entry it is 0.
    s.encodertype = registry && type ? registry->m_encoderTypeByChoice.value(type->currentIndex(), 0) : 0;
    // The use flags are recovered from the status text, so "MP4/RTMP" sets both. UseText must keep
    // these two words in its results, or saving would lose the flags.
    s.bMp4Use = text(kUse).contains(QStringLiteral("MP4"));
    s.bRtmpUse = text(kUse).contains(QStringLiteral("RTMP"));
    const QPair<int, int> size = SizeOf(text(kSize));
    s.videoParam.Width = size.first;
    s.videoParam.Height = size.second;
    s.videoParam.BitRate = text(kBitRate).toInt() * 1000;
    s.videoParam.Fps = text(kFps).toInt();
    s.videoParam.KeyFrameInterval = ZvEncoderChoices::IntervalMilliseconds(text(kInterval));
    s.videoParam.H264Profile = text(kProfile).toStdString();
    s.videoParam.ZeroLatency = text(kZeroLatency).contains(QStringLiteral("开启"));
    s.audioParam.Bitrate = text(kAudioBitRate).toInt() * 1000;
    s.audioParam.SampleRate = text(kSampleRate).toInt();
    // Not shown in the table: each setting read from it is stereo.
    s.audioParam.Channels = 2;
    return s;
}

// Compares the table with the last saved list, row by row and by position. The row count is
// checked first, which also keeps both indexes in range below. Use flags are left out, so an
// encoder starting or stopping does not count as an edit.
bool ZVEncoderDlg::IsModified() const
{
    if (encoderTableWidget->rowCount() != m_savedList.size())
        return true;
    for (int i = 0; i < m_savedList.size(); ++i) {
        const ZvEncoderSetting row = RowSetting(i);
        const ZvEncoderSetting& saved = m_savedList.at(i);
        const ZvVideoEncoderParam& v = row.videoParam;
        const ZvVideoEncoderParam& w = saved.videoParam;
        if (row.encodertype != saved.encodertype || v.Width != w.Width || v.Height != w.Height ||
            v.BitRate != w.BitRate || v.Fps != w.Fps || v.KeyFrameInterval != w.KeyFrameInterval ||
            v.H264Profile != w.H264Profile || row.audioParam.Bitrate != saved.audioParam.Bitrate ||
            row.audioParam.SampleRate != saved.audioParam.SampleRate || v.ZeroLatency != w.ZeroLatency)
            return true;
    }
    return false;
}

// These texts are more than display: RowSetting searches them for "MP4" and "RTMP", and
// slotsDeleteCoder allows deletion only when the cell reads exactly the last one.
QString ZVEncoderDlg::UseText(const ZvEncoderSetting& s)
{
    if (s.bMp4Use && s.bRtmpUse)
        return QStringLiteral("MP4/RTMP");
    if (s.bMp4Use)
        return QStringLiteral("MP4");
    if (s.bRtmpUse)
        return QStringLiteral("RTMP");
    return QStringLiteral("未使用");
}

// Matches project settings to rows by position and stops at the shorter of the two, so a row just
// added beyond the project's list keeps its unused mark. It replaces only the use cells; edits in
// the combo boxes survive.
void ZVEncoderDlg::UpdateUseStatus()
{
    const QList<ZvEncoderSetting> settings = ZvRecordingSetup::ProjectSettings();
    for (int i = 0; i < settings.size() && i < encoderTableWidget->rowCount(); ++i)
        encoderTableWidget->setItem(i, kUse, Item(UseText(settings.at(i))));
}

void ZVEncoderDlg::RestoreTable()
{
    // Every row is built again from the saved list, so names, hidden names and values come back
    // whatever was added, deleted or changed since.
    encoderTableWidget->setRowCount(0);
    encoderTableWidget->setRowCount(m_savedList.size());
    for (int i = 0; i < m_savedList.size(); ++i)
        FillRow(m_savedList.at(i), i);
}

void ZVEncoderDlg::ShowStored()
{
    RestoreTable();
}

// Reads the use status again whenever the page appears, so it starts from the project's present
// flags.
void ZVEncoderDlg::showEvent(QShowEvent* event)
{
    ZvSettingsPage::showEvent(event);
    UpdateUseStatus();
}

// Lets the user describe an encoder in a dialog and appends it as the last row. Nothing reaches
// the project or the registry until the table is saved; cancelling the dialog leaves the table as
// it was.
void ZVEncoderDlg::slotsAddCoder()
{
    Mp4ConfigDialog dialog(this);
    // The table, saved or not, holds the names a new row may not repeat.
    QStringList names;
    for (int row = 0; row < encoderTableWidget->rowCount(); ++row)
        if (const QTableWidgetItem* item = encoderTableWidget->item(row, kName))
            names << item->text();
    dialog.SetTakenNames(names);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read before the insertion, the old row count is the index of the new last row: with three
    // rows, the new one is row 3.
    const int row = encoderTableWidget->rowCount();
    encoderTableWidget->insertRow(row);
    FillRow(dialog.m_setting, row);
}

// Removes the current row after four checks in turn: a row is chosen, it is not a default encoder,
// it is not in use, and the user agrees. The first check that fails ends the attempt. The removal
// stays in the table until it is saved, so RestoreTable can still bring the row back.
void ZVEncoderDlg::slotsDeleteCoder()
{
    auto tell = [this](const QString& text) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    };
    const int row = encoderTableWidget->currentRow();
    if (row < 0 || row >= encoderTableWidget->rowCount()) {
        tell(QStringLiteral("请选择一个编码器"));
        return;
    }
    const QTableWidgetItem* name = encoderTableWidget->item(row, kCoderName);
    const QString codername = name ? name->text() : QString();
    // The internal names "1" and "2" mark the default encoders. The test uses the hidden column,
    // so a default stays protected whatever name is displayed.
    if (codername == QLatin1String("1") || codername == QLatin1String("2")) {
        tell(QStringLiteral("默认编码器，不能删除"));
        return;
    }
    const QTableWidgetItem* use = encoderTableWidget->item(row, kUse);
    // A row without a use cell is treated as in use, so an unknown status blocks the deletion.
    if (!use || use->text() != QStringLiteral("未使用")) {
        tell(QStringLiteral("编码器正在使用，不能删除"));
        return;
    }
    const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("确认删除编码器？"),
                                                    QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                    QDialogButtonBox::Yes);
    if (answer != QDialogButtonBox::Yes)
        return;
    encoderTableWidget->removeRow(row);
    // Moves the selection to the row above, which still exists; deleting row 0 selects nothing
    // here.
    if (row > 0)
        encoderTableWidget->selectRow(row - 1);
}

// Reads all rows into one list and makes that list the saved state, the project's settings and the
// registry's entries. Because the project's list is replaced as a whole, rows deleted from the
// table disappear from it too.
void ZVEncoderDlg::slotsSaveSetting()
{
    QList<ZvEncoderSetting> settings;
    ZvMainConfiguration* registry = Registry();
    for (int row = 0; row < encoderTableWidget->rowCount(); ++row) {
        settings.append(RowSetting(row));
        // A name the registry knows keeps its encoder until an output next acquires it.
        if (registry)
            registry->AddEncoder(settings.last());
    }
    // From here on IsModified measures against the rows just read, and RestoreTable returns to
    // them.
    m_savedList = settings;
    ReplaceProjectSettings(settings);
    // Sent last, so a directly called listener already finds the new settings in the project.
    emit EventManager::instance()->inputChangeEncoder();
}
