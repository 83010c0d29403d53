/*
 * Plays a list of videos in the cover panel while the lock is on and moves to the next one by
 * timer when continuous play is ticked. Start loads the stored list by a request and fills the
 * chooser; from then on songIndex_ is the position that chooser, timer and player follow. A user's
 * choice, the timer, the check box, the edit button and locking lead to CbSongsChange, which shows
 * the entry and does nothing while unlocked. LockApplied drops the player on unlocking, and Exit
 * puts the position and the tick back into the settings.
 */
#include "app/playlist_controller.h"

#include <algorithm>
#include <climits>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

#include "base/settings.h"
#include "gui/async.h"
#include "gui/dialogs.h"
#include "gui/qtext.h"
#include "playlist/ui/mgrsongs.h"
#include "playlist/ui/video_player.h"

namespace tolvan {

PlaylistController::PlaylistController(QWidget* window, QWidget* pnlCover, QComboBox* cbSongs,
                                       QCheckBox* chkNext, QAbstractButton* btnSong,
                                       std::function<bool()> locked)
    : QObject(window),
      window_(window),
      pnlCover_(pnlCover),
      cbSongs_(cbSongs),
      chkNext_(chkNext),
      btnSong_(btnSong),
      locked_(std::move(locked)),
      editor_([this](QWidget* owner, std::vector<TSongRecord>& songs, std::string& songList) {
          return EditPlaylist(owner, songs, songList, saveServices_);
      }) {
    tmrNext_.setSingleShot(true);
    tmrNext_.setObjectName(QStringLiteral("TmrNext"));
    connect(&tmrNext_, &QTimer::timeout, this, &PlaylistController::TmrNextTimer);
    // The user's choice only: the program's own selections do not restart the entry.
    connect(cbSongs_, &QComboBox::activated, this, [this] { CbSongsChange(); });
    // clicked is not emitted by setChecked, so restoring the tick in Start does not run
    // ChkNextClick.
    connect(chkNext_, &QAbstractButton::clicked, this, [this] { ChkNextClick(); });
    connect(btnSong_, &QAbstractButton::clicked, this, [this] { BtnSongClick(); });
    auto* layout = new QVBoxLayout(pnlCover_);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PlaylistController::Start() {
    songIndex_ = Settings().songIndex;
    chkNext_->setChecked(Settings().autoPlay);
    // The default list is a request: the window comes up without waiting for it.
    RunRequest(
        this, [songList = Settings().songList] { return LoadStartPlaylist(songList); },
        [this, songList = Settings().songList](std::vector<TSongRecord> songs) {
            SetPlaylist(std::move(songs));
            loaded_ = true;
            emit playlistLoaded();
            // A lock that came before the list found no entry to show, so the entry is shown now.
            if (locked_()) CbSongsChange();
            // Only a file of the program folder is read; the default list stands in.
            if (!songList.empty() && !IsPlainListName(songList))
                WarnBox(window_,
                        Q(u8"재생 목록 파일 이름이 올바르지 않아 기본 목록을 재생합니다: %1")
                            .arg(FromCp949(songList)));
        });
}

// Example: stored index 7 with five entries becomes 0; an empty list gives -1, which also means no
// selection in the chooser.
void PlaylistController::SetPlaylist(std::vector<TSongRecord> songs) {
    playlist_ = std::move(songs);
    // A stored index past the list's end (another list since) starts at the first entry.
    if (songIndex_ < 0 || songIndex_ >= int(playlist_.size()))
        songIndex_ = playlist_.empty() ? -1 : 0;
    FillChooser();
}

void PlaylistController::FillChooser() {
    cbSongs_->clear();
    for (const auto& s : playlist_) cbSongs_->addItem(FromCp949(SongCaption(s)));
    cbSongs_->setCurrentIndex(songIndex_);
    cbSongs_->setEnabled(!playlist_.empty());
}

VideoPlayer* PlaylistController::EnsurePlayer() {
    if (!player_) {
        player_ = new VideoPlayer(pnlCover_);
        pnlCover_->layout()->addWidget(player_);
        player_->show();
    }
    return player_;
}

void PlaylistController::ArmTimer() {
    if (songIndex_ < 0 || songIndex_ >= int(playlist_.size())) return;
    // QTimer counts in int milliseconds; a running time is at least a second.
    const long long ms = std::clamp<long long>(
        1000LL * playlist_[std::size_t(songIndex_)].PlaySeconds, 1000, INT_MAX);
    // 215 seconds give 215000 ms, 0 gives 1000, and 3000000 seconds are cut to INT_MAX; starting
    // the timer is left to CbSongsChange.
    tmrNext_.setInterval(int(ms));
}

void PlaylistController::CbSongsChange() {
    if (!locked_()) return;
    const int chosen = cbSongs_->currentIndex();
    if (chosen >= 0 && chosen != songIndex_) songIndex_ = chosen;
    cbSongs_->setCurrentIndex(songIndex_);
    VideoPlayer* player = EnsurePlayer();
    player->StopVideo();
    const bool hasEntry = songIndex_ >= 0 && songIndex_ < int(playlist_.size());
    player->ShowVideo(hasEntry ? playlist_[std::size_t(songIndex_)].VideoCode : std::string());
    if (chkNext_->isChecked()) ArmTimer();
    if (chkNext_->isChecked() && hasEntry) {
        // start() on a running timer begins again, so the new entry gets its full time.
        tmrNext_.start();
    } else {
        tmrNext_.stop();
    }
}

void PlaylistController::TmrNextTimer() {
    tmrNext_.stop();
    if (playlist_.empty()) return;
    songIndex_ = songIndex_ + 1 >= int(playlist_.size()) ? 0 : songIndex_ + 1;
    // CbSongsChange takes the chooser's index over songIndex_, so the chooser must move first or
    // the old entry would come back.
    cbSongs_->setCurrentIndex(songIndex_);
    CbSongsChange();
}

void PlaylistController::ChkNextClick() {
    if (songIndex_ == -1) return;
    if (chkNext_->isChecked()) {
        ArmTimer();
        CbSongsChange();
    }
    // Off: the current video plays on.
    if (!chkNext_->isChecked() || !locked_() || playlist_.empty()) tmrNext_.stop();
}

void PlaylistController::BtnSongClick() {
    if (locked_() && player_) {
        player_->StopVideo();
        player_->ShowVideo({});
    }
    tmrNext_.stop();
    std::string songList = Settings().songList;
    // The editor works on copies, so a cancel leaves the playlist and the stored list name as they
    // were.
    std::vector<TSongRecord> songs = playlist_;
    if (editor_ && editor_(window_, songs, songList)) {
        Settings().songList = songList;
        songIndex_ = 0;
        SetPlaylist(std::move(songs));
    }
    CbSongsChange();
}

// locked_() must already return true when this is called with true, or CbSongsChange returns
// without playing.
void PlaylistController::LockApplied(bool locked) {
    if (locked) {
        CbSongsChange();
        return;
    }
    tmrNext_.stop();
    if (player_) {
        player_->StopVideo();
        // The engine's page process goes with the view: unlocked, nothing holds its memory.
        player_->deleteLater();
        // deleteLater destroys the player only later; clearing the pointer now lets a quick new
        // lock make a fresh one.
        player_ = nullptr;
    }
}

void PlaylistController::Exit() {
    tmrNext_.stop();
    if (player_) player_->StopVideo();
    Settings().autoPlay = chkNext_->isChecked();
    // Before the list arrives the chooser has no selection, and saving that would lose the stored
    // position.
    if (loaded_ && cbSongs_->count() > 0) Settings().songIndex = cbSongs_->currentIndex();
}

}  // namespace tolvan
