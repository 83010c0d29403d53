// "재생 목록 관리": the playlist window. It edits a copy of the playlist, previews videos,
// chooses and saves list files, and hands the copy back on OK.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "gui/borderless.h"
#include "playlist/playlist_store.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;

namespace tolvan {

class Alerts;
class BusyState;
class SongGrid;
class SongModel;
class SongCellDelegate;
class StatusPanels;
class VideoPlayer;

// EditPlaylist: shows the window modally to `owner`'s window. On OK `playlist` becomes the
// window's list and `songList` the chosen list file ("" for the default list); true.
bool EditPlaylist(QWidget* owner, std::vector<TSongRecord>& playlist, std::string& songList);

// What the save cells need from the main window: the tray's busy state and balloons, and
// the alert popups. Without a busy state the save cells stay disabled.
struct VideoSaveServices {
    BusyState* busy = nullptr;
    Alerts* alerts = nullptr;
    std::function<void(const QString& text, int ms)> balloon;
};
bool EditPlaylist(QWidget* owner, std::vector<TSongRecord>& playlist, std::string& songList,
                  const VideoSaveServices& saves);

class TFrmSongs : public BorderlessWindow {
    Q_OBJECT
public:
    enum Col { ColMark = 0, ColArtist, ColTitle, ColCode, ColDuration, ColPlay, ColSave, ColCount };

    TFrmSongs(QWidget* owner, const std::vector<TSongRecord>& playlist,
              const std::string& songList);
    ~TFrmSongs() override;

    const std::vector<TSongRecord>& SongRows() const { return rows_; }
    bool Changed() const { return changed_; }
    bool ClosedWithOk() const { return closedWithOk_; }
    // The list file chosen in CbSongList, "" for the default list.
    std::string ChosenList() const;
    // No list of the chooser is on its way.
    bool ListSettled() const { return listTicket_ == listAnswered_; }
    bool RowMarked(int row) const;
    QTableView* Grid() const;
    // The preview player, made after the first paint.
    VideoPlayer* Preview() const { return preview_; }
    QString StatusText() const;

    // The search page of the video site for an entry without a code.
    static QString SearchAddress(const TSongRecord& song);
    // The file dialog of the save; replaced in tests. Empty: cancelled.
    using SaveNameChooser =
        std::function<QString(QWidget* owner, const QString& folder, const QString& proposed)>;
    static void SetSaveNameChooser(SaveNameChooser chooser);

    // The save cells do something once saving a video is wired in.
    void SetSavesAvailable(bool on);
    // The status bar text of a running save.
    void ShowSaveStatus(const QString& text);

    // Handlers of the form.
    void HygSongsCellEdited(int col, int row, const QString& text);
    void HygSongsClickAction(int col, int row);  // the play and save cells
    void HygSongsDblClick(int row);
    // A title cell (row < 0) sorts; the check cell of an entry row toggles its mark.
    void HygSongsFixedCellClick(int col, int row);
    void HygSongsDragDrop(int from, int to);
    void CheckAllClick();
    void BtnAddClick();
    void BtnDelClick();
    void BtnYoutubeClick();
    void CbSongListChange();
    bool CheckRows();
    void BtnSaveClick();
    void BtnOkClick();
    void BtnCloseClick();
    // Escape and every other rejection are the close button.
    void reject() override;

    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnYoutube = nullptr;
    QPushButton* BtnOk = nullptr;
    QComboBox* CbSongList = nullptr;
    QCheckBox* CheckAll = nullptr;

signals:
    void saveRequested(const QString& videoCode, const QString& artist, const QString& title);
    void closing();

protected:
    void OnCloseButton() override { BtnCloseClick(); }
    void OnEscape() override { BtnCloseClick(); }
    void OnEnter() override {}
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class SongGrid;
    friend class SongModel;
    friend class SongCellDelegate;
    bool HasEntry(int row) const { return row >= 0 && row < int(rows_.size()); }
    void Redisplay();
    void ClearMarks();
    void FinishEdit();
    void LoadChosenList();
    bool SaveToFile();
    // The close question; the window closes whatever the answer.
    void AskToSave();
    void Finish(bool ok);
    VideoPlayer* EnsurePreview();

    std::vector<TSongRecord> rows_;
    std::vector<bool> marks_;
    std::string songList_;
    bool changed_ = false;
    bool closedWithOk_ = false;
    bool finishing_ = false;
    bool destroying_ = false;
    bool savesAvailable_ = false;
    int sortDirection_[ColCount];
    unsigned listTicket_ = 0;
    unsigned listAnswered_ = 0;
    SongGrid* grid_ = nullptr;
    SongModel* model_ = nullptr;
    QWidget* previewFrame_ = nullptr;
    VideoPlayer* preview_ = nullptr;
    StatusPanels* status_ = nullptr;
};

}  // namespace tolvan
