/*
 * Shows a video by loading an empty document and then writing a generated page into it by script.
 * ShowVideo prepares the page and navigates, LoadFinished writes it, and the script's answer emits
 * pageWritten. Each show or stop raises generation_, and an answer that carries an older number is
 * ignored. view_ can be null, so the methods check it before use.
 */
#include "playlist/ui/video_player.h"

#include <QPalette>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include "base/install.h"
#include "gui/qtext.h"
#include "gui/resources.h"
#include "gui/web.h"
#include "gui/web_backend.h"
#include "playlist/playlist_store.h"

namespace tolvan {

namespace {

constexpr char kPublicVideoHost[] = "https://www.youtube.com";

QString ScriptTemplate() {
    std::vector<std::string> lines;
    try {
        LoadResourceItem(kTxt, "YOUTUBE_SCRIPT", lines);
    } catch (const ResourceError&) {
        // An unreadable resource becomes an empty template, which VideoPage turns into the black
        // page instead of passing the exception on.
        return {};
    }
    return FromCp949(Join(lines, "\n"));
}

}  // namespace

QString BlackPage() {
    return QStringLiteral("<html><body bgcolor=\"#0\"></body></html>");
}

QString VideoPage(const std::string& code) {
    // Only the site's code characters reach the page, so a code never becomes markup.
    if (!IsValidVideoCode(code)) return BlackPage();
    QString page = ScriptTemplate();
    if (page.isEmpty() || !page.contains(QLatin1String("%s"))) return BlackPage();
    // Only the first "%s" gives way to the code; the 2 is the length of the placeholder.
    page.replace(page.indexOf(QLatin1String("%s")), 2, QString::fromStdString(code));
    // The resource names the public site; an installation may point the video host elsewhere.
    const QString host = QString::fromStdString(Install().videoHost).toHtmlEscaped();
    if (!host.isEmpty() && host != QLatin1String(kPublicVideoHost))
        page.replace(QLatin1String(kPublicVideoHost), host);
    return page;
}

VideoPlayer::VideoPlayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("YouTubePlayer"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebViewEvents events;
    // The load's success flag is ignored: whether a page gets written depends on writePending_
    // alone.
    events.loadFinished = [this](bool) { LoadFinished(); };
    // Nothing the player page does opens windows or dialogs.
    events.newWindow = [] { return nullptr; };
    events.dialogsAllowed = [] { return false; };
    view_ = CreateEmbeddedWebView(this, events);
    if (view_) layout->addWidget(view_->Widget());
}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::ShowVideo(const std::string& code) {
    ++generation_;
    pendingPage_ = VideoPage(code);
    shownCode_ = IsValidVideoCode(code) ? QString::fromStdString(code) : QString();
    // Set before Navigate, so that a load finishing during that call already finds the page to
    // write. An invalid code takes the same path, with the black page and an empty shownCode_.
    writePending_ = true;
    ready_ = false;
    if (view_) view_->Navigate(QUrl(QStringLiteral("about:blank")));
}

void VideoPlayer::LoadFinished() {
    if (!writePending_ || !view_) return;
    // Cleared first so that one ShowVideo writes one page; later loads, such as the blank one
    // StopVideo asks for, write nothing.
    writePending_ = false;
    const int generation = generation_;
    const QString script = QStringLiteral("document.open();document.write(%1);document.close();")
                               .arg(JsStringLiteral(pendingPage_));
    view_->RunScript(script, [this, generation](const QVariant&) {
        if (generation != generation_) return;
        ready_ = true;
        emit pageWritten(shownCode_);
    });
}

void VideoPlayer::StopVideo() {
    if (!view_) return;
    const int generation = ++generation_;
    // A stop before the load has finished also cancels the page still waiting to be written.
    writePending_ = false;
    shownCode_.clear();
    // The script answers true only when the body contains "embed" in either case, so a black page
    // is left as it is and not reloaded.
    const QString script = QStringLiteral(
        "(function(){var b=document.body;if(!b||!/embed/i.test(b.innerHTML))return false;"
        "var e=document.getElementsByTagName('embed');if(e.length)e[0].src=0;return true;})()");
    view_->RunScript(script, [this, generation](const QVariant& had) {
        // A written page reloads as the empty document it was written into.
        if (generation == generation_ && had.toBool())
            view_->Navigate(QUrl(QStringLiteral("about:blank")));
    });
}

void VideoPlayer::RunScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (view_) {
        view_->RunScript(script, std::move(done));
    } else if (done) {
        // Without a view the callback still runs, at once and with an invalid QVariant, so a
        // caller waiting for the answer can go on.
        done(QVariant());
    }
}

}  // namespace tolvan
