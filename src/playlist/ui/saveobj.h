// One save of a video as a sound or video file: drives a converter page in a hidden web
// window, then opens the download in a visible one.
#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "gui/web.h"

namespace tolvan {

// Letters, digits, "-" and "_": the characters of the video site's codes.
bool IsVideoCode(const QString& code);

class TSaveObj : public QObject {
    Q_OBJECT
public:
    enum Step {
        New = 0,
        Stopped = 1,
        PageLoading = 2,
        Mp4AddressSent = 3,
        Mp4FormatsListed = 4,
        Mp3PageLoaded = 5,
        Mp4Converting = 6,
        Mp3AddressSent = 7,
    };

    TSaveObj(const QString& youTube, int seqId, QObject* parent = nullptr);
    ~TSaveObj() override;  // stops the timers and quits the hidden page

    QString YouTube;
    int SeqId = 0;
    QStringList Lines;  // the MP4 converter's formats

    int CurrentStep() const { return step_; }
    bool IsMp3() const { return mp3_; }
    BrowserWindow* Browser() const { return browser_; }

    void StartSave(const QString& videoAddress, bool mp3);
    void ChooseFormat(int index);
    void TypeIntoField(const QString& text, bool enter, const QString& field, const QString& form);

    // The waits, shorter in tests.
    void SetStepInterval(int ms) { stepTimer_.setInterval(ms); }
    void SetKeyInterval(int ms) { keyTimer_.setInterval(ms); }
    void SetGiveUpMs(int ms) { giveUpMs_ = ms; }

    // Where a download is saved: asks the user, proposing the downloads folder. Tests
    // replace the question.
    using DownloadChooser = std::function<QString(QWidget* window, const QString& proposed)>;
    static void SetDownloadChooser(DownloadChooser chooser);
    static QString DefaultDownloadPath(const QString& suggestedName);

    static QString ErrorText();

signals:
    void alarm(TSaveObj* sender);  // the MP4 formats are in Lines
    void status(TSaveObj* sender, const QString& text, bool balloon);
    void message(TSaveObj* sender, const QString& text);  // the save failed
    void done(TSaveObj* sender);                          // the download page is open

private:
    struct KeyStroke {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    void Connect();
    void Disconnect();
    void Mp3Complete();
    void Mp4Complete();
    void StepTimer();
    void WaitAgain();  // another step period, unless the page has taken too long
    void Stop(const QString& text);
    void Download(const QString& address);
    void CloseBrowser();
    void NextKey();

    int step_ = New;
    bool mp3_ = false;
    QString address_;
    QPointer<BrowserWindow> browser_;
    QMetaObject::Connection completeConnection_, quitConnection_;
    QTimer stepTimer_;
    QElapsedTimer waiting_;  // since the step began waiting
    int giveUpMs_ = 5 * 60 * 1000;
    unsigned generation_ = 0;  // script answers of an earlier step are dropped

    QTimer keyTimer_;
    QString typed_, field_, form_;
    bool enter_ = false;
    QList<KeyStroke> keys_;
    int keyPos_ = 0;
};

}  // namespace tolvan
