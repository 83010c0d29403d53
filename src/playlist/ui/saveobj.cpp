/*
 * Drives a converter web page through a hidden browser window until it yields a download link for
 * a video as MP3 or MP4. A finished page load arms the step timer; each tick runs one script for
 * the current step, and its answer moves on to the next step, polls again or ends the save. The
 * MP3 path runs through by itself, while the MP4 path rests once the formats are listed until
 * ChooseFormat is called. Script answers arrive later, so a generation count marks those that no
 * longer apply.
 */
#include "playlist/ui/saveobj.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include "base/install.h"
#include "gui/qtext.h"
#include "gui/web.h"
#include "playlist/playlist_store.h"

namespace tolvan {

namespace {

// One chooser shared by all saves. While it is empty, Download falls back to the file dialog.
TSaveObj::DownloadChooser& Chooser() {
    static TSaveObj::DownloadChooser chooser;
    return chooser;
}

// A script run on the form's field `e`, in a function of its own so the page's
// globals are left alone.
QString FieldScript(const QString& form, const QString& field, const QString& body) {
    // The three-argument arg() fills all places in one pass, so a percent sign in an argument is
    // not expanded. A missing form or field leaves `e` null, which each body has to test.
    return QStringLiteral(
               "(function() { var f = document.forms[%1]; var e = f ? f.elements[%2] : null; %3 "
               "})()")
        .arg(JsStringLiteral(form), JsStringLiteral(field), body);
}

// Whether an element's inline style hides it, as the converters show their errors.
QString DisplayedScript(const char* id) {
    // Yields an expression, so StepTimer can embed it in a larger script. A missing element counts
    // as hidden; one hidden by a stylesheet alone counts as shown.
    return QStringLiteral(
               "(function() { var e = document.getElementById(%1);"
               " return !!e && e.style.display != 'none'; })()")
        .arg(JsStringLiteral(QString::fromLatin1(id)));
}

bool IsWebAddress(const QString& address) {
    const QUrl url(address);
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Characters typed with Shift on the standard layout.
bool NeedsShift(QChar c) {
    return c.isUpper() || QStringLiteral("~!@#$%^&*()_+{}|:\"<>?").contains(c);
}

}  // namespace

bool IsVideoCode(const QString& code) {
    // UTF-8: any character beyond ASCII gives bytes the check refuses.
    return IsValidVideoCode(code.toStdString());
}

// One text for a failed load, an error shown by the page, a wait that ran out and an unusable
// link.
QString TSaveObj::ErrorText() {
    return Q(
        u8"[유튜브 저장 오류]\r\n죄송합니다.\r\n현재 서버폭주로 인하여 작업을 진행할 수 "
        u8"없습니다.\r\n다음에 이용해주십시오.");
}

void TSaveObj::SetDownloadChooser(DownloadChooser chooser) {
    Chooser() = std::move(chooser);
}

QString TSaveObj::DefaultDownloadPath(const QString& suggestedName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A downloads folder that was never made would leave the dialog in the working folder.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    // The page names the file: only its last part, never a path of its choosing.
    QString name = QFileInfo(suggestedName).fileName();
    // "../a/song.mp3" has become "song.mp3" by now, but "a/" leaves nothing and ".." would name
    // the parent folder.
    if (name.isEmpty() || name == QLatin1String("..")) name = QStringLiteral("download");
    return QDir(folder).filePath(name);
}

TSaveObj::TSaveObj(const QString& youTube, int seqId, QObject* parent)
    : QObject(parent), YouTube(youTube), SeqId(seqId) {
    // Ten seconds between steps gives the page time to work. StepTimer stops this repeating timer
    // at each tick, so every further step has to start it again.
    stepTimer_.setInterval(10000);
    connect(&stepTimer_, &QTimer::timeout, this, &TSaveObj::StepTimer);
    keyTimer_.setInterval(500);
    connect(&keyTimer_, &QTimer::timeout, this, &TSaveObj::NextKey);
}

// After Stop there is no page left here to close, so the window handed to the user survives.
TSaveObj::~TSaveObj() {
    stepTimer_.stop();
    keyTimer_.stop();
    CloseBrowser();
}

void TSaveObj::StartSave(const QString& videoAddress, bool mp3) {
    address_ = videoAddress;
    mp3_ = mp3;
    step_ = PageLoading;
    emit status(this, Q(u8"Mp3/Mp4 저장서버에 접속합니다..."), false);
    CloseBrowser();
    auto* page = new BrowserWindow(true);
    page->SetHiddenPage();
    // The engine gives keys only to a page it thinks is shown: shown, but not on screen.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    browser_ = page;
    // If the page quits by itself, only the reference is dropped and step_ stays. The null
    // browser_ then makes both timers' handlers stop.
    quitConnection_ = connect(page, &BrowserWindow::quitting, this, [this] {
        Disconnect();
        disconnect(quitConnection_);
        browser_ = nullptr;
    });
    // Connected before Navigate so that the completion of the load cannot be missed.
    Connect();
    const std::vector<std::string>& pages = Install().converterPages;
    // The order of the configured pages matters: entry 0 is the MP3 converter, entry 1 the MP4
    // one.
    const std::size_t which = mp3 ? 0 : 1;
    page->Navigate(which < pages.size() ? QString::fromStdString(pages[which]) : QString());
}

// Needs mp3_ set beforehand, as it picks the handler. A second call keeps the existing connection,
// so a load is not handled twice.
void TSaveObj::Connect() {
    if (!browser_ || completeConnection_) return;
    completeConnection_ = connect(browser_, &BrowserWindow::documentComplete, this,
                                  mp3_ ? &TSaveObj::Mp3Complete : &TSaveObj::Mp4Complete);
}

void TSaveObj::Disconnect() {
    if (completeConnection_) disconnect(completeConnection_);
    completeConnection_ = {};
}

void TSaveObj::Mp3Complete() {
    if (!browser_) return;
    if (!browser_->LoadSucceeded()) return Stop(ErrorText());
    if (step_ != PageLoading) return;
    step_ = Mp3PageLoaded;
    waiting_.start();
    stepTimer_.start();
    // The submit click may load further pages; from here on the timer alone polls for the result.
    Disconnect();
}

void TSaveObj::Mp4Complete() {
    if (!browser_) return;
    if (!browser_->LoadSucceeded()) return Stop(ErrorText());
    // step_ stays PageLoading here, and StepTimer takes that value to mean that the MP4 page is
    // ready.
    if (step_ == PageLoading) {
        waiting_.start();
        stepTimer_.start();
        Disconnect();
    } else if (step_ == Mp4Converting && !stepTimer_.isActive()) {
        // Reached after ChooseFormat. The test for a running timer keeps further page loads from
        // putting the step off again and again.
        waiting_.start();
        stepTimer_.start();
    }
}

// The time counts from the start of the current step, not of the whole save, and is checked only
// when a poll fails. With a limit of 25 seconds, polls near 10 and 20 seconds would go on and the
// one near 30 would stop.
void TSaveObj::WaitAgain() {
    if (waiting_.isValid() && waiting_.elapsed() >= giveUpMs_) return Stop(ErrorText());
    stepTimer_.start();
}

void TSaveObj::StepTimer() {
    stepTimer_.stop();
    if (step_ == Stopped || !browser_) return;
    // If this tick makes the count 5 and Stop raises it to 6, the answer to tick 5 is dropped.
    // Callbacks must ask current() before touching any member, since it also tells whether the
    // object still exists.
    const unsigned generation = ++generation_;
    QPointer<TSaveObj> self(this);
    auto current = [self, generation] { return self && self->generation_ == generation; };
    const QString address = JsStringLiteral(address_);

    switch (step_) {
        case PageLoading:  // the MP4 page is in
            browser_->RunScript(
                QStringLiteral("(function() { var e = document.getElementById('mediaurl');"
                               " if (e) e.value = %1; })()")
                    .arg(address),
                [this, current](const QVariant&) {
                    if (!current()) return;
                    // The script has already filled in the address, so the text is empty and only
                    // Enter is sent as a real key.
                    TypeIntoField(QString(), true, QStringLiteral("mediaurl"),
                                  QStringLiteral("converter"));
                    step_ = Mp4AddressSent;
                    waiting_.start();
                    stepTimer_.start();
                });
            break;
        case Mp4AddressSent:
            // Error flag, markup and text come back in one answer, so they describe the same
            // moment of the page.
            browser_->RunScript(
                QStringLiteral("(function() { var s = document.getElementById('selecturl');"
                               " return {error: %1, html: s ? s.innerHTML : '',"
                               " text: s ? s.innerText : ''}; })()")
                    .arg(DisplayedScript("error")),
                [this, current](const QVariant& v) {
                    if (!current()) return;
                    const QVariantMap answer = v.toMap();
                    if (answer.value(QStringLiteral("error")).toBool()) return Stop(ErrorText());
                    const QString html = answer.value(QStringLiteral("html")).toString();
                    // An element with id 0 shows that the list is there; ChooseFormat later picks
                    // by the same ids. The id may appear with or without quotes.
                    if (!html.contains(QLatin1String("id=0")) &&
                        !html.contains(QLatin1String("id=\"0\""))) {
                        // Enter is pressed again before each new wait, in case the page did not
                        // take the first one.
                        TypeIntoField(QString(), true, QStringLiteral("mediaurl"),
                                      QStringLiteral("converter"));
                        return WaitAgain();
                    }
                    step_ = Mp4FormatsListed;
                    // Blank lines within the text stay as empty entries, so the positions of the
                    // others do not shift.
                    Lines = answer.value(QStringLiteral("text"))
                                .toString()
                                .trimmed()
                                .split(QLatin1Char('\n'));
                    for (QString& line : Lines) line = line.trimmed();
                    // No timer is started here: the save rests until ChooseFormat.
                    emit alarm(this);
                });
            break;
        case Mp3PageLoaded:
            // Nothing is clicked while the field is absent, so a false answer can simply be polled
            // again.
            browser_->RunScript(
                QStringLiteral(
                    "(function() {"
                    " if (document.body.innerHTML.indexOf('youtube-url') < 0) return false;"
                    " var e = document.getElementById('youtube-url'); if (e) e.value = %1;"
                    " var s = document.getElementById('submit');"
                    " if (s && s.tagName == 'INPUT') s.click(); return true; })()")
                    .arg(address),
                [this, current](const QVariant& v) {
                    if (!current()) return;
                    if (!v.toBool()) return WaitAgain();
                    step_ = Mp3AddressSent;
                    waiting_.start();
                    stepTimer_.start();
                });
            break;
        case Mp4Converting:
            // Later loads must not start the timer any more; from here WaitAgain does the polling.
            Disconnect();
            browser_->RunScript(
                QStringLiteral("(function() { var a = document.getElementById('downloadbutton');"
                               " return a && a.href ? a.href : ''; })()"),
                [this, current](const QVariant& v) {
                    if (!current()) return;
                    const QString link = v.toString();
                    if (link.isEmpty()) return WaitAgain();
                    Download(link);
                });
            break;
        case Mp3AddressSent:
            // An error wins over a link. With neither, the empty object turns into an empty link
            // and the poll repeats.
            browser_->RunScript(
                QStringLiteral(
                    "(function() { if (%1) return {error: true};"
                    " var links = document.links;"
                    " for (var i = 0; i < links.length; ++i)"
                    "   if (links[i].href.indexOf('ts_create') >= 0) return {link: links[i].href};"
                    " return {}; })()")
                    .arg(DisplayedScript("error_text")),
                [this, current](const QVariant& v) {
                    if (!current()) return;
                    const QVariantMap answer = v.toMap();
                    if (answer.value(QStringLiteral("error")).toBool()) return Stop(ErrorText());
                    const QString link = answer.value(QStringLiteral("link")).toString();
                    if (link.isEmpty()) return WaitAgain();
                    Download(link);
                });
            break;
        default:
            break;
    }
}

// Valid only after the alarm signal, with the page loaded; in any other state the save ends with a
// message.
void TSaveObj::ChooseFormat(int index) {
    if (step_ != Mp4FormatsListed || !browser_ || !browser_->CanShowPages() ||
        !browser_->LoadFinished()) {
        return Stop(Q(u8"접속 오류가 발생하였습니다.\r\n다음에 시도해주세요."));
    }
    emit status(this, Q(u8"Mp4 동영상 파일을 저장합니다..."), true);
    step_ = Mp4Converting;
    ++generation_;
    // Comes after step_ is set and before the click, because the load that the click causes has to
    // reach Mp4Complete in the Mp4Converting step.
    Connect();
    // The index is the element's id: 2 ticks the element with id "2". Quotes are stripped so that
    // value="Start!" and value=Start! both match.
    browser_->RunScript(
        QStringLiteral(
            "(function() { var e = document.getElementById(%1);"
            " if (e) e.checked = true;"
            " var inputs = document.getElementsByTagName('input');"
            " for (var i = 0; i < inputs.length; ++i)"
            "   if (inputs[i].outerHTML.replace(/[\"']/g, '').indexOf('value=Start!') >= 0)"
            "     inputs[i].click(); })()")
            .arg(JsStringLiteral(QString::number(index))));
}

// Replaces whatever was still queued and starts from the first key. "aB" with Enter gives 2 + 4 +
// 2 = 8 strokes, the capital needing its own Shift press and release; at 500 ms each they take
// four seconds.
void TSaveObj::TypeIntoField(const QString& text, bool enter, const QString& field,
                             const QString& form) {
    typed_ = text;
    enter_ = enter;
    field_ = field;
    form_ = form;
    keys_.clear();
    keyPos_ = 0;
    // Characters of another layout (AltGr) do not occur in addresses; Shift covers the rest.
    for (QChar c : text) {
        const bool shift = NeedsShift(c);
        // Qt's key codes for letters are those of the capitals, so 'a' is sent as 65 while the
        // stroke's text stays "a".
        const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
        if (shift) keys_.append({QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, {}});
        keys_.append({QEvent::KeyPress, key, mods, QString(c)});
        keys_.append({QEvent::KeyRelease, key, mods, QString(c)});
        if (shift) keys_.append({QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, {}});
    }
    if (enter) {
        keys_.append({QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")});
        keys_.append({QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")});
    }
    keyTimer_.start();
}

void TSaveObj::NextKey() {
    if (!browser_ || step_ == Stopped) {
        keyTimer_.stop();
        return;
    }
    if (keyPos_ < keys_.size()) {
        // Copied, as keys_ may be rebuilt before the focus script answers. The key is posted from
        // that answer, so the focus is set first.
        const KeyStroke k = keys_[keyPos_++];
        QPointer<BrowserWindow> page = browser_;
        // The field takes the focus before each key, as the page may have moved it.
        page->RunScript(FieldScript(form_, field_, QStringLiteral("if (e) e.focus();")),
                        [page, k](const QVariant&) {
                            if (page) page->PostKey(k.type, k.key, k.modifiers, k.text);
                        });
        // With Enter alone there is no text to check. Otherwise the timer runs one tick more, to
        // reach the length check below.
        if (keyPos_ == keys_.size() && typed_.isEmpty()) keyTimer_.stop();
        return;
    }
    keyTimer_.stop();
    // The page may have eaten or doubled a key: type the text again into an empty field.
    const unsigned generation = generation_;
    QPointer<TSaveObj> self(this);
    // A length of -1 means the field is gone and ends the check. If 11 characters were typed and
    // 12 are found, the field is emptied and everything is typed again, Enter included. A step
    // tick in between makes this answer void.
    browser_->RunScript(
        FieldScript(form_, field_, QStringLiteral("return e ? e.value.length : -1;")),
        [self, generation](const QVariant& v) {
            if (!self || self->generation_ != generation || !self->browser_) return;
            const int length = v.toInt();
            if (length < 0 || length == self->typed_.size()) return;
            self->browser_->RunScript(
                FieldScript(self->form_, self->field_, QStringLiteral("if (e) e.value = '';")));
            self->TypeIntoField(self->typed_, self->enter_, self->field_, self->form_);
        });
}

// Ends the save from any step. Raising the generation drops answers still on their way, so none
// can move step_ on again.
void TSaveObj::Stop(const QString& text) {
    step_ = Stopped;
    stepTimer_.stop();
    keyTimer_.stop();
    Disconnect();
    ++generation_;
    // The converter's window is the user's now: it stays open when the save is freed.
    if (browser_) {
        disconnect(quitConnection_);
        BrowserWindow* page = browser_;
        browser_ = nullptr;
        // Hidden first, so that the changed attributes take effect when the window is shown again,
        // this time on screen.
        page->hide();
        page->setAttribute(Qt::WA_DontShowOnScreen, false);
        page->setAttribute(Qt::WA_ShowWithoutActivating, false);
        page->show();
        page->raise();
        page->activateWindow();
    }
    // Comes last: no member is used after the signal.
    emit message(this, text);
}

void TSaveObj::Download(const QString& address) {
    if (!IsWebAddress(address)) return Stop(ErrorText());
    auto* window = new BrowserWindow(false);
    // Captures the window and not the save, so the name can still be asked for once the save is
    // freed.
    window->SetDownloadHandler([window](const QString& suggested) {
        const QString proposed = DefaultDownloadPath(suggested);
        if (Chooser()) return Chooser()(window, proposed);
        return QFileDialog::getSaveFileName(window, Q(u8"다른 이름으로 저장"), proposed);
    });
    window->Navigate(address);
    window->show();
    window->raise();
    window->activateWindow();
    // CloseBrowser still uses the object after this signal, so a receiver must free the save
    // later, not inside its slot.
    emit done(this);
    CloseBrowser();
}

// Connections and browser_ are cleared before Quit, so the quitting handler does not run for a
// close made here. Without a page this does nothing more, so it can be called repeatedly.
void TSaveObj::CloseBrowser() {
    Disconnect();
    if (quitConnection_) disconnect(quitConnection_);
    QPointer<BrowserWindow> page = browser_;
    browser_ = nullptr;
    if (page) page->Quit();
}

}  // namespace tolvan
