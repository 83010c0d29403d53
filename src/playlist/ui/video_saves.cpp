/*
 * Runs video saves side by side and links their signals to the window's busy state, status texts,
 * alerts and format dialog. SaveVideoFile checks the code, asks for the format, then creates and
 * starts a TSaveObj. An MP4 save comes back through OnAlarm for a choice of format. Success,
 * failure and a cancelled choice all end in FreeLater and then Free. A freed save leaves a null
 * slot in saves_ until no save is running.
 */
#include "playlist/ui/video_saves.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QWidget>

#include "base/install.h"
#include "gui/dialogs.h"
#include "gui/qtext.h"
#include "gui/services.h"
#include "playlist/ui/saveobj.h"
#include "playlist/ui/selectform.h"

namespace tolvan {

VideoSaves::VideoSaves(QWidget* window, BusyState& busy)
    : QObject(window), window_(window), busy_(busy) {}

VideoSaves::~VideoSaves() {
    // The saves are children of this object, but they are deleted here while its members still
    // exist. Emptying saves_ first means that anything a deletion sets off finds no half-destroyed
    // save in the list.
    const QList<Slot> running = saves_;
    saves_.clear();
    for (const Slot& s : running) delete s.save.data();
}

void VideoSaves::SetWaits(int stepMs, int keyMs, int giveUpMs) {
    stepMs_ = stepMs;
    keyMs_ = keyMs;
    giveUpMs_ = giveUpMs;
}

QString VideoSaves::DisplayName(const QString& artist, const QString& title) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the artist's name
    // stays as text. "A" and "B" give "[A] B"; a single part stands alone without brackets.
    if (!artist.isEmpty() && !title.isEmpty()) return QStringLiteral("[%1] %2").arg(artist, title);
    return artist.isEmpty() ? title : artist;
}

int VideoSaves::Running() const {
    int n = 0;
    for (const Slot& s : saves_)
        if (s.save) ++n;
    return n;
}

TSaveObj* VideoSaves::Save(const QString& videoCode) const {
    // A finished save is still found here until Free runs, so the same code is refused for that
    // short time too.
    for (const Slot& s : saves_)
        if (s.save && s.save->YouTube == videoCode) return s.save;
    return nullptr;
}

void VideoSaves::SaveVideoFile(const QString& videoCode, const QString& artist,
                               const QString& title) {
    if (videoCode.isEmpty()) return;
    // The code goes into the converter's page and the video address.
    if (!IsVideoCode(videoCode)) {
        WarnBox(window_, Q(u8"동영상 코드가 올바르지 않습니다."));
        return;
    }
    if (Save(videoCode)) {
        WarnBox(window_, Q(u8"저장이 진행중입니다."));
        return;
    }
    const BoxAnswer answer = AskBox(window_, Q(u8"음성 파일 형식 Mp3로 저장하시겠습니까?"));
    // Yes means MP3 and these two answers start nothing; what remains means MP4.
    if (answer == BoxAnswer::Cancel || answer == BoxAnswer::Ok) return;
    const bool mp3 = answer == BoxAnswer::Yes;

    // The number counts freed slots too. If the first of two saves has ended, the list still has
    // two slots and the next save gets 2, so running saves never share a number.
    auto* save = new TSaveObj(videoCode, static_cast<int>(saves_.size()), this);
    if (stepMs_ > 0) save->SetStepInterval(stepMs_);
    if (keyMs_ > 0) save->SetKeyInterval(keyMs_);
    if (giveUpMs_ > 0) save->SetGiveUpMs(giveUpMs_);
    const QString name = DisplayName(artist, title);
    saves_.append({save, name});
    // Connected before StartSave, so that a signal sent during that call is not lost.
    connect(save, &TSaveObj::status, this, &VideoSaves::OnStatus);
    connect(save, &TSaveObj::message, this, &VideoSaves::OnMessage);
    connect(save, &TSaveObj::alarm, this, &VideoSaves::OnAlarm);
    connect(save, &TSaveObj::done, this, &VideoSaves::OnDone);

    // An MP3 save puts its file name on the clipboard now; an MP4 save does so once a format is
    // chosen.
    if (mp3) QApplication::clipboard()->setText(name + QStringLiteral(".mp3"));
    save->StartSave(
        QString::fromStdString(Install().videoHost) + QStringLiteral("/watch?v=") + videoCode, mp3);

    QString text;
    if (!artist.isEmpty() && !title.isEmpty()) {
        text = Q(u8"'[%1] %2' 유튜브 파일을 저장합니다.").arg(artist, title);
    } else if (!name.isEmpty()) {
        text = Q(u8"'%1' 유튜브 파일을 저장합니다.").arg(name);
    } else {
        text = Q(u8"유튜브 파일을 저장합니다.");
    }
    busy_.SetBusy(true, text, false);
}

void VideoSaves::OnStatus(TSaveObj*, const QString& text, bool showBalloon) {
    emit status(text);
    if (showBalloon) emit balloon(text, 60000);
}

void VideoSaves::OnMessage(TSaveObj* save, const QString& text) {
    busy_.SetBusy(false, QString(), false);
    // The alert is optional. Without it the text still reaches the status bar and a balloon
    // through OnStatus.
    if (alerts_) {
        alerts_->ShowAlert(QString(), true, false, text.split(QStringLiteral("\r\n")),
                           QStringLiteral("notify.wav"), 0);
    }
    OnStatus(save, text, true);
    FreeLater(save);
}

void VideoSaves::OnAlarm(TSaveObj* save) {
    QString name;
    for (const Slot& s : saves_)
        if (s.save == save) name = s.name;
    QStringList options;
    for (const QString& line : save->Lines) options << QStringLiteral("[MP4] %1").arg(line);
    const QString caption =
        name.isEmpty() ? Q(u8"파일 종류 선택") : Q(u8"'%1' 파일 종류 선택").arg(name);
    auto* dialog = new TFrmSelect(window_, caption, options);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    choice_ = dialog;
    // open() returns at once, so the save may be deleted while the dialog is showing; the guarded
    // pointer then turns null and the handler does nothing.
    QPointer<TSaveObj> target(save);
    connect(dialog, &QDialog::finished, this, [this, dialog, target, name](int) {
        const int index = dialog->Result();
        if (!target) return;
        if (index < 0) {
            // Without a choice the save can go no further.
            busy_.SetBusy(false, QString(), false);
            FreeLater(target);
            return;
        }
        QApplication::clipboard()->setText(name + QStringLiteral(".mp4"));
        target->ChooseFormat(index);
    });
    dialog->open();
}

void VideoSaves::OnDone(TSaveObj* save) {
    OnStatus(save, Q(u8"유튜브 저장이 완료되었습니다."), false);
    busy_.SetBusy(false, QString(), false);
    FreeLater(save);
}

void VideoSaves::FreeLater(TSaveObj* save) {
    QPointer<TSaveObj> target(save);
    // The callers run inside a signal of this save, where deleting it would destroy an object that
    // is still executing. The guarded pointer makes a second request for the same save harmless.
    QTimer::singleShot(100, this, [this, target] {
        if (target) Free(target);
    });
}

void VideoSaves::Free(TSaveObj* save) {
    for (Slot& s : saves_)
        if (s.save == save) s.save = nullptr;
    delete save;
    // Slots are dropped only when nothing runs, which keeps the sequence numbers of running saves
    // distinct.
    if (Running() == 0) saves_.clear();
}

void VideoSaves::StopAll() {
    // Read before the list is emptied, since Running() would give 0 afterwards.
    const bool busy = Running() > 0;
    const QList<Slot> running = saves_;
    saves_.clear();
    for (const Slot& s : running) delete s.save.data();
    // Closed after the saves are deleted, so the dialog's handler finds a null target and returns
    // without touching the busy state.
    if (choice_) choice_->close();
    if (busy) busy_.SetBusy(false, QString(), false);
}

}  // namespace tolvan
