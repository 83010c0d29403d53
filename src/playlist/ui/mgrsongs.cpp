/*
 * Runs the window that edits a playlist: a grid of songs with tick, play and save cells, a combo
 * of list files and a video preview. TFrmSongs holds the working copy in rows_ with the parallel
 * marks_; the model, delegate and grid classes read it directly and send edits, clicks and drops
 * back to its HygSongs methods. Sorting, deleting, saving and changing the list first call
 * FinishEdit, so that an open editor's text reaches rows_, and then Redisplay to reset model and
 * marks. EditPlaylist hands the result to the caller only after a close with OK.
 */
#include "playlist/ui/mgrsongs.h"

#include <algorithm>
#include <memory>

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "base/format.h"
#include "base/http.h"
#include "base/install.h"
#include "base/paths.h"
#include "base/text.h"
#include "gui/async.h"
#include "gui/dialogs.h"
#include "gui/grid.h"
#include "gui/painting.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/web.h"
#include "playlist/ui/video_player.h"
#include "playlist/ui/video_saves.h"

namespace tolvan {

namespace {

QString Caption() {
    return Q(u8"재생 목록 관리");
}

constexpr int kMinimumRows = 7;
// Bit n lets column n show the sort hint: 1, 2 and 4 are artist, title and duration. Keep this in
// step with the columns HygSongsFixedCellClick sorts by.
constexpr uint32_t kSortableColumns = (1u << 1) | (1u << 2) | (1u << 4);
// Indexed by column number. A new column needs its width here, since a missing initialiser becomes
// 0.
constexpr int kColumnWidths[TFrmSongs::ColCount] = {24, 150, 260, 120, 70, 30, 40};

// One chooser shared by all windows; when set, SaveToFile calls it in place of the file dialog.
TFrmSongs::SaveNameChooser& SaveChooser() {
    static TFrmSongs::SaveNameChooser chooser;
    return chooser;
}

// The list line has no escape for its separators, nor for line ends.
std::string CleanField(const QString& text, std::size_t maxBytes) {
    // "a|b" becomes "a b". The cut comes last because the limit counts CP949 bytes, where a Hangul
    // syllable takes two.
    QString s = text;
    s.replace(QLatin1Char('|'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return CutBytes(ToCp949(s), maxBytes);
}

QString CellText(const TSongRecord& s, int col) {
    switch (col) {
        case TFrmSongs::ColArtist:
            return FromCp949(s.Artist);
        case TFrmSongs::ColTitle:
            return FromCp949(s.Title);
        case TFrmSongs::ColCode:
            return FromCp949(s.VideoCode);
        case TFrmSongs::ColDuration:
            return FromCp949(s.Duration);
        // The tick, play and save columns carry no text; SongCellDelegate draws their pictures.
        default:
            return {};
    }
}

}  // namespace

// The grid's rows over the window's copy: the entries, then empty rows to type into.
class SongModel : public QAbstractTableModel {
public:
    // The model keeps no rows of its own, so a change to rows_ has to be announced through Reset,
    // AppendEntry or RowChanged.
    explicit SongModel(TFrmSongs* form) : QAbstractTableModel(form), form_(form) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid()) return 0;
        // At least one empty row follows the entries: 3 songs give 7 rows, 7 songs give 8.
        return std::max(kMinimumRows, int(form_->rows_.size()) + 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : TFrmSongs::ColCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // The empty rows have no record behind them; this test keeps the index into rows_ in
        // range.
        if (!form_->HasEntry(index.row())) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return CellText(form_->rows_[std::size_t(index.row())], index.column());
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return false;
        // The form may refuse the text or store it in another row, and it announces the change
        // itself, so no dataChanged is emitted here.
        form_->HygSongsCellEdited(index.column(), index.row(), value.toString());
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        const int c = index.column();
        // Relies on the four text columns having consecutive numbers. Empty rows are editable too,
        // which is how a new entry starts.
        if (c >= TFrmSongs::ColArtist && c <= TFrmSongs::ColDuration)
            f |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char8_t* captions[] = {u8"",         u8"가수", u8"곡명", u8"유튜브 코드",
                                            u8"재생시간", u8"▶",    u8"저장"};
        return Q(captions[section]);
    }
    // Called once rows_ has been replaced or reordered. The view drops its current cell and any
    // open editor and asks for everything again.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    // An entry is appended by `append`; the grid grows by a row when it must.
    template <class Append>
    void AppendEntry(Append append) {
        const int before = rowCount();
        // The grid needs a new row only when the entry would use up the last empty one. With 5
        // entries, 7 > 7 is false and an empty row is filled; with 6, 8 > 7 inserts row 7. The
        // result must agree with rowCount after the append, or the view loses track of the rows.
        const bool grows = int(form_->rows_.size()) + 2 > before;
        if (grows) beginInsertRows({}, before, before);
        append();
        if (grows) endInsertRows();
    }
    void RowChanged(int row) {
        emit dataChanged(index(row, 0), index(row, TFrmSongs::ColCount - 1));
    }

private:
    TFrmSongs* form_;
};

// The check, play and save pictures.
class SongCellDelegate : public QStyledItemDelegate {
public:
    explicit SongCellDelegate(TFrmSongs* form) : QStyledItemDelegate(form), form_(form) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base class paints background and selection first; the picture goes on top.
        QStyledItemDelegate::paint(p, option, index);
        const int row = index.row();
        if (!form_->HasEntry(row)) return;
        QPixmap picture;
        qreal opacity = 1.0;
        switch (index.column()) {
            case TFrmSongs::ColMark:
                picture = ResourcePixmap(form_->marks_[std::size_t(row)] ? "IMAGE_CHECKCLICK"
                                                                         : "IMAGE_CHECK");
                break;
            case TFrmSongs::ColPlay:
                picture = ResourcePixmap("IMAGE_PLAY");
                break;
            case TFrmSongs::ColSave:
                // Without a code there is nothing to save, so no picture. The play cell keeps its
                // picture, because it then opens a search.
                if (form_->rows_[std::size_t(row)].VideoCode.empty()) return;
                picture = ResourcePixmap("IMAGE_SAVE");
                // Faded while saving is unavailable; HygSongsClickAction ignores the click in that
                // state.
                if (!form_->savesAvailable_) opacity = 0.35;
                break;
            default:
                return;
        }
        if (picture.isNull()) return;
        // The opacity belongs to the painter, which goes on to draw other cells, so it must be
        // restored.
        p->save();
        p->setOpacity(opacity);
        const QRect r = option.rect;
        const QSize size = LogicalSize(picture);
        p->drawPixmap(r.left() + (r.width() - size.width()) / 2,
                      r.top() + (r.height() - size.height()) / 2, picture);
        p->restore();
    }

private:
    TFrmSongs* form_;
};

// Mouse and keys of HygSongs: the fixed check cells, the action cells, dragging an entry
// onto another, Enter moving on, the sort hint over the title row.
class SongGrid : public QTableView {
public:
    explicit SongGrid(TFrmSongs* form) : QTableView(form), form_(form) {
        setObjectName(QStringLiteral("HygSongs"));
        setMouseTracking(true);
        horizontalHeader()->setMouseTracking(true);
        horizontalHeader()->installEventFilter(this);
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(22);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        // Double-click is left out of the triggers because it plays the entry.
        setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setHighlightSections(false);
    }

    // Commits the open editor, as leaving the cell would.
    void FinishEdit() {
        // Committing runs setData and with it HygSongsCellEdited before this returns: by then the
        // text is in rows_ or has been refused.
        if (state() != EditingState) return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
        // No editor was found at the current cell; a focused widget inside the grid is taken for
        // it instead.
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
            commitData(focus);
            closeEditor(focus, QAbstractItemDelegate::NoHint);
        }
    }

    // On empty rows the play and save columns act as plain cells. An invalid index has column -1
    // and gives false, which mouseMoveEvent relies on.
    bool ActionCell(int col, int row) const {
        return form_->HasEntry(row) && (col == TFrmSongs::ColPlay || col == TFrmSongs::ColSave);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == horizontalHeader() && e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint pos = m->position().toPoint();
            ShowSortHint(horizontalHeader(), pos.x(), pos.y(),
                         horizontalHeader()->logicalIndexAt(pos), kSortableColumns);
        }
        return QTableView::eventFilter(watched, e);
    }

    void mousePressEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && index.isValid()) {
            const int col = index.column(), row = index.row();
            if (col == TFrmSongs::ColMark && form_->HasEntry(row)) {
                form_->HygSongsFixedCellClick(col, row);
                return;
            }
            if (ActionCell(col, row)) {
                // Never the current cell: the click acts and nothing else.
                form_->HygSongsClickAction(col, row);
                return;
            }
            // Notes where a drag could start; -1 rules it out for an empty row. The press still
            // goes on to the base class, so a plain click selects the cell.
            dragFrom_ = form_->HasEntry(row) ? row : -1;
            pressPos_ = e->position().toPoint();
        }
        QTableView::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint pos = e->position().toPoint();
        if ((e->buttons() & Qt::LeftButton) && dragFrom_ >= 0) {
            // Four pixels of travel tell a drag from an unsteady click: 2 across and 2 down
            // already count as 4.
            if (!dragging_ && (pos - pressPos_).manhattanLength() >= 4) {
                dragging_ = true;
                viewport()->setCursor(Qt::DragMoveCursor);
            }
            // The base class gets no moves during a drag, so the selection stays put.
            if (dragging_) return;
        }
        const QModelIndex index = indexAt(pos);
        viewport()->setCursor(ActionCell(index.column(), index.row()) ? Qt::PointingHandCursor
                                                                      : Qt::ArrowCursor);
        QTableView::mouseMoveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (dragging_) {
            // rowAt gives -1 where there is no row; HygSongsDragDrop tests both ends with
            // HasEntry. The drag state is cleared before the form acts.
            const int to = rowAt(e->position().toPoint().y());
            const int from = dragFrom_;
            dragging_ = false;
            dragFrom_ = -1;
            viewport()->setCursor(Qt::ArrowCursor);
            form_->HygSongsDragDrop(from, to);
            return;
        }
        dragFrom_ = -1;
        QTableView::mouseReleaseEvent(e);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && index.isValid() &&
            index.column() != TFrmSongs::ColMark && !ActionCell(index.column(), index.row())) {
            // The first press of the double-click has normally made the clicked cell current; the
            // clicked row is used when no cell is current.
            form_->HygSongsDblClick(currentIndex().isValid() ? currentIndex().row() : index.row());
            return;
        }
        QTableView::mouseDoubleClickEvent(e);
    }

    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Outside an editor, Enter steps right from artist to title to code. From the code column
        // on, the base class handles it.
        if (enter && state() != EditingState) {
            const QModelIndex current = currentIndex();
            if (current.isValid() && current.column() <= TFrmSongs::ColTitle) {
                setCurrentIndex(model()->index(current.row(), current.column() + 1));
                return;
            }
        }
        QTableView::keyPressEvent(e);
    }

    // Keys never make an action cell the current one.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        // A target outside the text columns is bent back into them: Right on the duration stays
        // there, and Left on the artist stays on the artist.
        QModelIndex next = QTableView::moveCursor(action, modifiers);
        if (next.isValid() && next.column() >= TFrmSongs::ColPlay)
            next = model()->index(next.row(), TFrmSongs::ColDuration);
        if (next.isValid() && next.column() == TFrmSongs::ColMark)
            next = model()->index(next.row(), TFrmSongs::ColArtist);
        return next;
    }

private:
    TFrmSongs* form_;
    int dragFrom_ = -1;
    bool dragging_ = false;
    QPoint pressPos_;
};

// ---- the window ----

bool EditPlaylist(QWidget* owner, std::vector<TSongRecord>& playlist, std::string& songList) {
    return EditPlaylist(owner, playlist, songList, {});
}

bool EditPlaylist(QWidget* owner, std::vector<TSongRecord>& playlist, std::string& songList,
                  const VideoSaveServices& services) {
    TFrmSongs form(owner, playlist, songList);
    // The window's list of saves lives as long as the window; closing stops them.
    std::unique_ptr<VideoSaves> saves;
    // `busy` decides whether this window can save videos: without it no VideoSaves is made and
    // nothing here listens to saveRequested.
    if (services.busy) {
        // `saves` is declared after `form` and so is destroyed before it, while the window it was
        // given still exists.
        saves = std::make_unique<VideoSaves>(&form, *services.busy);
        saves->SetAlerts(services.alerts);
        QObject::connect(&form, &TFrmSongs::saveRequested, saves.get(), &VideoSaves::SaveVideoFile);
        QObject::connect(saves.get(), &VideoSaves::status, &form, &TFrmSongs::ShowSaveStatus);
        if (services.balloon)
            QObject::connect(saves.get(), &VideoSaves::balloon, &form, services.balloon);
        // Finish emits closing before done, so the saves are told to stop while exec is still
        // running.
        QObject::connect(&form, &TFrmSongs::closing, saves.get(), &VideoSaves::StopAll);
        form.SetSavesAvailable(true);
    }
    form.exec();
    // After any other close the caller's list and name stay as they were; list files already saved
    // remain on disk.
    if (!form.ClosedWithOk()) return false;
    playlist = form.SongRows();
    songList = form.ChosenList();
    return true;
}

void TFrmSongs::SetSaveNameChooser(SaveNameChooser chooser) {
    SaveChooser() = std::move(chooser);
}

QString TFrmSongs::SearchAddress(const TSongRecord& song) {
    // If title or artist is empty, the joining blank would be left at one end; Trim removes it.
    const std::string query = Trim(song.Title + " " + song.Artist);
    return QString::fromStdString(Install().videoHost +
                                  "/results?search_query=" + UrlEncodeUtf8(query));
}

TFrmSongs::TFrmSongs(QWidget* owner, const std::vector<TSongRecord>& playlist,
                     const std::string& songList)
    : BorderlessWindow(owner,
                       [] {
                           TitleStyle s;
                           s.caption = Caption();
                           s.iconName = "IMAGE_DEMO";
                           s.minimizeButton = true;
                           s.maximizeButton = true;
                           return s;
                       }()),
      rows_(playlist),
      marks_(playlist.size(), false),
      songList_(songList) {
    setObjectName(QStringLiteral("FrmSongs"));
    setWindowTitle(Caption());
    // EditPlaylist keeps the form on its stack, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Enter belongs to the grid; Escape is the close button.
    SetTakesKeys(false);
    SetDoubleClickMaximizes(true);
    SetResizable(true, QSize(640, 360));
    setFont(ProgramFont(12));
    // 1 sorts ascending at the first click on a title; each sort flips the sign for the next.
    std::fill(std::begin(sortDirection_), std::end(sortDirection_), 1);

    auto makeButton = [this](const QString& text, const char* name, const QString& hint,
                             const char* picture) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        if (picture) b->setIcon(QIcon(ResourcePixmap(picture)));
        return b;
    };
    BtnAdd = makeButton(Q(u8"행추가"), "BtnAdd", Q(u8"새곡 추가"), "IMAGE_ADD");
    BtnDel = makeButton(Q(u8"삭제"), "BtnDel", Q(u8"곡삭제"), "IMAGE_DELETE");
    BtnSave = makeButton(Q(u8"저장"), "BtnSave", Q(u8"리스트 저장"), "IMAGE_SAVE");
    BtnYoutube = makeButton(Q(u8"유튜브로"), "BtnYoutube", Q(u8"유튜브로 이동"), "IMAGE_PLAY");
    BtnOk = makeButton(Q(u8"확인"), "BtnOk", QString(), "IMAGE_OK");
    CbSongList = new QComboBox(this);
    CbSongList->setObjectName(QStringLiteral("CbSongList"));
    CbSongList->setMinimumWidth(180);

    grid_ = new SongGrid(this);
    model_ = new SongModel(this);
    grid_->setModel(model_);
    auto* cells = new SongCellDelegate(this);
    // The text columns keep the grid's default delegate, which supplies their editors.
    for (int c : {int(ColMark), int(ColPlay), int(ColSave)})
        grid_->setItemDelegateForColumn(c, cells);
    for (int c = 0; c < ColCount; ++c) grid_->setColumnWidth(c, kColumnWidths[c]);
    grid_->horizontalHeader()->setStretchLastSection(false);
    CheckAll = new QCheckBox(grid_->horizontalHeader());
    CheckAll->setObjectName(QStringLiteral("CheckAll"));
    // Placed by hand over the tick column's empty title: 5 + 16 pixels fit its width of 24.
    CheckAll->setGeometry(5, 3, 16, 16);

    // The player goes in here after the first paint: the web engine takes its time.
    previewFrame_ = new QWidget(this);
    previewFrame_->setObjectName(QStringLiteral("PnlPreview"));
    previewFrame_->setFixedSize(320, 240);
    previewFrame_->setAutoFillBackground(true);
    QPalette black = previewFrame_->palette();
    black.setColor(QPalette::Window, Qt::black);
    previewFrame_->setPalette(black);
    new QVBoxLayout(previewFrame_);
    previewFrame_->layout()->setContentsMargins(0, 0, 0, 0);
    status_ = new StatusPanels(1, this);
    status_->setObjectName(QStringLiteral("StatusBar"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(BtnAdd);
    tools->addWidget(BtnDel);
    tools->addSpacing(12);
    tools->addWidget(CbSongList);
    tools->addWidget(BtnSave);
    tools->addWidget(BtnYoutube);
    tools->addStretch(1);
    tools->addWidget(BtnOk);
    auto* body = new QHBoxLayout;
    body->addWidget(grid_, 1);
    body->addWidget(previewFrame_);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 36, 8, 4);
    main->addLayout(tools);
    main->addLayout(body, 1);
    main->addWidget(status_);

    connect(BtnAdd, &QPushButton::clicked, this, &TFrmSongs::BtnAddClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmSongs::BtnDelClick);
    connect(BtnSave, &QPushButton::clicked, this, &TFrmSongs::BtnSaveClick);
    connect(BtnYoutube, &QPushButton::clicked, this, &TFrmSongs::BtnYoutubeClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmSongs::BtnOkClick);
    // `clicked`, unlike `toggled`, is not emitted by setChecked, so the calls that clear this box
    // from code leave marks_ alone.
    connect(CheckAll, &QCheckBox::clicked, this, &TFrmSongs::CheckAllClick);
    // `activated` comes from the user's choice, not from setCurrentIndex; selecting an item in
    // code therefore starts no load.
    connect(CbSongList, &QComboBox::activated, this, &TFrmSongs::CbSongListChange);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int col) { HygSongsFixedCellClick(col, -1); });

    // Must stay item 0: ChosenList turns index 0 into the empty name, which ReadPlaylist takes as
    // the default list. It also remains selected when songList_ names no file in the folder.
    CbSongList->addItem(Q(u8"원래 리스트"));
    for (const std::string& name : ListFileNames()) {
        CbSongList->addItem(FromCp949(name));
        if (name == songList_) CbSongList->setCurrentIndex(CbSongList->count() - 1);
    }
    // Shows the entries the caller passed in, not a fresh read of the selected file.
    Redisplay();
    grid_->setCurrentIndex(model_->index(0, ColArtist));

    QScreen* screen = owner && owner->screen() ? owner->screen() : QApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // On a 1280 by 800 area this is min(1060, 1240) by min(560, 760), so 1060 by 560.
    resize(std::min(1060, area.width() - 40), std::min(560, area.height() - 40));
    move(area.center() - rect().center());
}

TFrmSongs::~TFrmSongs() {
    // An editor still open commits as the grid goes: the list must still be here then.
    destroying_ = true;
    // Left to the base class, the grid would be deleted after rows_ and marks_ were gone. A late
    // commit still enters HygSongsCellEdited, where destroying_ turns it away.
    delete grid_;
}

void TFrmSongs::showEvent(QShowEvent* e) {
    BorderlessWindow::showEvent(e);
    QTimer::singleShot(0, this, [this] { EnsurePreview(); });
}

VideoPlayer* TFrmSongs::EnsurePreview() {
    // Made once, by the timer from showEvent or by a play click that comes sooner.
    if (!preview_) {
        preview_ = new VideoPlayer(previewFrame_);
        previewFrame_->layout()->addWidget(preview_);
        preview_->show();
        preview_->ShowVideo({});
    }
    return preview_;
}

QTableView* TFrmSongs::Grid() const {
    return grid_;
}

std::string TFrmSongs::ChosenList() const {
    const int i = CbSongList->currentIndex();
    return i <= 0 ? std::string() : ToCp949(CbSongList->itemText(i));
}

bool TFrmSongs::RowMarked(int row) const {
    return HasEntry(row) && marks_[std::size_t(row)];
}

QString TFrmSongs::StatusText() const {
    return status_->PanelText(0);
}

void TFrmSongs::ShowSaveStatus(const QString& text) {
    SetStatusPanel(status_, 0, text);
}

void TFrmSongs::SetSavesAvailable(bool on) {
    savesAvailable_ = on;
    grid_->viewport()->update();
}

// Call after rows_ was replaced or reordered. marks_ must match it in length before the reset,
// because the delegate indexes both by row. All ticks are lost.
void TFrmSongs::Redisplay() {
    marks_.assign(rows_.size(), false);
    model_->Reset();
    CheckAll->setChecked(false);
    BtnDel->setEnabled(!rows_.empty());
}

void TFrmSongs::ClearMarks() {
    CheckAll->setChecked(false);
    std::fill(marks_.begin(), marks_.end(), false);
    grid_->viewport()->update();
}

void TFrmSongs::FinishEdit() {
    grid_->FinishEdit();
}

void TFrmSongs::HygSongsCellEdited(int col, int row, const QString& text) {
    if (destroying_ || col < ColArtist || col > ColDuration || row < 0) return;
    // Blank text is no edit: the old value stays, and an empty row whose editor was merely opened
    // gets no entry.
    if (text.trimmed().isEmpty()) return;
    // Checked before a new entry is made, so a refused code leaves no half-filled row behind.
    if (col == ColCode && !IsValidVideoCode(ToCp949(text))) {
        WarnBox(this, Q(u8"유튜브 코드는 영문, 숫자, '-', '_'로만 되어 있습니다."), Caption());
        return;
    }
    if (!HasEntry(row)) {
        // Whatever empty row was typed in, the value goes to a new entry at the end.
        TSongRecord fresh;
        fresh.Key = NextSongKey(rows_);
        // Both vectors grow inside the model's insert step, so they have equal length when the
        // view asks for the new row.
        model_->AppendEntry([&] {
            rows_.push_back(std::move(fresh));
            marks_.push_back(false);
        });
        row = int(rows_.size()) - 1;
    }
    // Taken after the append, which may move the vector's storage and invalidate an earlier
    // reference.
    TSongRecord& s = rows_[std::size_t(row)];
    switch (col) {
        case ColArtist:
            s.Artist = CleanField(text, kSongArtistBytes);
            break;
        case ColTitle:
            s.Title = CleanField(text, kSongTitleBytes);
            break;
        case ColCode:
            s.VideoCode = CleanField(text, kSongCodeBytes);
            break;
        case ColDuration:
            s.Duration = CleanField(text, kSongDurationBytes);
            // Kept in step with the text, because sorting by duration compares PlaySeconds.
            s.PlaySeconds = PlaySecondsOf(s.Duration);
            break;
    }
    // A new entry begun in another column, such as the title, gets this default artist.
    if (s.Artist.empty()) s.Artist = K(u8"그사람");
    changed_ = true;
    model_->RowChanged(row);
    BtnDel->setEnabled(true);
    // This runs inside the grid's own commit, so the current cell is moved after the event is
    // done. It matters when the text went to another row than the one typed in. Tied to grid_, the
    // call lapses if the grid is deleted.
    QTimer::singleShot(0, grid_, [this, row, col] {
        if (grid_->currentIndex().row() != row) grid_->setCurrentIndex(model_->index(row, col));
    });
}

void TFrmSongs::HygSongsClickAction(int col, int row) {
    if (!HasEntry(row)) return;
    const TSongRecord& s = rows_[std::size_t(row)];
    if (col == ColPlay) {
        if (s.VideoCode.empty()) {
            OpenInChrome(this, Q(u8"구글캘린더"), SearchAddress(s), QStringLiteral("YouTube"));
            return;
        }
        // Codes typed here were checked on entry; this catches those that came from a list file or
        // the caller.
        if (!IsValidVideoCode(s.VideoCode)) {
            WarnBox(this, Q(u8"유튜브 코드는 영문, 숫자, '-', '_'로만 되어 있습니다."), Caption());
            return;
        }
        // Also makes sure that preview_ is set for the next line if the deferred creation has not
        // run yet.
        EnsurePreview()->StopVideo();
        preview_->ShowVideo(s.VideoCode);
    } else if (col == ColSave) {
        if (s.VideoCode.empty() || !savesAvailable_) return;
        if (!IsValidVideoCode(s.VideoCode)) {
            WarnBox(this, Q(u8"유튜브 코드는 영문, 숫자, '-', '_'로만 되어 있습니다."), Caption());
            return;
        }
        // Only a request: EditPlaylist connects it to VideoSaves, which does the work.
        emit saveRequested(FromCp949(s.VideoCode), FromCp949(s.Artist), FromCp949(s.Title));
    }
}

void TFrmSongs::HygSongsDblClick(int row) {
    HygSongsClickAction(ColPlay, row);
}

// The row picks the job: from 0 up the entry's tick is toggled, and -1 sorts by the clicked title.
void TFrmSongs::HygSongsFixedCellClick(int col, int row) {
    if (row >= 0) {
        if (col != ColMark || !HasEntry(row)) return;
        const bool marked = !marks_[std::size_t(row)];
        marks_[std::size_t(row)] = marked;
        // One tick removed means not all are set, so the box in the title row is cleared. Ticking
        // the last open row does not set it.
        if (!marked) CheckAll->setChecked(false);
        model_->RowChanged(row);
        return;
    }
    if (col != ColArtist && col != ColTitle && col != ColDuration) return;
    // Sorting moves the songs, so an editor left open would commit its text to whichever song took
    // its row.
    FinishEdit();
    const int direction = sortDirection_[col];
    // Gives a negative, zero or positive result. Durations compare by seconds, since as text
    // "10:00" (601) would come before "9:59" (600).
    auto key = [col](const TSongRecord& a, const TSongRecord& b) {
        if (col == ColDuration)
            return a.PlaySeconds < b.PlaySeconds ? -1 : a.PlaySeconds > b.PlaySeconds;
        return CompareTextNoCase(col == ColArtist ? a.Artist : a.Title,
                                 col == ColArtist ? b.Artist : b.Title);
    };
    // The factor reverses the order. Equal songs give 0 either way and keep their places, so
    // sorting by title and then by artist leaves the titles in order within an artist.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const TSongRecord& a, const TSongRecord& b) {
        return key(a, b) * direction < 0;
    });
    sortDirection_[col] = -direction;
    // marks_ was not sorted along with the songs, so the ticks are cleared instead of landing on
    // other rows.
    Redisplay();
    grid_->scrollToTop();
}

void TFrmSongs::HygSongsDragDrop(int from, int to) {
    // Dropping on an empty row or on itself leaves the list as it is.
    if (!HasEntry(from) || !HasEntry(to) || from == to) return;
    // The two songs trade places; the rows between them do not shift.
    std::swap(rows_[std::size_t(from)], rows_[std::size_t(to)]);
    // vector<bool> hands out proxy objects, not bool references, so its own static swap is needed.
    // The ticks move with their songs.
    std::vector<bool>::swap(marks_[std::size_t(from)], marks_[std::size_t(to)]);
    model_->RowChanged(from);
    model_->RowChanged(to);
}

void TFrmSongs::CheckAllClick() {
    // Ticks are read by the delegate and are not model data, so a repaint is enough.
    std::fill(marks_.begin(), marks_.end(), CheckAll->isChecked());
    grid_->viewport()->update();
}

void TFrmSongs::BtnAddClick() {
    FinishEdit();
    // The row below the last entry is always there and empty.
    const int row = int(rows_.size());
    const QModelIndex cell = model_->index(row, ColArtist);
    grid_->setCurrentIndex(cell);
    grid_->scrollTo(cell);
    grid_->setFocus();
    // No entry exists yet: HygSongsCellEdited makes it when text is committed, so an abandoned
    // edit leaves the list alone.
    grid_->edit(cell);
}

void TFrmSongs::BtnDelClick() {
    FinishEdit();
    if (rows_.empty()) return;
    int ticked = int(std::count(marks_.begin(), marks_.end(), true));
    // With nothing ticked, the current row is ticked in its place and then follows the same path
    // as a ticked one.
    if (ticked == 0) {
        const int current = grid_->currentIndex().row();
        if (!HasEntry(current)) return;
        marks_[std::size_t(current)] = true;
        ticked = 1;
    }
    QString question;
    if (ticked == 1) {
        // The count of 1 guarantees a hit, so the index below is valid.
        const auto it = std::find(marks_.begin(), marks_.end(), true);
        const TSongRecord& s = rows_[std::size_t(it - marks_.begin())];
        question = Q(u8"'%1' 목록을 삭제하시겠습니까?").arg(FromCp949(s.Title));
    } else {
        question = Q(u8"'목록 %1개'를 삭제하시겠습니까?").arg(ticked);
    }
    if (AskBox(this, question, Caption()) == BoxAnswer::Yes) {
        // The unticked songs keep their order. marks_ still has the old length here; Redisplay
        // brings it into line.
        std::vector<TSongRecord> kept;
        kept.reserve(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (!marks_[i]) kept.push_back(std::move(rows_[i]));
        rows_ = std::move(kept);
        changed_ = true;
    }
    // Runs after a No as well, so the ticks are cleared either way.
    Redisplay();
}

void TFrmSongs::BtnYoutubeClick() {
    OpenInChrome(this, Q(u8"구글캘린더"), QString::fromStdString(Install().videoHost),
                 QStringLiteral("YouTube"));
}

void TFrmSongs::CbSongListChange() {
    FinishEdit();
    LoadChosenList();
}

void TFrmSongs::LoadChosenList() {
    // Choosing one list (ticket 1) and then another (ticket 2) makes a late first answer find 1 !=
    // 2 and stop. SaveToFile raises the number too, so a pending answer can't replace the list
    // just saved.
    const unsigned ticket = ++listTicket_;
    // Read from the combo now, because the request runs off the UI thread and must not touch
    // widgets.
    const std::string name = ChosenList();
    // The default list is a request; a later choice makes this answer void.
    RunRequest(
        this, [name] { return LoadPlaylist(name); },
        [this, ticket](std::vector<TSongRecord> songs) {
            if (ticket != listTicket_) return;
            // Equal to listTicket_ when the latest choice has been answered.
            listAnswered_ = ticket;
            rows_ = std::move(songs);
            Redisplay();
            grid_->scrollToTop();
        });
}

// Stops at the first blank field, row by row and left to right, and makes its cell current. An
// empty list passes.
bool TFrmSongs::CheckRows() {
    FinishEdit();
    static const char8_t* what[] = {u8"가수를", u8"제목을", u8"유듀브 코드를",
                                    u8"재생길이(분:초)를"};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TSongRecord& s = rows_[i];
        // Must follow the column order, as `f` picks the field, its label and its cell: f = 2 is
        // the code.
        const std::string* fields[] = {&s.Artist, &s.Title, &s.VideoCode, &s.Duration};
        for (int f = 0; f < 4; ++f) {
            if (!Trim(*fields[f]).empty()) continue;
            WarnBox(this, Q(u8"%1 입력하세요.").arg(Q(what[f])), Caption());
            grid_->setCurrentIndex(model_->index(int(i), ColArtist + f));
            grid_->setFocus();
            return false;
        }
    }
    return true;
}

bool TFrmSongs::SaveToFile() {
    const QString folder = QString::fromStdString(ProgramFolder());
    const QString proposed = FromCp949(ProposedListName());
    QString chosen;
    if (SaveChooser()) {
        chosen = SaveChooser()(this, folder, proposed);
    } else {
        chosen = QFileDialog::getSaveFileName(this, Caption(), folder + proposed,
                                              Q(u8"재생 목록 (*.lst)"));
    }
    // Cancelling changes nothing; like a refused name or a failed write, it returns before the
    // combo, the rows or changed_ are touched.
    if (chosen.isEmpty()) return false;
    // Always the program folder, whichever folder the dialog was in.
    const std::string name = ToCp949(QFileInfo(chosen).fileName());
    if (!IsPlainListName(name)) {
        WarnBox(this, Q(u8"목록 파일 이름이 올바르지 않습니다."), Caption());
        return false;
    }
    if (!SavePlaylist(name, rows_)) {
        WarnBox(this, Q(u8"목록을 저장하지 못했습니다."), Caption());
        return false;
    }
    const QString item = FromCp949(name);
    int index = CbSongList->findText(item);
    // findText gives -1 for a new name, and 0 is the default list, which is no file. In both cases
    // the name is added at the end.
    if (index < 1) {
        CbSongList->addItem(item);
        index = CbSongList->count() - 1;
    }
    CbSongList->setCurrentIndex(index);
    // Read back so that the grid shows the entries as the file gives them; if that fails, the rows
    // in memory stay.
    PlaylistRead again = ReadPlaylist(name);
    if (again.status == PlaylistStatus::Ok) rows_ = std::move(again.songs);
    // Voids a list request still under way.
    ++listTicket_;
    listAnswered_ = listTicket_;
    Redisplay();
    // Reached only after a successful write, so a cancelled or failed save leaves the question for
    // closing.
    changed_ = false;
    return true;
}

void TFrmSongs::BtnSaveClick() {
    if (!CheckRows()) return;
    SaveToFile();
}

void TFrmSongs::AskToSave() {
    // Comes first because this commit may be what sets changed_.
    FinishEdit();
    if (!changed_) return;
    if (AskBox(this, Q(u8"바뀐 내용을 저장하시겠습니까?"), Caption()) == BoxAnswer::Yes &&
        CheckRows())
        SaveToFile();
}

// Runs once per window. finishing_ is set before closing and done, so a reject or closeEvent they
// bring about goes to the base class and does not ask to save again.
void TFrmSongs::Finish(bool ok) {
    if (finishing_) return;
    finishing_ = true;
    closedWithOk_ = ok;
    if (preview_) preview_->StopVideo();
    emit closing();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TFrmSongs::BtnOkClick() {
    AskToSave();
    // The edited rows go back to the caller even when the user declined to save them to a file.
    Finish(true);
}

void TFrmSongs::BtnCloseClick() {
    AskToSave();
    Finish(false);
}

// Until Finish has begun, a reject such as Escape takes the close button's way, with its question
// about changes.
void TFrmSongs::reject() {
    if (finishing_) {
        BorderlessWindow::reject();
        return;
    }
    BtnCloseClick();
}

void TFrmSongs::closeEvent(QCloseEvent* e) {
    if (finishing_) {
        BorderlessWindow::closeEvent(e);
        return;
    }
    // The window manager's close is the close button.
    e->ignore();
    BtnCloseClick();
}

}  // namespace tolvan
