// The main window's player: the playlist, the cover panel's video player, the chooser
// CbSongs, continuous play (ChkNext, TmrNext) and the playlist window's button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "playlist/playlist_store.h"
#include "playlist/ui/mgrsongs.h"
#include "playlist/ui/video_player.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QWidget;

namespace tolvan {

class PlaylistController : public QObject {
    Q_OBJECT
public:
    PlaylistController(QWidget* window, QWidget* pnlCover, QComboBox* cbSongs, QCheckBox* chkNext,
                       QAbstractButton* btnSong, std::function<bool()> locked);

    // Start: SongIndex and AutoPlay from the settings, the list read off the UI thread.
    void Start();
    // The list has arrived (tests wait for it).
    bool Loaded() const { return loaded_; }
    const std::vector<TSongRecord>& Playlist() const { return playlist_; }
    int SongIndex() const { return songIndex_; }
    // The lock cover's player; null until the first lock and after unlocking.
    VideoPlayer* Player() const { return player_; }
    QTimer& TmrNext() { return tmrNext_; }

    // Handlers named in the form.
    void CbSongsChange();
    void TmrNextTimer();
    void ChkNextClick();
    void BtnSongClick();
    // The lock mode switched: locking plays the chosen entry, unlocking stops it.
    void LockApplied(bool locked);
    // Exit: the player stops; SongIndex and AutoPlay go to the settings in memory.
    void Exit();

    // The playlist window's edit; replaced in tests. True on OK.
    using Editor = std::function<bool(QWidget* owner, std::vector<TSongRecord>& playlist,
                                      std::string& songList)>;
    void SetEditor(Editor editor) { editor_ = std::move(editor); }
    // What the playlist window's save cells use (the tray, the popups).
    void SetSaveServices(VideoSaveServices services) { saveServices_ = std::move(services); }

signals:
    void playlistLoaded();

private:
    void SetPlaylist(std::vector<TSongRecord> songs);
    void FillChooser();
    void ArmTimer();
    VideoPlayer* EnsurePlayer();

    QWidget* window_;
    QWidget* pnlCover_;
    QComboBox* cbSongs_;
    QCheckBox* chkNext_;
    QAbstractButton* btnSong_;
    std::function<bool()> locked_;
    Editor editor_;
    VideoSaveServices saveServices_;
    std::vector<TSongRecord> playlist_;
    int songIndex_ = 0;
    bool loaded_ = false;
    QPointer<VideoPlayer> player_;
    QTimer tmrNext_;
};

}  // namespace tolvan
