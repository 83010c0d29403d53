// The embedded video player of the lock cover and of the playlist window's preview: a web
// view that shows the player page of one video code, or a black page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>
#include <QWidget>

class QVariant;

namespace tolvan {

class WebViewBackend;

// The player page for a code: "YOUTUBE_SCRIPT" with the code, its player taken from the
// installed video host; the black page for an empty code or one that is not a code.
QString VideoPage(const std::string& code);
QString BlackPage();

class VideoPlayer : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlayer(QWidget* parent);
    ~VideoPlayer() override;

    // Goes to an empty document first and writes the page into it from memory.
    void ShowVideo(const std::string& code);
    // When the page plays a video: its player's source is emptied and the page reloaded.
    void StopVideo();

    // The code whose page was asked for last (empty: the black page or stopped).
    QString ShownCode() const { return shownCode_; }
    // The last page asked for is written into the document.
    bool PageReady() const { return ready_; }
    bool CanShowPages() const { return view_ != nullptr; }
    void RunScript(const QString& script, std::function<void(const QVariant&)> done);

signals:
    void pageWritten(const QString& code);

private:
    void LoadFinished();

    std::unique_ptr<WebViewBackend> view_;
    QString pendingPage_;
    bool writePending_ = false;
    bool ready_ = false;
    QString shownCode_;
    int generation_ = 0;  // a newer show or stop makes older answers void
};

}  // namespace tolvan
